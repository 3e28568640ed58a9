// Reading file data: along chains and as consecutive clusters, in any block size, on every sector
// size, past damaged chains and unreadable sectors.
#include "fat/file_content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/image_builder.h"

namespace vestrand::fat {
namespace {

using test::FatImage;
using test::FatLayout;
using test::ReadAll;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;

// Writes one file with known contents into a FAT12 image, reads it back through the drive and
// compares the bytes. OneFile places the data, the chain and the directory record; the fixture
// opens the image and finds the file, under Root or, when deleted, under Deleted. Reading goes
// through ReadAll, a TFATStream or the drive's read positions, in mode 1 along the first FAT copy
// or in consecutive mode. Broken links are set in the image before it is opened, whereas bad
// sectors are set on the disk afterwards, so that the open itself succeeds.
std::vector<std::byte> RandomBytes(std::size_t size) {
  return test::RandomBytes(size, 7);
}

// By default a cluster has 4 * 512 = 2048 bytes and the data clusters are numbered 2 to 501; the
// sizes and offsets in the tests build on these numbers. The count must stay below 4085 for the
// volume to be FAT12, and high enough for OneFile's extra chain at 490 and 491.
FatLayout Layout(std::uint16_t bytesPerSector = 512, std::uint8_t sectorsPerCluster = 4,
                 std::uint32_t clusters = 500) {
  FatLayout layout;
  layout.Bits = 12;
  layout.BytesPerSector = bytesPerSector;
  layout.SectorsPerCluster = sectorsPerCluster;
  layout.ClusterCount = clusters;
  return layout;
}

// A volume with one file, its data spread over the given clusters (chained unless deleted).
struct OneFile {
  FatImage Image;
  std::vector<std::byte> Data;

  // The cluster list must not be empty, since its first element becomes the record's first
  // cluster. It should also avoid 490 and 491, whose entries are set separately below.
  OneFile(FatLayout layout, std::vector<std::uint32_t> clusters, std::size_t size,
          bool deleted = false)
      : Image(layout), Data(RandomBytes(size)) {
    // The data is written for a deleted file too: deleting frees the table entries and marks the
    // record, but the contents stay in their clusters.
    Image.WriteAcross(clusters, Data);
    if (!deleted) Image.Chain(clusters);
    // Without this, a volume whose only file is deleted would have a table with no chain at all,
    // which the drive takes for a fresh one and reads as consecutive clusters.
    Image.Chain({490, 491});  // some link in the table, so chains are followed in FAT copy 1
    auto records =
        std::vector{ShortRecord(ShortEntry{ShortName("FILE", "BIN"), test::kAttrArchive,
                                           clusters.front(), static_cast<std::uint32_t>(size)})};
    Image.AppendRecords(0, deleted ? test::Deleted(records) : records);
  }
};

class FileContentTest : public ::testing::Test {
 protected:
  // Opens the volume and returns its file. Call it before Drive(), and do not keep the reference
  // past another Open, because the file belongs to the drive that is open now.
  const TFATFile& Open(const OneFile& volume, std::uint32_t deviceSectorSize = 512) {
    disk_ = &engine_.OpenImage(volume.Image.Image(), deviceSectorSize);
    TFATdrive& drive = engine_.Drive();
    auto* file = test::FileAt(*drive.Root(), "FILE.BIN");
    // Deletion overwrites the first character of a short name, so the file is listed as _ILE.BIN,
    // and under Deleted instead of Root.
    if (file == nullptr) file = test::FileAt(*drive.Deleted(), "_ILE.BIN");
    EXPECT_NE(file, nullptr);
    return *file;
  }
  TFATdrive& Drive() { return engine_.Drive(); }

  test::TestEngine engine_;
  test::MemoryDisk* disk_ = nullptr;
};

TEST_F(FileContentTest, AnyBlockSizeGivesTheSameBytesAlongAFragmentedChain) {
  // The chain has three runs, 10-12, 40-41 and then back to 5, and the size, 11,988 bytes, ends
  // inside the last cluster.
  OneFile volume(Layout(), {10, 11, 12, 40, 41, 5}, 6 * 2048 - 300);
  const TFATFile& file = Open(volume);
  // The sizes fall below, on and just above a sector, on a whole cluster, across clusters (5000)
  // and beyond the whole file (1 MiB). Block edges must never show in the result.
  for (const std::size_t block : {1u, 7u, 511u, 512u, 513u, 2048u, 5000u, 1u << 20}) {
    EXPECT_EQ(ReadAll(Drive(), file, 1, block), volume.Data) << "block " << block;
  }
}

TEST_F(FileContentTest, ChainsThroughTheFirstAndLastDataClustersAreFollowed) {
  // Clusters 2 and ClusterCount + 1 (here 501) hold data like any other: a chain that runs
  // through them is read along the chain, and a seek lands where a read from the start would.
  for (const auto& clusters :
       {std::vector<std::uint32_t>{10, 2, 11}, std::vector<std::uint32_t>{10, 501, 12}}) {
    OneFile volume(Layout(), clusters, 3 * 2048);
    const TFATFile& file = Open(volume);
    EXPECT_EQ(ReadAll(Drive(), file, 1), volume.Data) << "through cluster " << clusters[1];
    // A new stream starts at the first cluster, so the seek to 4096 has to walk the chain through
    // the edge cluster to reach the third one.
    TFATStream stream(Drive(), 1, file.Size, file.FirstCluster);
    ASSERT_EQ(stream.Seek(2 * 2048, SeekOrigin::Begin), 2 * 2048);
    std::vector<std::byte> buffer(100);
    ASSERT_EQ(stream.Read(buffer), 100u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), volume.Data.begin() + 2 * 2048));
  }
}

TEST_F(FileContentTest, ASeekIntoADeletedFileLandsWhereAReadFromTheStartWould) {
  // Following FAT copy 1, a deleted file's data ends with its first cluster (its entry is free):
  // a seek inside that cluster reads its bytes, a seek beyond it finds no data.
  OneFile volume(Layout(), {10, 11, 12}, 3 * 2048, true);
  const TFATFile& file = Open(volume);
  std::vector<std::byte> buffer(100);
  TFATStream inside(Drive(), 1, file.Size, file.FirstCluster);
  // Position 1000 lies in the first cluster, which the directory record names, so no table entry
  // is needed to find it.
  ASSERT_EQ(inside.Seek(1000, SeekOrigin::Begin), 1000);
  ASSERT_EQ(inside.Read(buffer), 100u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), volume.Data.begin() + 1000));

  TFATStream beyond(Drive(), 1, file.Size, file.FirstCluster);
  // 4106 lies in the third cluster. The seek still reports the position asked for, as it is below
  // the file size; that there is no data shows only at the read, which returns 0 and sets End.
  ASSERT_EQ(beyond.Seek(2 * 2048 + 10, SeekOrigin::Begin), 2 * 2048 + 10);
  EXPECT_EQ(beyond.Read(buffer), 0u);
  EXPECT_EQ(beyond.End(), ChainEnd::FreeEntry);
}

TEST_F(FileContentTest, ReadsStopAtTheSizeAndAnEmptyFileReadsNothing) {
  std::vector<std::uint32_t> clusters(33);
  std::iota(clusters.begin(), clusters.end(), 10u);
  // 65,537 bytes are 32 full clusters plus one byte, hence 33 clusters, 10 to 42. The reads below
  // must therefore give 65,536 bytes, then 1, then 0.
  OneFile volume(Layout(), clusters, 65537);
  const TFATFile& file = Open(volume);
  TReadPosition position;
  // The position carries the progress from one ReadFileData call to the next, so it is set up once
  // and then passed on unchanged.
  Drive().InitReadPosition(file.FirstCluster, file.Size, position);
  std::vector<std::byte> buffer(65536);
  std::uint32_t got = 0;
  ASSERT_TRUE(Drive().ReadFileData(position, 65536, got, 1, buffer));
  EXPECT_EQ(got, 65536u);
  ASSERT_TRUE(Drive().ReadFileData(position, 65536, got, 1, buffer));
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(buffer[0], volume.Data.back());
  // Reading at the end of the file succeeds with 0 bytes; false is not the sign for the end.
  ASSERT_TRUE(Drive().ReadFileData(position, 65536, got, 1, buffer));
  EXPECT_EQ(got, 0u);

  TReadPosition empty;
  // Cluster 10 does hold data, so it is the size of 0 alone that stops the read.
  Drive().InitReadPosition(10, 0, empty);
  EXPECT_TRUE(Drive().ReadFileData(empty, 100, got, 1, buffer));
  EXPECT_EQ(got, 0u);
}

TEST_F(FileContentTest, ADeletedFileComesBackInConsecutiveModeAndEndsAtItsFreeEntryInChainMode) {
  OneFile volume(Layout(), {30, 31, 32, 33}, 4 * 2048 - 10, true);
  const TFATFile& file = Open(volume);
  // This works because clusters 30 to 33 are adjacent: consecutive mode needs only the first
  // cluster and the size, not the freed entries.
  EXPECT_EQ(ReadAll(Drive(), file, kConsecutiveClusters), volume.Data);
  // Its chain is gone: the data ends with the first cluster, nothing is repeated or made up.
  const auto chained = ReadAll(Drive(), file, 1);
  EXPECT_EQ(chained, std::vector<std::byte>(volume.Data.begin(), volume.Data.begin() + 2048));
}

TEST_F(FileContentTest, AChainEndsAtEveryEntryThatLinksNowhere) {
  struct Case {
    std::uint32_t Link;  // the entry of the file's second cluster
    ChainEnd End;
  };
  const Case cases[] = {{0, ChainEnd::FreeEntry},
                        {0xFF7, ChainEnd::BadEntry},
                        {0xFFF, ChainEnd::EndOfChain},
                        {1, ChainEnd::OutsideVolume},
                        {502, ChainEnd::OutsideVolume}};  // the last cluster is 501
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    test::TestEngine engine;
    OneFile volume(Layout(), {10, 11, 12}, 3 * 2048);
    // The entry of 11 says what follows 11, so clusters 10 and 11 are still delivered and only the
    // third is lost: 6144 - 4096 = 2048 missing bytes. It must be set before the image is opened.
    volume.Image.SetEntry(11, c.Link);
    engine.OpenImage(volume.Image.Image());
    auto* file = test::FileAt(*engine.Drive().Root(), "FILE.BIN");
    ASSERT_NE(file, nullptr);
    TFATStream stream(engine.Drive(), 1, file->Size, file->FirstCluster);
    EXPECT_EQ(ReadAll(engine.Drive(), *file, 1),
              std::vector<std::byte>(volume.Data.begin(), volume.Data.begin() + 2 * 2048));
    std::vector<std::byte> buffer(file->Size);
    // Reads until nothing more comes, since End and MissingBytes describe the finished read. The
    // contents were compared above, so the buffer may be overwritten.
    while (stream.Read(buffer) > 0) {
    }
    EXPECT_EQ(stream.End(), c.End);
    EXPECT_EQ(stream.MissingBytes(), 2048u);
    // A broken chain is no abort; that is kept for the user's answer to a read error.
    EXPECT_FALSE(stream.Aborted());
  }
}

TEST_F(FileContentTest, ConsecutiveClustersEndWithTheVolumeAndAFirstClusterOutsideHasNoData) {
  OneFile volume(Layout(), {500, 501}, 2 * 2048);
  const TFATFile& file = Open(volume);
  // A size that claims a third cluster after the volume's last one.
  TFATStream stream(Drive(), kConsecutiveClusters, 3 * 2048, file.FirstCluster);
  std::vector<std::byte> buffer(3 * 2048);
  EXPECT_EQ(stream.Read(buffer), 2 * 2048u);
  EXPECT_EQ(stream.End(), ChainEnd::EndOfVolume);
  EXPECT_EQ(stream.MissingBytes(), 2048u);

  // Cluster 0 is no data cluster, so the whole size of 100 counts as missing.
  TFATStream nowhere(Drive(), 1, 100, 0);
  EXPECT_EQ(nowhere.Read(buffer), 0u);
  EXPECT_EQ(nowhere.MissingBytes(), 100u);
}

TEST_F(FileContentTest, ALoopingChainIsReadNoFurtherThanTheSize) {
  OneFile volume(Layout(), {10, 11, 12, 13}, 4 * 2048);
  // The size asks for four clusters, so the read takes 10, 11, 10, 11 and stops. Clusters 12 and
  // 13 are never reached, and the second 4096 bytes repeat the first.
  volume.Image.SetEntry(11, 10);  // 10 -> 11 -> 10 -> ...
  const TFATFile& file = Open(volume);
  const auto data = ReadAll(Drive(), file, 1);
  ASSERT_EQ(data.size(), volume.Data.size());
  EXPECT_TRUE(std::equal(data.begin() + 4096, data.end(), volume.Data.begin()));
}

TEST_F(FileContentTest, ReadErrorsAreAnsweredAsTheUserSays) {
  struct Case {
    std::vector<disk::ReadErrorAnswer> Answers;  // one question each, about the same piece
    bool Aborted;
    std::size_t Read;  // bytes delivered
    std::uint64_t Zeroed;
  };
  using Answer = disk::ReadErrorAnswer;
  const Case cases[] = {
      {{Answer::Ignore}, false, 3 * 2048, 1},
      {{Answer::Retry, Answer::Retry, Answer::Ignore}, false, 3 * 2048, 1},
      // Abort stops the read at once: no second question, nothing after the failure.
      {{Answer::Abort}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answers.size());
    test::TestEngine engine;
    OneFile volume(Layout(), {10, 11, 12}, 3 * 2048);
    test::MemoryDisk& disk = engine.OpenImage(volume.Image.Image());
    TFATdrive& drive = engine.Drive();
    auto* file = test::FileAt(*drive.Root(), "FILE.BIN");
    ASSERT_NE(file, nullptr);
    // The second sector of the file's second cluster, which is bytes 2560 to 3071 of the file.
    const std::uint64_t bad = volume.Image.ClusterOffset(11) / 512 + 1;
    // Set only after the file has been found, so the failure hits the file's data and not the
    // open.
    disk.BadSectors = {bad};
    // Answers are queued before the read that asks for them. The sector stays bad, so each Retry
    // leads to the same question again until Ignore ends it.
    for (const Answer answer : c.Answers)
      engine.Prompts.Answer(answer);

    TFATStream stream(drive, 1, file->Size, file->FirstCluster);
    std::vector<std::byte> buffer(file->Size);
    std::size_t read = 0;
    // Each read continues behind the bytes already stored. Once the buffer is full the remaining
    // span is empty, the read returns 0 and the loop ends, as it does after an abort.
    while (const std::size_t got = stream.Read(std::span(buffer).subspan(read)))
      read += got;
    // The clusters are adjacent, and after Abort not even the good first cluster is delivered: the
    // count is 0, not 2048.
    EXPECT_EQ(read, c.Read);
    EXPECT_EQ(stream.Aborted(), c.Aborted);
    // Together with the queue's length this shows that the questions were really asked, for
    // instance three for Retry, Retry, Ignore.
    EXPECT_TRUE(engine.Prompts.AllAnswersUsed());
    // A sector replaced by zeros may be counted by the drive or by the device, so the sum is
    // compared. Retries must not count it more than once.
    EXPECT_EQ(drive.UnreadableDataSectors() + drive.Device->ZeroFilledSectors(), c.Zeroed);
    if (!c.Aborted) {
      auto expected = volume.Data;
      // Ignoring costs exactly the bad sector: its 512 bytes become zeros and the bytes around it,
      // read from the same clusters, stay intact.
      std::fill_n(expected.begin() + 2048 + 512, 512, std::byte{0});
      EXPECT_EQ(buffer, expected);
    }
    // Every question is about the piece that failed, with the system's reason.
    for (const auto& error : engine.Prompts.ReadErrors()) {
      EXPECT_THAT(error.Text, ::testing::HasSubstr("Input/output error"));
      // The failed piece may begin before the bad sector, so its first sector is at most that one.
      EXPECT_LE(error.FirstSector, bad);
    }
  }
}

TEST_F(FileContentTest, ASeekInsideTheFileMovesTheReadPosition) {
  OneFile volume(Layout(), {10, 11, 12}, 3 * 2048 - 1);
  const TFATFile& file = Open(volume);
  TFATStream stream(Drive(), 1, file.Size, file.FirstCluster);
  // 2500 is byte 452 of the second cluster, so the seek must handle both a cluster step and an
  // offset inside a sector.
  EXPECT_EQ(stream.Seek(2500, SeekOrigin::Begin), 2500);
  std::vector<std::byte> buffer(100);
  ASSERT_EQ(stream.Read(buffer), 100u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), volume.Data.begin() + 2500));
  EXPECT_EQ(stream.Position(), 2600);

  // A seek to the size or beyond moves Position only; reading goes on where it was.
  EXPECT_EQ(stream.Seek(0, SeekOrigin::End), file.Size);
  ASSERT_EQ(stream.Read(buffer), 100u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), volume.Data.begin() + 2600));

  TReadPosition noCluster;
  Drive().InitReadPosition(0, 100, noCluster);
  // With first cluster 0 there is no chain to walk, so even an offset within the size is refused.
  EXPECT_FALSE(Drive().SeekReadPosition(noCluster, 10, 1));
}

TEST_F(FileContentTest, EverySectorSizeOnEveryDeviceSectorSize) {
  struct Case {
    std::uint16_t BytesPerSector;
    std::uint8_t SectorsPerCluster;
    std::uint32_t DeviceSectorSize;
  };
  // The volume's sectors are larger than, equal to or smaller than the device's. With 512 on 4096,
  // one device sector holds eight volume sectors, so a volume sector need not start on a device
  // sector's edge.
  for (const Case c : {Case{512, 128, 512},  // 65,536-byte clusters
                       Case{1024, 2, 512}, Case{2048, 1, 512}, Case{4096, 1, 512},
                       Case{4096, 2, 4096}, Case{512, 8, 4096}, Case{2048, 4, 4096}}) {
    SCOPED_TRACE(std::to_string(c.BytesPerSector) + " on " + std::to_string(c.DeviceSectorSize));
    test::TestEngine engine;
    const std::size_t clusterBytes = std::size_t{c.BytesPerSector} * c.SectorsPerCluster;
    // The jump from 11 to 20 forces a second run, and the size stops 3 bytes short of a full
    // cluster, so the last read is a partial one.
    OneFile volume(Layout(c.BytesPerSector, c.SectorsPerCluster), {10, 11, 20},
                   3 * clusterBytes - 3);
    engine.OpenImage(volume.Image.Image(), c.DeviceSectorSize);
    TFATdrive& drive = engine.Drive();
    EXPECT_EQ(drive.Geometry().BytesPerCluster, clusterBytes);
    auto* file = test::FileAt(*drive.Root(), "FILE.BIN");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(drive, *file, 1), volume.Data);
    // 777 divides none of these sector sizes, so blocks start and end in the middle of sectors.
    EXPECT_EQ(ReadAll(drive, *file, 1, 777), volume.Data);
  }
}

}  // namespace
}  // namespace vestrand::fat
