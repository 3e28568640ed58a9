/*
 * Checks how sectors are read by drive number from disks, volumes and image files, with devices
 * held in memory. The fixture lists two 300-sector disks as numbers 128 and 129, and the first of
 * them also as volume 1. A read looks its number up in the layer's entries, opens the path through
 * the memory opener and fills a buffer; the recorded reads, opens and questions then show which
 * route it took. Bad and flaky sectors set on a disk drive the failure path: one whole read, then
 * pieces of 64 KiB, then the question to the user.
 */
#include "disk/sector_layers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::disk {
namespace {

using test::MemoryDisk;
using test::PatternImage;
using test::StampOf;

constexpr std::uint32_t kDisk = 128;

class SectorLayersTest : public ::testing::Test {
 protected:
  SectorLayersTest() {
    Add("/dev/sda", 300, 512);
    Add("/dev/sdb", 300, 512);
    layers_.Physical().SetEntries({{kDisk, "/dev/sda", platform::MediumKind::Fixed},
                                   {kDisk + 1, "/dev/sdb", platform::MediumKind::Removable}});
    layers_.Logical().SetEntries({{1, "/dev/sda", platform::MediumKind::Fixed}});
  }

  MemoryDisk& Add(const std::string& path, std::uint64_t sectors, std::uint32_t bytesPerSector) {
    return opener_.Add(path, test::DiskOf(PatternImage(sectors, bytesPerSector), bytesPerSector));
  }

  MemoryDisk& Sda() { return opener_.Disk("/dev/sda"); }

  SectorReadResult ReadPhysical(std::uint32_t drive, std::uint64_t sector, std::uint16_t count,
                                bool prompt = true) {
    // The 0xAA fill makes untouched bytes visible: a later check for zeros passes only if the read
    // itself cleared the buffer.
    buffer_.assign(std::size_t{count} * 512, std::byte{0xAA});
    return layers_.Physical().Read(drive, sector, count, 512, prompt, buffer_);
  }

  // PatternImage gives each sector a stamp equal to its own number, so the value tells which disk
  // sector landed in this place of the buffer.
  std::uint64_t StampAt(std::size_t sectorInBuffer, std::uint32_t bytesPerSector = 512) const {
    return StampOf(std::span(buffer_).subspan(sectorInBuffer * bytesPerSector, bytesPerSector));
  }

  bool SectorIsZero(std::size_t sectorInBuffer) const {
    const auto sector = std::span(buffer_).subspan(sectorInBuffer * 512, 512);
    return std::all_of(sector.begin(), sector.end(), [](std::byte b) { return b == std::byte{0}; });
  }

  test::MemoryOpener opener_;
  test::ScriptedPrompts prompts_;
  // Built from the two members above, so it has to stay declared after them: members are
  // initialised in order of declaration and destroyed in reverse.
  SectorLayers layers_{prompts_, opener_.Opener()};
  std::vector<std::byte> buffer_;
};

TEST_F(SectorLayersTest, ReadsEachSectorIntoItsPlace) {
  struct Case {
    std::uint32_t BytesPerSector;
    std::uint64_t Sector;
    std::uint16_t Count;
  };
  // All cases but the first ask for more than 64 KiB, for example 200 * 512 = 102400 bytes, and
  // start past sector 0, so a wrong offset shows up in the stamps.
  for (const Case c : {Case{512, 0, 1}, Case{512, 7, 200}, Case{1024, 3, 70}, Case{2048, 1, 40},
                       Case{4096, 5, 33}}) {
    SCOPED_TRACE(c.BytesPerSector);
    opener_.Add("/dev/big", test::DiskOf(PatternImage(400, c.BytesPerSector), c.BytesPerSector));
    layers_.Images().SetEntries({{1, "/dev/big", platform::MediumKind::Unknown}});
    buffer_.assign(std::size_t{c.Count} * c.BytesPerSector, std::byte{0});
    ASSERT_TRUE(layers_.Images().Read(1, c.Sector, c.Count, c.BytesPerSector, true, buffer_).Ok);
    for (std::uint16_t i = 0; i < c.Count; ++i)
      EXPECT_EQ(StampAt(i, c.BytesPerSector), c.Sector + i);
  }
}

TEST_F(SectorLayersTest, ReadsInOneCallAndAfterAFailureInPiecesOf64KiB) {
  // 129 sectors are 66048 bytes, one sector more than 64 KiB, and still go out as a single read
  // while nothing fails.
  ASSERT_TRUE(ReadPhysical(kDisk, 10, 129).Ok);
  ASSERT_EQ(Sda().Reads.size(), 1u);
  EXPECT_EQ(Sda().Reads[0].Size, 129u * 512);

  Sda().Reads.clear();
  Sda().FlakySectors = {{15, 1}};  // fails once: the whole read, then reads in pieces
  ASSERT_TRUE(ReadPhysical(kDisk, 10, 129).Ok);
  // The first recorded read is the failed whole one. The pieces start again from the beginning of
  // the request: 128 sectors from sector 10, then the one left, number 138.
  ASSERT_EQ(Sda().Reads.size(), 3u);
  EXPECT_EQ(Sda().Reads[1].Offset, 10u * 512);
  EXPECT_EQ(Sda().Reads[1].Size, 65536u);
  EXPECT_EQ(Sda().Reads[2].Offset, 10u * 512 + 65536);
  EXPECT_EQ(Sda().Reads[2].Size, 512u);
  EXPECT_TRUE(prompts_.Asked().empty()) << "a piece that reads needs no question";
  for (std::size_t i = 0; i < 129; ++i)
    EXPECT_EQ(StampAt(i), 10 + i);
}

// The layer keeps one device open at a time: reading 129 in between gives up 128, so going back to
// it costs a second open.
TEST_F(SectorLayersTest, KeepsTheLastDeviceOpenAndReopensOnAChange) {
  ASSERT_TRUE(ReadPhysical(kDisk, 0, 1).Ok);
  ASSERT_TRUE(ReadPhysical(kDisk, 1, 1).Ok);
  EXPECT_EQ(Sda().Opens, 1);
  ASSERT_TRUE(ReadPhysical(kDisk + 1, 0, 1).Ok);
  ASSERT_TRUE(ReadPhysical(kDisk, 0, 1).Ok);
  EXPECT_EQ(Sda().Opens, 2);
  EXPECT_EQ(opener_.Disk("/dev/sdb").Opens, 1);
}

// Number 5 has no entry, so there is no device to retry and nothing to ask. The buffer still goes
// from 0xAA to zeros, so a caller sees no old data.
TEST_F(SectorLayersTest, UnknownNumberFailsWithoutAskingAndLeavesZeros) {
  const auto result = ReadPhysical(5, 0, 2);
  EXPECT_FALSE(result.Ok);
  EXPECT_TRUE(prompts_.Asked().empty());
  EXPECT_TRUE(SectorIsZero(0) && SectorIsZero(1));
}

// Sector 12 fails in the whole read and again in the piece, and only the second failure asks. The
// text gives the start and length, 10 and 4, rather than the bad sector. Abort gives up the
// readable sectors 10, 11 and 13 as well.
TEST_F(SectorLayersTest, AbortFailsTheReadAfterThePromptNamingTheRequest) {
  Sda().BadSectors = {12};
  prompts_.Answer(ReadErrorAnswer::Abort);
  const auto result = ReadPhysical(kDisk, 10, 4);
  EXPECT_FALSE(result.Ok);
  ASSERT_EQ(prompts_.Asked().size(), 1u);
  EXPECT_EQ(prompts_.Asked()[0].Caption, "NT_read error");
  EXPECT_EQ(
      prompts_.Asked()[0].Text,
      "error no.5 (Input/output error)\r\ndrv:128 LBA:10 blocks:4\r\n\r\nAbort, Retry or Ignore?");
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(SectorIsZero(i)) << "no stale bytes, sector " << i;
}

// Each failure of the piece takes one Retry, so two answers are used and the third try of the
// piece succeeds without a question.
TEST_F(SectorLayersTest, RetryReadsTheChunkAgainAsOftenAsItFails) {
  Sda().FlakySectors = {{3, 3}};  // the whole read, then the piece twice
  prompts_.Answer(ReadErrorAnswer::Retry);
  prompts_.Answer(ReadErrorAnswer::Retry);
  ASSERT_TRUE(ReadPhysical(kDisk, 0, 8).Ok);
  EXPECT_EQ(prompts_.Asked().size(), 2u);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(StampAt(i), i);
}

// One Ignore covers a whole chunk: sectors 128 to 255 are kept with just the unreadable ones
// zeroed. The read counts as successful, so ZeroFilledSectors is the caller's sign that three
// sectors are not real data.
TEST_F(SectorLayersTest, IgnoreDeliversUnreadableSectorsAsZerosAndKeepsTheRest) {
  Sda().BadSectors = {130, 131, 200};
  prompts_.Answer(ReadErrorAnswer::Ignore);  // chunk 1 (sectors 0..127) reads; chunk 2 fails
  const auto result = ReadPhysical(kDisk, 0, 256);
  EXPECT_TRUE(result.Ok);
  EXPECT_EQ(result.ZeroFilledSectors, 3u);
  EXPECT_TRUE(prompts_.AllAnswersUsed());
  for (std::size_t i = 0; i < 256; ++i) {
    if (i == 130 || i == 131 || i == 200) {
      EXPECT_TRUE(SectorIsZero(i)) << i;
    } else {
      EXPECT_EQ(StampAt(i), i);
    }
  }
}

TEST_F(SectorLayersTest, WithoutPromptAFailedChunkEndsTheReadAtOnce) {
  Sda().BadSectors = {1};
  EXPECT_FALSE(ReadPhysical(kDisk, 0, 4, false).Ok);
  EXPECT_TRUE(prompts_.Asked().empty());
}

// The prompt argument is true here, yet the logical layer fails without a question, so the
// argument alone does not bring one up.
TEST_F(SectorLayersTest, TheVolumeLayerNeverAsks) {
  Sda().BadSectors = {1};
  buffer_.assign(4 * 512, std::byte{0});
  EXPECT_FALSE(layers_.Logical().Read(1, 0, 4, 512, true, buffer_).Ok);
  EXPECT_TRUE(prompts_.Asked().empty());
}

// The disk has sectors 0 to 299, so two sectors from 299 run one over. The read takes the same
// path as a bad sector, question included, and is not cut short to the sector that exists.
TEST_F(SectorLayersTest, AReadPastTheEndIsAFailedRead) {
  prompts_.Answer(ReadErrorAnswer::Abort);
  EXPECT_FALSE(ReadPhysical(kDisk, 299, 2).Ok);
  ASSERT_EQ(prompts_.Asked().size(), 1u);
  EXPECT_THAT(prompts_.Asked()[0].Text,
              ::testing::StartsWith("error no.6 (the disk ends before this sector)\r\n"));
}

// Kind and the removable flag follow the medium kind in the entry, while the sector count and size
// come from the device.
TEST_F(SectorLayersTest, GeometryFollowsTheMediumAndTheDevice) {
  opener_.Add("/dev/sdc", test::DiskOf(PatternImage(16, 4096), 4096));
  opener_.Add("/dev/fd0", test::DiskOf(PatternImage(2880, 512), 512));
  layers_.Physical().SetEntries({{0, "/dev/fd0", platform::MediumKind::Floppy},
                                 {kDisk, "/dev/sda", platform::MediumKind::Fixed},
                                 {kDisk + 1, "/dev/sdb", platform::MediumKind::Removable},
                                 {kDisk + 2, "/dev/sdc", platform::MediumKind::CdRom}});
  struct Case {
    std::uint32_t Number;
    GeometryKind Kind;
    std::uint16_t Removable;
    std::uint64_t Sectors;
    std::uint32_t BytesPerSector;
  };
  for (const Case c :
       {Case{0, GeometryKind::Floppy, 1, 2880, 512}, Case{kDisk, GeometryKind::Fixed, 0, 300, 512},
        Case{kDisk + 1, GeometryKind::Removable, 1, 300, 512},
        Case{kDisk + 2, GeometryKind::CdRom, 1, 16, 4096}}) {
    SCOPED_TRACE(c.Number);
    TDriveGeometry geometry;
    SystemError error;
    ASSERT_TRUE(layers_.Physical().QueryGeometry(c.Number, geometry, error));
    EXPECT_EQ(geometry.Kind, c.Kind);
    EXPECT_EQ(geometry.Removable, c.Removable);
    EXPECT_EQ(geometry.TotalSectors, c.Sectors);
    EXPECT_EQ(geometry.BytesPerSector, c.BytesPerSector);
  }
}

// The two failures carry different codes: ENODEV for a number with no entry, ENODATA for a listed
// device whose medium is empty.
TEST_F(SectorLayersTest, GeometryFailsForUnknownNumbersAndEmptyMedia) {
  opener_.Add("/dev/empty", {});
  layers_.Images().SetEntries({{1, "/dev/empty", platform::MediumKind::Unknown}});
  TDriveGeometry geometry;
  SystemError error;
  EXPECT_FALSE(layers_.Physical().QueryGeometry(7, geometry, error));
  EXPECT_EQ(error.Code, ENODEV);
  EXPECT_FALSE(layers_.Images().QueryGeometry(1, geometry, error));
  EXPECT_EQ(error.Code, ENODATA);
}

// Nothing here creates a.img or b.img: adding an entry hands out the next number, and Find gives
// the entry back by it.
TEST(ReadLayer, NumbersAddedEntriesFromOne) {
  test::ScriptedPrompts prompts;
  SectorLayers layers(prompts);
  EXPECT_EQ(layers.Images().AddEntry("a.img"), 1u);
  EXPECT_EQ(layers.Images().AddEntry("b.img"), 2u);
  ASSERT_NE(layers.Images().Find(2), nullptr);
  EXPECT_EQ(layers.Images().Find(2)->Path, "b.img");
}

}  // namespace
}  // namespace vestrand::disk
