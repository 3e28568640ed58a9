// Finding lost data: folders whose parents are gone, root folders after a quick format, and files
// by their signatures; the range, cancel and the entry rules.
#include "recovery/lost_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "fat/fat_items.h"
#include "fat/saving.h"
#include "recovery/lost_analyser.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

namespace fs = std::filesystem;
using test::DotRecords;
using test::FatImage;
using test::FatLayout;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A view that does nothing but cancel when a first line says so.
class QuietView final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string&, const std::string& line1, const std::string&,
                 const std::string&, const std::string&) override {
    if (Dialog != nullptr && CancelWhen && CancelWhen(line1)) Dialog->Cancel();
  }
  void ShowBar(bool, int) override {}
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}
  disk::TStatusDialog* Dialog = nullptr;
  std::function<bool(const std::string&)> CancelWhen;
};

std::vector<std::string> LostNames(TFATdrive& drive) {
  std::vector<std::string> names;
  for (const auto& item : *drive.Lost()->Items)
    names.push_back(item->Name);
  return names;
}

// A FAT16 volume of 512-byte clusters whose clusters a test fills.
FatLayout SmallClusters() {
  FatLayout layout;
  layout.Bits = 16;
  layout.ClusterCount = 5000;
  layout.SectorsPerCluster = 1;
  return layout;
}

std::vector<std::byte> Cluster(std::initializer_list<std::uint8_t> start, std::size_t size = 512) {
  std::vector<std::byte> bytes(size);
  std::size_t i = 0;
  for (const std::uint8_t b : start)
    bytes[i++] = std::byte{b};
  return bytes;
}

// Valid MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz: 417 bytes each) with silent payload.
std::vector<std::byte> Mp3Frames(std::size_t bytes) {
  std::vector<std::byte> data(bytes);
  for (std::size_t at = 0; at + 4 <= bytes; at += 417) {
    data[at] = std::byte{0xFF};
    data[at + 1] = std::byte{0xFB};
    data[at + 2] = std::byte{0x90};
  }
  return data;
}

class LostDataTest : public ::testing::Test {
 protected:
  LostDataTest() { view_.Dialog = &progress_; }

  TFATdrive& Scan(const FatImage& image, std::optional<ClusterRange> range = std::nullopt) {
    engine_.OpenImage(image.Image());
    TFATdrive& drive = engine_.Drive();
    FindLostData(drive, range.value_or(ClusterRange{2, drive.Geometry().ClusterCount + 1}),
                 progress_);
    return drive;
  }

  test::TestEngine engine_;
  QuietView view_;
  test::SteppingClock clock_{1};
  disk::TStatusDialog progress_{view_, clock_};
};

TEST_F(LostDataTest, FilesAreFoundByTheirSignatures) {
  FatImage image(SmallClusters());
  image.WriteClusters(10, Cluster({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  image.WriteClusters(12, Cluster({0xFF, 0xD8, 0xFF, 0xE0}));
  image.WriteClusters(14, Cluster({'P', 'K', 3, 4}));
  image.WriteClusters(16, test::BytesOf(std::string("%PDF-1.2\n") + std::string(503, ' ')));
  image.WriteClusters(18, Cluster({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
  image.WriteClusters(20, Mp3Frames(3 * 512));  // three clusters of frames: one file
  for (std::uint32_t c : {30u, 31u, 32u})
    image.WriteClusters(c, Cluster({0xFF, 0xD8, 0xFF}));
  image.WriteClusters(40, test::BytesOf(std::string("%PDF-1.4\n") + std::string(503, ' ')));
  const TFATdrive& drive = Scan(image);
  EXPECT_THAT(LostNames(const_cast<TFATdrive&>(drive)),
              ElementsAre("cluster 10.PNG", "cluster 12.JPG", "cluster 14.ZIP", "cluster 16.PDF",
                          "cluster 18.WAV", "cluster 20.MP3", "cluster 30.JPG", "cluster 31.JPG",
                          "cluster 32.JPG", "cluster 40.PDF"));
  for (const auto& item : *drive.Lost()->Items) {
    EXPECT_EQ(item->Kind, disk::item_kind::kLost);
    // Signatures followed by nothing their format can end: the default size. The audio
    // stream's four frame headers make four frames, the last running on into the zeros after.
    const std::uint32_t size = item->Name == "cluster 20.MP3" ? 4 * 417 : 4096;
    EXPECT_EQ(static_cast<const TFATFile&>(*item).Size, size) << item->Name;
  }
}

TEST_F(LostDataTest, RandomDataGivesNoAudioFiles) {
  // Small clusters of noise hold stray frame syncs, some with a header that reads as valid.
  FatImage image(SmallClusters());
  for (std::uint32_t cluster = 2; cluster <= 5001; cluster += 100) {
    image.WriteClusters(cluster, test::RandomBytes(100 * 512, cluster));
  }
  for (const std::string& name : LostNames(Scan(image))) {
    EXPECT_FALSE(name.ends_with(".MP3")) << name;
  }
}

TEST_F(LostDataTest, WithoutLostFilesOnlyFoldersAreLooked_for) {
  FatImage image(SmallClusters());
  image.WriteClusters(10, Cluster({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  engine_.Engine().ChangeSettings(
      [](disk::EngineSettings& settings) { settings.FindLostFiles = false; });
  EXPECT_THAT(LostNames(Scan(image)), IsEmpty());
}

TEST_F(LostDataTest, ALostFolderIsWalkedAndTakesBackAFileFoundByItsSignature) {
  FatImage image(SmallClusters());
  const auto jpeg = Cluster({0xFF, 0xD8, 0xFF, 0xE0});
  image.WriteClusters(10, jpeg);  // found first as "cluster 10.JPG"
  // The parent's record is gone; the folder at cluster 20 still starts with its dot entries.
  image.AppendRecords(20, DotRecords(20, 7));
  image.AppendRecords(20, {ShortRecord({ShortName("PHOTO", "JPG"), test::kAttrArchive, 10, 512}),
                           ShortRecord({ShortName("SUB"), test::kAttrDirectory, 25, 0})});
  image.AppendRecords(25, DotRecords(25, 20));
  image.AppendRecords(25, {ShortRecord({ShortName("DEEP", "TXT"), test::kAttrArchive, 26, 3})});
  // A folder below a lost parent with a higher cluster number is a lost folder of its own.
  image.AppendRecords(15, DotRecords(15, 30));
  image.AppendRecords(15, {ShortRecord({ShortName("LOW", "TXT"), test::kAttrArchive, 16, 3})});
  image.AppendRecords(30, DotRecords(30, 7));
  image.AppendRecords(30, {ShortRecord({ShortName("LOWDIR"), test::kAttrDirectory, 15, 0})});
  TFATdrive& drive = Scan(image);
  // The folder at 15, found first, is listed by the one at 30 and is shown there by its name.
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 20", "cluster 30"));
  EXPECT_NE(test::FileAt(*drive.Lost(), "cluster 30/LOWDIR/LOW.TXT"), nullptr);
  EXPECT_THAT(test::NamesIn(*test::FolderAt(*drive.Lost(), "cluster 20"), false),
              ElementsAre("PHOTO.JPG", "SUB"));
  auto* photo = test::FileAt(*drive.Lost(), "cluster 20/PHOTO.JPG");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(test::ReadAll(drive, *photo, kConsecutiveClusters), jpeg);
}

// The records of a folder whose chain is gone, spread over the clusters given in order (as a
// folder that grew holds them), with the table free as a quick format leaves it.
void WriteLostFolder(FatImage& image, const std::vector<std::uint32_t>& clusters,
                     const std::vector<test::Record>& records) {
  image.Chain(clusters);
  image.AppendRecords(clusters.front(), records);
  for (const std::uint32_t cluster : clusters)
    image.MarkFree(cluster);
}

// Plausible file records, numbered from first, each naming the cluster after the one before.
std::vector<test::Record> FileRecords(int first, int count, std::uint32_t firstDataCluster) {
  std::vector<test::Record> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(
        ShortRecord({ShortName("F" + std::to_string(first + i), "TXT"), test::kAttrArchive,
                     firstDataCluster + static_cast<std::uint32_t>(i), 100}));
  }
  return records;
}

std::vector<test::Record> Join(std::vector<test::Record> a, const std::vector<test::Record>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(LostDataTest, AFolderReadWithoutItsChainEndsWhereItsEntriesEnd) {
  // A lost folder whose first cluster is full; what follows it on the disk decides whether its
  // records go on there.
  struct Case {
    const char* Label;
    std::function<void(FatImage&)> Next;  // fills cluster 21
    std::size_t Items;
  };
  const auto records = [](int first, int count) { return FileRecords(first, count, 100); };
  const Case cases[] = {
      {"file data", [](FatImage& i) { i.WriteClusters(21, test::RandomBytes(512, 5)); }, 14},
      {"zeros", [](FatImage&) {}, 14},
      {"records that cannot be real",
       [&](FatImage& i) {
         auto junk = records(100, 16);
         for (auto& r : junk)
           test::StoreLittleEndian<std::uint16_t>(r, 24, 13 << 5 | 1);
         for (std::size_t slot = 0; slot < junk.size(); ++slot) {
           i.WriteClusters(21, junk[slot], slot * 32);
         }
       },
       14},
      {"the folder's next records",
       [&](FatImage& i) {
         const auto more = records(100, 3);
         for (std::size_t slot = 0; slot < more.size(); ++slot) {
           i.WriteClusters(21, more[slot], slot * 32);
         }
       },
       17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    FatImage image(SmallClusters());
    WriteLostFolder(image, {20}, Join(DotRecords(20, 7), records(0, 14)));
    c.Next(image);
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    TFATdrive& drive = engine.Drive();
    FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
    auto* folder = test::FolderAt(*drive.Lost(), "cluster 20");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(test::NamesIn(*folder, false).size(), c.Items);
  }
}

TEST_F(LostDataTest, PiecesOfAFolderJoinTheFolderTheyBelongTo) {
  FatImage image(SmallClusters());
  // A folder whose second cluster lies far from its first: a sub-folder's ".." names it.
  WriteLostFolder(image, {20, 40},
                  Join(Join(DotRecords(20, 7), FileRecords(0, 14, 100)),
                       Join({ShortRecord({ShortName("SUB"), test::kAttrDirectory, 45, 0})},
                            FileRecords(14, 3, 120))));
  WriteLostFolder(image, {45}, Join(DotRecords(45, 20), FileRecords(50, 2, 130)));
  // A folder of files only, full, whose next piece follows the data of its files.
  WriteLostFolder(image, {60, 80}, Join(DotRecords(60, 7), FileRecords(100, 16, 61)));
  // Two pieces of the old root: their sub-folders' ".." name cluster 0.
  WriteLostFolder(image, {200},
                  Join({ShortRecord({ShortName("DOCS"), test::kAttrDirectory, 210, 0})},
                       FileRecords(200, 15, 300)));
  WriteLostFolder(image, {220},
                  Join({ShortRecord({ShortName("PICS"), test::kAttrDirectory, 230, 0})},
                       FileRecords(220, 15, 320)));
  WriteLostFolder(image, {210}, Join(DotRecords(210, 0), FileRecords(400, 1, 340)));
  WriteLostFolder(image, {230}, Join(DotRecords(230, 0), FileRecords(410, 1, 341)));
  TFATdrive& drive = Scan(image);
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 20", "cluster 60", "cluster 200 (root)"));
  EXPECT_EQ(test::NamesIn(*test::FolderAt(*drive.Lost(), "cluster 20"), false).size(), 18u);
  EXPECT_NE(test::FileAt(*drive.Lost(), "cluster 20/SUB/F51.TXT"), nullptr);
  EXPECT_EQ(test::NamesIn(*test::FolderAt(*drive.Lost(), "cluster 60"), false).size(), 16u);
  EXPECT_NE(test::FileAt(*drive.Lost(), "cluster 200 (root)/PICS/F410.TXT"), nullptr);
  EXPECT_NE(test::FileAt(*drive.Lost(), "cluster 200 (root)/F234.TXT"), nullptr);
}

TEST_F(LostDataTest, DeletedEntriesOfLostFoldersAreListedAsDeleted) {
  FatImage image(SmallClusters());
  WriteLostFolder(
      image, {20},
      Join(Join(DotRecords(20, 7), FileRecords(0, 2, 100)), test::Deleted(FileRecords(2, 1, 102))));
  TFATdrive& drive = Scan(image);
  auto* deleted = test::FileAt(*drive.Lost(), "cluster 20/_2.TXT");
  ASSERT_NE(deleted, nullptr);
  EXPECT_TRUE(deleted->IsDeleted());
  EXPECT_EQ(deleted->Condition, disk::item_condition::kGood);
}

TEST_F(LostDataTest, AFileFoundInsideAFileThatAFolderListsIsNoLostFile) {
  FatImage image(SmallClusters());
  image.WriteClusters(12, Cluster({0xFF, 0xD8, 0xFF, 0xE0}));  // found before the folder
  image.WriteClusters(14, Cluster({0xFF, 0xD8, 0xFF, 0xE0}));  // after the listed file: lost
  WriteLostFolder(
      image, {30},
      Join(DotRecords(30, 7),
           {ShortRecord({ShortName("MOVIE", "BIN"), test::kAttrArchive, 10, 3 * 512})}));
  EXPECT_THAT(LostNames(Scan(image)), ElementsAre("cluster 14.JPG", "cluster 30"));
}

TEST_F(LostDataTest, TheFixedRootRegionEndsWhereTheDataRegionBegins) {
  // Cluster 2, the first data sector, holds a directory sector; the root region before it is
  // empty. It is no piece of the root region.
  FatImage image(SmallClusters());
  WriteLostFolder(image, {2}, FileRecords(0, 16, 100));
  for (const std::string& name : LostNames(Scan(image))) {
    EXPECT_FALSE(name.starts_with("sector ")) << name;
  }
}

TEST_F(LostDataTest, ARootFolderAndTheLaterClustersOfAFolderAreFound) {
  FatImage image(SmallClusters());
  std::vector<test::Record> records{
      ShortRecord({ShortName("OLDDISK"), test::kAttrVolumeLabel, 0, 0})};
  for (std::uint32_t i = 0; i < 15; ++i) {
    records.push_back(ShortRecord(
        {ShortName("FILE" + std::to_string(i), "TXT"), test::kAttrArchive, 100 + i, 10}));
  }
  image.Chain({50});
  for (std::size_t i = 0; i < records.size(); ++i)
    image.WriteRecord(50, i, records[i]);
  records.erase(records.begin());  // the same entries without a label: a folder's later cluster
  records.push_back(records.front());
  image.Chain({60});
  for (std::size_t i = 0; i < records.size(); ++i)
    image.WriteRecord(60, i, records[i]);
  image.MarkFree(50);
  image.MarkFree(60);
  TFATdrive& drive = Scan(image);
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 50 (root)", "cluster 60 (fragment)"));
}

TEST_F(LostDataTest, TheRangeDecidesWhatIsExamined) {
  FatImage image(SmallClusters());
  for (std::uint32_t c : {10u, 11u, 12u})
    image.WriteClusters(c, Cluster({0xFF, 0xD8, 0xFF}));
  EXPECT_THAT(LostNames(Scan(image, ClusterRange{11, 11})), ElementsAre("cluster 11.JPG"));
  test::TestEngine other;
  other.OpenImage(image.Image());
  FindLostData(other.Drive(), {12, 10}, progress_);
  EXPECT_THAT(LostNames(other.Drive()), IsEmpty()) << "a start above the end examines nothing";
}

TEST_F(LostDataTest, CancelKeepsWhatWasFound) {
  FatImage image(SmallClusters());
  image.WriteClusters(10, Cluster({0xFF, 0xD8, 0xFF}));
  image.WriteClusters(4000, Cluster({0xFF, 0xD8, 0xFF}));
  view_.CancelWhen = [](const std::string& line) {
    const std::string prefix = "Scanning cluster ";
    return line.starts_with(prefix) && std::stoul(line.substr(prefix.size())) >= 1000;
  };
  TFATdrive& drive = Scan(image);
  EXPECT_TRUE(progress_.Cancelled);
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 10.JPG"));
}

TEST_F(LostDataTest, ALoopingChainOfAListedFileEnds) {
  FatImage image(SmallClusters());
  image.Chain({5, 6});  // a link in the table, so chains are followed in FAT copy 1
  image.Chain({300, 301, 302});
  image.SetEntry(302, 300);  // 300 -> 301 -> 302 -> 300
  image.AppendRecords(0, {ShortRecord({ShortName("LOOP", "BIN"), test::kAttrArchive, 300, 2000})});
  image.WriteClusters(301, Cluster({0xFF, 0xD8, 0xFF}));  // inside the file: not lost
  TFATdrive& drive = Scan(image);
  EXPECT_EQ(drive.ChainMode(), 1);
  EXPECT_THAT(LostNames(drive), IsEmpty());
}

TEST_F(LostDataTest, BadClustersCanBeSkipped) {
  FatImage image(SmallClusters());
  image.Chain({300, 301});
  image.MarkBad(10);
  image.WriteClusters(10, Cluster({0xFF, 0xD8, 0xFF}));
  for (const bool skip : {false, true}) {
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    engine.Drive().SetSkipBadClusters(skip);
    FindLostData(engine.Drive(), {2, 5001}, progress_);
    EXPECT_EQ(LostNames(engine.Drive()).size(), skip ? 0u : 1u);
  }
}

TEST_F(LostDataTest, EveryClusterIsExaminedWhereverItsReadBeginsOrEnds) {
  // The clusters are read many at a time: headers and audio streams at every distance from the
  // start and end of such a read, and from the end of the range, are found all the same. Audio
  // needs the bytes after its cluster to see a stream: they may lie past the read, past the
  // range's end (still read from the disk) or past the volume's end (not there).
  FatImage image(SmallClusters());
  std::vector<std::string> expected;
  std::set<std::uint32_t> audio;
  for (std::uint32_t first = 10; first + 4 <= 5001; first += 97)
    audio.insert(first);
  for (std::uint32_t cluster = 2; cluster <= 5001; ++cluster) {
    if (audio.contains(cluster)) {
      image.WriteClusters(cluster, Mp3Frames(4 * 512));
      expected.push_back("cluster " + std::to_string(cluster) + ".MP3");
      cluster += 4;  // one cluster of zeros after each stream
    } else if (cluster % 7 == 0) {
      image.WriteClusters(cluster, Cluster({0xFF, 0xD8, 0xFF}));
      expected.push_back("cluster " + std::to_string(cluster) + ".JPG");
    }
  }
  EXPECT_EQ(LostNames(Scan(image)), expected);

  FatImage ends(SmallClusters());
  ends.WriteClusters(600, Cluster({0xFF, 0xD8, 0xFF}));
  ends.WriteClusters(700, Mp3Frames(4 * 512));   // goes on past the range's end at 700
  ends.WriteClusters(4997, Mp3Frames(4 * 512));  // the volume ends after cluster 5001
  ends.WriteClusters(5001, Cluster({0xFF, 0xD8, 0xFF}));
  const auto names = [&ends](ClusterRange range) {
    test::TestEngine engine;
    engine.OpenImage(ends.Image());
    QuietView view;
    test::SteppingClock clock{1};
    disk::TStatusDialog progress{view, clock};
    FindLostData(engine.Drive(), range, progress);
    return LostNames(engine.Drive());
  };
  EXPECT_THAT(names({600, 700}), ElementsAre("cluster 600.JPG", "cluster 700.MP3"));
  EXPECT_THAT(names({4900, 5001}), ElementsAre("cluster 5001.JPG"))
      << "the last clusters' frames cannot be followed past the volume's end";
}

TEST_F(LostDataTest, AnUnreadableSectorCostsOnlyItsOwnCluster) {
  // A read of many clusters fails on one bad sector; its neighbours are read one by one and
  // found, and only the bad sector's own reads ask what to do.
  FatImage image(SmallClusters());
  for (std::uint32_t c = 300; c <= 304; ++c)
    image.WriteClusters(c, Cluster({0xFF, 0xD8, 0xFF}));
  test::MemoryDisk& disk = engine_.OpenImage(image.Image());
  const std::uint64_t bad = image.ClusterOffset(302) / 512;
  disk.BadSectors = {bad};
  for (int i = 0; i < 8; ++i)
    engine_.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
  TFATdrive& drive = engine_.Drive();
  FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 300.JPG", "cluster 301.JPG", "cluster 303.JPG",
                                            "cluster 304.JPG"));
  ASSERT_THAT(engine_.Prompts.ReadErrors(), ::testing::Not(IsEmpty()));
  for (const auto& error : engine_.Prompts.ReadErrors()) {
    EXPECT_EQ(error.FirstSector, bad);
    EXPECT_EQ(error.Sectors, 1u);
  }
}

TEST_F(LostDataTest, OnlyTheClustersOnTheDeviceAreExamined) {
  // An image cut short after cluster 19 whose boot sector claims some four billion clusters (a
  // partial copy of a card, or a crafted count): the scan covers the clusters that are there and
  // never reads past the end of the device (which would ask about every missing cluster).
  FatLayout layout;
  layout.Bits = 32;
  layout.SectorsPerCluster = 1;
  layout.ReservedSectors = 8;
  layout.ClusterCount = 40;
  FatImage image(layout);
  image.WriteClusters(10, Cluster({0xFF, 0xD8, 0xFF}));
  const auto end = static_cast<std::ptrdiff_t>(image.ClusterOffset(20));
  std::vector<std::byte> cut(image.Image().begin(), image.Image().begin() + end);
  test::StoreLittleEndian<std::uint32_t>(cut, 32, 0xFFFFFFF0);  // total sectors
  engine_.OpenImage(cut);
  TFATdrive& drive = engine_.Drive();
  ASSERT_GT(drive.Geometry().ClusterCount, 4'000'000'000u);
  FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
  EXPECT_EQ(progress_.Max, 18u) << "clusters 2 to 19";
  EXPECT_THAT(LostNames(drive), ElementsAre("cluster 10.JPG"));
  EXPECT_THAT(engine_.Prompts.Asked(), IsEmpty());
}

TEST(DirectoryEntryRules, SixteenPlausibleEntriesMakeADirectorySector) {
  const auto plausible = [](const std::string& base) {
    return ShortRecord({ShortName(base, "TXT"), test::kAttrArchive, 10, 100});
  };
  struct Case {
    const char* Label;
    std::function<void(std::vector<test::Record>&)> Change;
    bool Passes;
  };
  const auto set = [](std::size_t entry, std::size_t offset, std::uint16_t value) {
    return [=](std::vector<test::Record>& records) {
      test::StoreLittleEndian<std::uint16_t>(records[entry], offset, value);
    };
  };
  const Case cases[] = {
      {"sixteen files", [](auto&) {}, true},
      {"a free entry", [](auto& r) { r[5][0] = std::byte{0}; }, false},
      {"a full stop in a name", [](auto& r) { r[3][2] = std::byte{'.'}; }, false},
      {"a deleted entry", [](auto& r) { r[3][0] = std::byte{0xE5}; }, true},
      {"a cluster beyond the volume", set(2, 26, 5002), false},
      {"an empty file (cluster 0)", set(2, 26, 0), false},
      {"an hour of 24", set(4, 22, 24 << 11), false},
      {"month 13", set(4, 24, 13 << 5 | 1), false},
      {"a day of 0", set(4, 24, 1 << 5), false},
      {"reserved attribute bits", [](auto& r) { r[6][11] = std::byte{0x60}; }, false},
      {"a volume label without cluster",
       [](auto& r) {
         r[0][11] = std::byte{test::kAttrVolumeLabel};
         test::StoreLittleEndian<std::uint16_t>(r[0], 26, 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::vector<test::Record> records;
    for (int i = 0; i < 16; ++i)
      records.push_back(plausible("F" + std::to_string(i)));
    c.Change(records);
    std::vector<std::byte> sector;
    for (const auto& r : records)
      sector.insert(sector.end(), r.begin(), r.end());
    EXPECT_EQ(TLostAnalyser::CheckDirectoryEntries(sector, 10000, 5000), c.Passes);
  }
}

TEST(DirectoryEntryRules, LongNameSequencesMustStartWithTheirLastPart) {
  std::vector<std::byte> sector;
  auto records = test::NamedRecords(u"A name long enough for two records",
                                    {ShortName("ANAME~1", "TXT"), test::kAttrArchive, 10, 5});
  for (int i = 0; sector.size() + records.size() * 32 <= 512; ++i) {
    for (const auto& r : records)
      sector.insert(sector.end(), r.begin(), r.end());
  }
  while (sector.size() < 512) {
    const auto r = ShortRecord({ShortName("PAD"), test::kAttrArchive, 10, 5});
    sector.insert(sector.end(), r.begin(), r.end());
  }
  EXPECT_TRUE(TLostAnalyser::CheckDirectoryEntries(sector, 10000, 5000));
  // A folder's later cluster may start inside a name begun in the cluster before...
  auto goingOn = sector;
  goingOn[0] = std::byte{0x01};
  EXPECT_TRUE(TLostAnalyser::CheckDirectoryEntries(goingOn, 10000, 5000));
  // ...but a sequence after a short entry starts with its 0x40 mark.
  sector[records.size() * 32] = std::byte{0x01};
  EXPECT_FALSE(TLostAnalyser::CheckDirectoryEntries(sector, 10000, 5000));
}

// Volumes formatted again over their data: what was in folders comes back byte for byte.
class QuickFormatted : public LostDataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuickFormatted, LostFoldersGiveBackTheirFiles) {
  const fs::path image = test::kTestImages / GetParam();
  test::ImageGuard guard({image});
  engine_.OpenImageFile(image);
  TFATdrive& drive = engine_.Drive();
  EXPECT_EQ(drive.ChainMode(), kConsecutiveClusters) << "a fresh table";
  FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);

  const fs::path target = fs::path(::testing::TempDir()) / ("lost-" + std::string(GetParam()));
  fs::remove_all(target);
  fs::create_directories(target);
  std::vector<disk::TCustomItem*> items;
  for (const auto& item : *drive.Lost()->Items)
    items.push_back(item.get());
  SaveOperation save(drive, {target, kConsecutiveClusters, false, false}, progress_,
                     test::TargetWithRoom());
  EXPECT_EQ(save.SaveSelected(items).FilesFailed, 0u);
  std::multiset<std::string> saved;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    if (entry.is_regular_file()) saved.insert(test::FileText(entry.path()));
  }
  std::ifstream lost(image.string() + ".lost");
  std::size_t expected = 0;
  for (std::string line; std::getline(lost, line); ++expected) {
    EXPECT_TRUE(saved.contains(test::FileText(image.string() + ".files/" + line))) << line;
  }
  EXPECT_GE(expected, 5u);
  fs::remove_all(target);
}

INSTANTIATE_TEST_SUITE_P(Images, QuickFormatted,
                         ::testing::Values("quick-fat32.img", "quick-fat16.img"),
                         [](const auto& test) { return std::string(test.param).substr(6, 5); });

}  // namespace
}  // namespace vestrand::recovery
