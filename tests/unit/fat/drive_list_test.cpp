// The partition walk: primary partitions first, then the chains of extended boot records.
#include "fat/drive_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fixture.h"
#include "support/exfat_image_builder.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"

namespace vestrand::fat {
namespace {

using ::testing::ElementsAre;

// A small FAT volume labelled label, copied into the disk at sector first.
void PutVolume(std::vector<std::byte>& disk, std::uint64_t first, const std::string& label) {
  test::FatLayout layout;
  layout.Bits = 12;
  layout.ClusterCount = 100;
  layout.SectorsPerCluster = 1;
  layout.VolumeLabel = label;
  const test::FatImage volume(layout);
  std::copy(volume.Image().begin(), volume.Image().end(),
            disk.begin() + static_cast<std::ptrdiff_t>(first * 512));
}

std::vector<std::pair<std::string, std::int64_t>> DrivesOf(fat::TDriveList& drives) {
  std::vector<std::pair<std::string, std::int64_t>> found;
  for (std::size_t i = 0; i < drives.Count(); ++i) {
    found.emplace_back(drives.Items(i).Name, drives.Items(i).BaseSector);
  }
  return found;
}

TEST(DriveList, TablesComeBeforeTheExtendedPartitionsTheyPointTo) {
  std::vector<std::byte> disk(4000 * 512);
  // Master boot record: the extended partition first, a FAT32-LBA entry and a Linux one after it.
  test::WritePartitionTable(disk, 0, {{0x0F, 1000, 2000}, {0x0C, 100, 300}, {0x83, 500, 100}});
  // First extended boot record at 1000: a logical FAT16 drive and a link to the next record.
  test::WritePartitionTable(disk, 1000, {{0x06, 10, 300}, {0x05, 500, 400}});
  // The next one, at 1000 + 500: a logical drive counted from it, and a link back to the first.
  test::WritePartitionTable(disk, 1500, {{0x01, 20, 300}, {0x05, 0, 400}});
  PutVolume(disk, 100, "PRIMARY");
  PutVolume(disk, 1010, "LOGICAL1");
  PutVolume(disk, 1520, "LOGICAL2");
  PutVolume(disk, 500, "LINUX");  // not of a FAT type: no drive

  test::TestEngine engine;
  engine.OpenImage(disk, 512, true);
  EXPECT_THAT(DrivesOf(engine.Drives()), ElementsAre(std::pair{std::string("PRIMARY    "), 100},
                                                     std::pair{std::string("LOGICAL1   "), 1010},
                                                     std::pair{std::string("LOGICAL2   "), 1520}));
  EXPECT_EQ(engine.Drive(0).SectorCount, 300u);
  EXPECT_EQ(engine.Drive(0).BootSector, 100);
}

TEST(DriveList, ATableWithoutFatPartitionsGivesNoDrives) {
  std::vector<std::byte> disk(100 * 512);
  test::WritePartitionTable(disk, 0, {{0x83, 10, 50}, {0x07, 60, 20}});
  test::TestEngine engine;
  engine.OpenImage(disk, 512, true);
  EXPECT_EQ(engine.Drives().Count(), 0u);
}

TEST(DriveList, AnUnreadableFirstSectorGivesNoDrives) {
  test::TestEngine engine;
  std::vector<std::byte> disk(100 * 512);
  test::WritePartitionTable(disk, 0, {{0x06, 10, 50}});
  test::MemoryDisk& memory = engine.OpenImage(disk, 512, true);
  memory.BadSectors = {0};
  engine.Prompts.Answer(disk::ReadErrorAnswer::Abort);
  engine.Drives().Clear();
  engine.Drives().AddDrivesOfDevice(engine.Devices().Items(0));
  EXPECT_EQ(engine.Drives().Count(), 0u);
}

// A small exFAT volume labelled label (its boot region in both copies), copied into the disk at
// sector first; its size in sectors.
std::uint32_t PutExFatVolume(std::vector<std::byte>& disk, std::uint64_t first,
                             const std::u16string& label) {
  test::ExFatLayout layout;
  layout.SectorsPerCluster = 1;
  layout.ClusterCount = 64;
  layout.Label = label;
  test::ExFatImage volume(layout);
  std::copy(volume.Image().begin(), volume.Image().end(),
            disk.begin() + static_cast<std::ptrdiff_t>(first * 512));
  return static_cast<std::uint32_t>(volume.Image().size() / 512);
}

std::vector<std::string> FileSystemsOf(fat::TDriveList& drives) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < drives.Count(); ++i) {
    found.push_back(drives.Items(i).FileSystemName());
  }
  return found;
}

TEST(DriveList, TypeSevenPartitionsAreDrivesWhereTheyHoldExFat) {
  std::vector<std::byte> disk(1200 * 512);
  const std::uint32_t sectors = PutExFatVolume(disk, 100, u"WHOLE");
  ASSERT_LT(sectors, 200u);
  // Type 7 is also NTFS's: a volume that names another file system is no drive.
  const std::string ntfs = "NTFS    ";
  std::transform(ntfs.begin(), ntfs.end(), disk.begin() + 400 * 512 + 3,
                 [](char c) { return static_cast<std::byte>(c); });
  disk[400 * 512 + 510] = std::byte{0x55};
  disk[400 * 512 + 511] = std::byte{0xAA};
  // The boot sector gone: the backup boot region twelve sectors in still tells the volume.
  PutExFatVolume(disk, 600, u"BACKUP");
  std::fill_n(disk.begin() + 600 * 512, 512, std::byte{0});
  // A FAT volume whose formatter wrote "EXFAT" as its maker's name stays a FAT drive.
  PutVolume(disk, 900, "FAT");
  const std::string maker = "EXFAT   ";
  std::transform(maker.begin(), maker.end(), disk.begin() + 900 * 512 + 3,
                 [](char c) { return static_cast<std::byte>(c); });
  test::WritePartitionTable(
      disk, 0,
      {{0x07, 100, sectors}, {0x07, 400, sectors}, {0x07, 600, sectors}, {0x06, 900, 200}});

  test::TestEngine engine;
  engine.OpenImage(disk, 512, true);
  EXPECT_THAT(DrivesOf(engine.Drives()), ElementsAre(std::pair{std::string("WHOLE"), 100},
                                                     std::pair{std::string("BACKUP"), 600},
                                                     std::pair{std::string("FAT        "), 900}));
  EXPECT_THAT(FileSystemsOf(engine.Drives()), ElementsAre("exFAT", "exFAT", "FAT12"));
  EXPECT_EQ(engine.Drives().FatDrive(0), nullptr);
  EXPECT_NE(engine.Drives().FatDrive(2), nullptr);
  EXPECT_EQ(engine.Drives().Items(0).SectorCount, sectors);
  EXPECT_EQ(engine.Drives().Items(0).DataClusters(), 64u);
}

TEST(DriveList, AnUnpartitionedExFatImageIsOneDrive) {
  for (const bool mainRegion : {true, false}) {
    SCOPED_TRACE(mainRegion ? "main boot region" : "backup boot region only");
    std::vector<std::byte> disk(300 * 512);
    PutExFatVolume(disk, 0, u"CARD");
    if (!mainRegion) std::fill_n(disk.begin(), 512, std::byte{0});
    test::TestEngine engine;
    engine.OpenImage(disk, 512, true);
    EXPECT_THAT(DrivesOf(engine.Drives()), ElementsAre(std::pair{std::string("CARD"), 0}));
    EXPECT_THAT(FileSystemsOf(engine.Drives()), ElementsAre("exFAT"));
  }
}

TEST(DriveList, TheSampleDiskHasAPrimaryAndTwoLogicalDrives) {
  test::ImageGuard guard({test::kSampleDisk});
  test::TestEngine engine;
  engine.OpenImageFile(test::kSampleDisk);
  EXPECT_THAT(DrivesOf(engine.Drives()),
              ElementsAre(std::pair{std::string("PRIMARY    "), 2048},
                          std::pair{std::string("LOGICAL1   "), 36864},
                          std::pair{std::string("LOGICAL2   "), 120832}));
  EXPECT_EQ(engine.Drive(0).Geometry().FATType, FatType::Fat16);
  EXPECT_EQ(engine.Drive(1).Geometry().FATType, FatType::Fat32);
  EXPECT_EQ(engine.Drive(2).Geometry().FATType, FatType::Fat32);
}

TEST(DriveList, TheFatPartitionsOfToolMadeTablesAreDrivesInOrder) {
  struct Case {
    const char* Image;
    std::vector<std::pair<std::string, std::int64_t>> Drives;
    std::uint32_t BytesPerSector;
  };
  const Case cases[] = {
      {"gpt.img", {{"ESP        ", 2048}, {"BASICDATA  ", 51200}}, 512},
      {"gpt-4096.img", {{"GPT4096    ", 256}}, 4096},
      {"mbr-mixed.img",
       {{"PRIMARY    ", 2048}, {"LOGICAL1   ", 28672}, {"LOGICAL2   ", 122880}},
       512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image);
    const auto image = test::kTestImages / c.Image;
    test::ImageGuard guard({image});
    test::TestEngine engine;
    engine.OpenImageFile(image);
    EXPECT_EQ(DrivesOf(engine.Drives()), c.Drives) << "the Linux partitions between are no drives";
    EXPECT_EQ(engine.Devices().Items(0).BytesPerSector, c.BytesPerSector);
  }
}

}  // namespace
}  // namespace vestrand::fat
