// The sfdisk script of the FAT volumes of a disk: which kind of table, which volumes as primary
// and logical partitions, and which are left out. Applying scripts with sfdisk is tested on real
// images by the command-line tests.
#include "fat/partition_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace vestrand::fat {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A FAT16 boot record of sectors sectors: one reserved sector, two tables of 80 sectors, 512
// root entries, one sector per cluster.
std::array<std::byte, boot::kRecordSize> Fat16Record(std::uint64_t sectors) {
  std::array<std::byte, boot::kRecordSize> record{};
  // Stores a value in two bytes, low byte first, as FAT keeps its fields: 512, or 0x0200, becomes
  // 00 then 02. Bits above the sixteenth are dropped, so the caller has to stay at or below
  // 0xFFFF.
  const auto put16 = [&](std::size_t at, std::uint64_t value) {
    record[at] = static_cast<std::byte>(value & 0xFF);
    record[at + 1] = static_cast<std::byte>(value >> 8 & 0xFF);
  };
  put16(boot::kBytesPerSector, 512);
  record[boot::kSectorsPerCluster] = std::byte{1};
  put16(boot::kReservedSectors, 1);
  record[boot::kFatCopies] = std::byte{2};
  put16(boot::kRootEntries, 512);
  put16(boot::kSectorsPerFat16, 80);
  put16(boot::kTotalSectors16, sectors);
  return record;
}

// How the image of a case hints at a GPT: ProtectiveMbr puts a partition of type 0xEE into sector
// 0, BackupHeader writes the GPT signature at the start of the last sector, and None leaves the
// image all zero.
enum class GptMark { None, ProtectiveMbr, BackupHeader };

struct Volume {
  std::uint64_t Start;
  std::uint64_t Sectors;
};

struct ScriptCase {
  const char* Name;
  std::vector<Volume> Volumes;
  GptMark Mark = GptMark::None;
  // The size the device is given, not always that of the image. With BackupHeader the image is
  // allocated at this size, so it has to stay small there: 200 sectors take 102400 bytes.
  std::uint64_t DiskSectors = 100000;
  // What the script holds.
  bool Gpt = false;
  std::vector<std::uint64_t> Starts;  // of the partitions, in order
  std::vector<bool> Logical;          // of each partition (empty: none)
  std::size_t LeftOut = 0;
};

class PartitionScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PartitionScriptTest, ThePartitionsAndTheTableKindFollowTheVolumes) {
  const ScriptCase& c = GetParam();
  // The GPT test's disk is the image; the others are taken as bigger than it.
  std::vector<std::byte> image((c.Mark == GptMark::BackupHeader ? c.DiskSectors : 64) * 512);
  if (c.Mark == GptMark::ProtectiveMbr) {
    // The partition table starts at byte 446 and byte 4 of an entry is its type. The bytes 55 AA
    // at 510 mark the sector as a master boot record.
    image[446 + 4] = std::byte{0xEE};
    image[510] = std::byte{0x55};
    image[511] = std::byte{0xAA};
  }
  const std::string signature = "EFI PART";
  if (c.Mark == GptMark::BackupHeader) {
    // For 200 sectors the signature lands at byte 199 * 512 = 101888, the start of the last
    // sector.
    std::copy(signature.begin(), signature.end(),
              reinterpret_cast<char*>(image.data()) + image.size() - 512);
  }
  test::TestEngine engine;
  engine.OpenImage(image, 512, true);
  disk::TDevice& device = engine.Devices().Items(0);
  // Tables past the image are read as empty: their reads are answered Ignore.
  device.SizeInSectors = c.DiskSectors;
  // The answers are queued ahead because the reads happen inside the calls below. Nothing checks
  // that they are used up, so the number need not be exact.
  for (int i = 0; i < 10000; ++i)
    engine.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
  for (const Volume& volume : c.Volumes) {
    const auto record = Fat16Record(std::min<std::uint64_t>(volume.Sectors, 0xFFFF));
    TFATdrive& drive =
        engine.Drives().AddRebuiltDrive(device, static_cast<std::int64_t>(volume.Start), record);
    // Set after the drive is made, so that the volume has the size the case names even where the
    // 16-bit field of the record had to be clamped.
    drive.SectorCount = volume.Sectors;
  }

  const PartitionScript script = MakePartitionScript(device, engine.Drives());
  EXPECT_EQ(script.Gpt, c.Gpt);
  std::vector<std::uint64_t> starts;
  std::vector<bool> logical;
  for (const ScriptPartition& partition : script.Partitions) {
    starts.push_back(partition.Start);
    logical.push_back(partition.Logical);
  }
  EXPECT_EQ(starts, c.Starts);
  // An empty list skips this comparison; the check for the extended partition at the end still
  // runs.
  if (!c.Logical.empty()) {
    EXPECT_EQ(logical, c.Logical);
  }
  EXPECT_EQ(script.LeftOut.size(), c.LeftOut);
  if (starts.empty()) {
    EXPECT_TRUE(script.Text.empty());
    return;
  }
  EXPECT_THAT(script.Text, HasSubstr(c.Gpt ? "label: gpt\n" : "label: dos\n"));
  for (const std::uint64_t start : starts) {
    // The comma ends the number, so that start=2048 is not found inside start=20480.
    EXPECT_THAT(script.Text, HasSubstr("start=" + std::to_string(start) + ", "));
  }
  // Logical partitions live in an extended one, so a line of type 5 has to be there exactly when a
  // partition is logical. The line break keeps longer type codes from matching.
  const bool extended = std::find(logical.begin(), logical.end(), true) != logical.end();
  EXPECT_EQ(script.Text.find("type=5\n") != std::string::npos, extended) << script.Text;
}

// Logical partitions need a free sector before them for their boot record. Of the six volumes the
// fourth ends at 38000 + 10000 = 48000 and the fifth starts at 48001, which leaves one; with the
// fifth at 48000 there is none, hence the GPT. In the overlap case the first volume ends at 32048,
// past the second's start at 20000. Sector 0x100000000 is the first that 32 bits cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Volumes, PartitionScriptTest,
    ::testing::Values(
        ScriptCase{"FourArePrimary",
                   {{2048, 10000}, {14000, 10000}, {26000, 10000}, {38000, 10000}},
                   GptMark::None,
                   100000,
                   false,
                   {2048, 14000, 26000, 38000},
                   {false, false, false, false},
                   0},
        ScriptCase{"FromTheFourthOfSixTheyAreLogical",
                   {{2048, 10000},
                    {14000, 10000},
                    {26000, 10000},
                    {38000, 10000},
                    {48001, 10000},
                    {58002, 10000}},
                   GptMark::None,
                   100000,
                   false,
                   {2048, 14000, 26000, 38000, 48001, 58002},
                   {false, false, false, true, true, true},
                   0},
        ScriptCase{"NoSectorForAnExtendedBootRecordMakesAGpt",
                   {{2048, 10000}, {14000, 10000}, {26000, 10000}, {38000, 10000}, {48000, 10000}},
                   GptMark::None,
                   100000,
                   true,
                   {2048, 14000, 26000, 38000, 48000},
                   {},
                   0},
        ScriptCase{"AVolumeOverlappingTheOneBeforeIsLeftOut",
                   {{2048, 30000}, {20000, 10000}, {40000, 10000}},
                   GptMark::None,
                   100000,
                   false,
                   {2048, 40000},
                   {},
                   1},
        ScriptCase{"AProtectiveMasterBootRecordMakesAGpt",
                   {{2048, 10000}},
                   GptMark::ProtectiveMbr,
                   100000,
                   true,
                   {2048},
                   {},
                   0},
        ScriptCase{
            "ABackupGptHeaderMakesAGpt", {{40, 20}}, GptMark::BackupHeader, 200, true, {40}, {}, 0},
        ScriptCase{"AVolumePastWhatAMasterBootRecordAddressesMakesAGpt",
                   {{2048, 10000}, {0x100000000ULL, 10000}},
                   GptMark::None,
                   0x200000000ULL,
                   true,
                   {2048, 0x100000000ULL},
                   {},
                   0},
        ScriptCase{"AVolumeThatIsTheWholeDiskNeedsNoTable",
                   {{0, 10000}},
                   GptMark::None,
                   100000,
                   false,
                   {},
                   {},
                   0}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PartitionScriptTexts, AGptLetsVolumesStartBeforeTheFirstMebibyte) {
  test::TestEngine engine;
  std::vector<std::byte> image(4096 * 512);
  const std::string signature = "EFI PART";
  // Sector 1 is where the primary GPT header belongs; here, unlike in the cases above, the image
  // is as large as the disk and holds the signature there.
  std::copy(signature.begin(), signature.end(), reinterpret_cast<char*>(image.data()) + 512);
  engine.OpenImage(image, 512, true);
  disk::TDevice& device = engine.Devices().Items(0);
  engine.Drives().AddRebuiltDrive(device, 40, Fat16Record(2000));
  const PartitionScript script = MakePartitionScript(device, engine.Drives());
  EXPECT_TRUE(script.Gpt);
  // sfdisk by default keeps partitions from starting before the first mebibyte, sector 2048 here,
  // so a volume at 40 needs the lower limit stated. 34 follows the master boot record, the header
  // and 32 sectors of entries.
  EXPECT_THAT(script.Text, HasSubstr("first-lba: 34\n"));
  EXPECT_THAT(script.Text,
              HasSubstr("start=40, size=2000, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7"));
  EXPECT_THAT(script.Text, Not(HasSubstr("sector-size")));
}

}  // namespace
}  // namespace vestrand::fat
