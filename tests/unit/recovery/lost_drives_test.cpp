// The lost drive search: volumes whose partition table or boot sector is gone come back as drives
// whose files save byte for byte.
#include "recovery/lost_drives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fat/fat_items.h"
#include "fat/saving.h"
#include "recovery/lost_analyser.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Doubles as a cancel trigger: it reads the sector number out of the progress text and cancels the
// dialog once that number reaches CancelAtSector. Tests that leave the limit at its default use it
// as a silent view.
class CancellingView final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string&, const std::string& line1, const std::string&,
                 const std::string&, const std::string&) override {
    // Texts with another first line are passed over, so the number is parsed only where the prefix
    // promises one; std::stoull throws when no digits follow.
    if (Dialog == nullptr || !line1.starts_with("物理扇区 ")) return;
    // size() counts the bytes of the UTF-8 prefix, not its characters, which is what substr needs
    // to land on the first digit. std::stoull stops at the first character that is no digit, so
    // text after the number does no harm.
    if (std::stoull(line1.substr(std::string("物理扇区 ").size())) >= CancelAtSector) {
      Dialog->Cancel();
    }
  }
  void ShowBar(bool, int) override {}
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}
  // Not owned. The view has to exist before the dialog that is built on it, so this is filled in
  // afterwards and is null until then.
  disk::TStatusDialog* Dialog = nullptr;
  std::uint64_t CancelAtSector = UINT64_MAX;
};

// Holds one engine whose drive list is both input and result: Search opens an image into it and
// appends what it finds, and the tests read the drives back by index.
class LostDrivesTest : public ::testing::Test {
 protected:
  LostDrivesTest() { view_.Dialog = &progress_; }

  // Opens the image (its own drives, if any, first) and searches the whole of it.
  void Search(const fs::path& image, std::uint64_t first = 0) {
    // Opening comes first because it fills the device list and the drive list that the search is
    // given. The end of the range is inclusive, hence SizeInSectors - 1.
    engine_.OpenImageFile(image);
    disk::TDevice& device = engine_.Devices().Items(0);
    FindLostDrives(device, engine_.Drives(), {first, device.SizeInSectors - 1}, progress_);
  }

  // Keeps the order of the drive list, so a comparison with ElementsAre pins the order and the
  // number of the drives as well as their starts.
  std::vector<std::int64_t> BaseSectors() {
    std::vector<std::int64_t> bases;
    for (std::size_t i = 0; i < engine_.Drives().Count(); ++i) {
      bases.push_back(engine_.Drive(i).BaseSector);
    }
    return bases;
  }

  // Every file saved from a top folder of the drive (deleted files only, under Deleted), by its
  // path below the folder in lower case (names that fit 8.3 come back in capitals).
  std::multimap<std::string, std::string> SavedFiles(TFATdrive& drive, TFATDirectory& top) {
    // The folder carries the test's name. For a parameterised test that name contains a slash, as
    // in "EveryVolume.../a_table", so the target is two levels deep and needs create_directories.
    const fs::path target =
        fs::path(::testing::TempDir()) /
        ("lost-drive-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by a run that broke off would otherwise be counted as saved by this one.
    fs::remove_all(target);
    fs::create_directories(target);
    // Recognised by address: only the drive's Deleted folder itself switches to deleted files and
    // consecutive clusters. For other folders the drive's own chain mode is used.
    const bool deleted = &top == drive.Deleted();
    SaveOperation save(drive,
                       {target, deleted ? kConsecutiveClusters : drive.ChainMode(), deleted, false},
                       progress_, test::TargetWithRoom());
    // An EXPECT, since a fatal assertion cannot be used in a function that returns a value; the
    // files are still compared after a failure here.
    EXPECT_TRUE(save.SaveSelected({&top}).Complete());
    // The contents are read into memory before the folder is removed. If nothing was saved under
    // this name, the directory iterator throws.
    auto files = FilesBelow(target / top.Name);
    fs::remove_all(target);
    return files;
  }

  // Every file below folder whose path (from folder's parent) is not in left out, by its path
  // below folder in lower case.
  static std::multimap<std::string, std::string> FilesBelow(
      const fs::path& folder, const std::set<std::string>& leftOut = {}) {
    // A multimap, because names that differ only in case on the host's file system fall on the
    // same key once lowered.
    std::multimap<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // Left out paths start with the folder's own name: below ".files/5" a file is looked up as
      // "5/dir/name" but returned as "dir/name". The lookup happens before lowering, so the case
      // has to match the list.
      const std::string fromParent =
          fs::relative(entry.path(), folder.parent_path()).generic_string();
      if (!entry.is_regular_file() || leftOut.contains(fromParent)) continue;
      std::string path = fs::relative(entry.path(), folder).generic_string();
      // The unsigned char parameter matters: names can hold UTF-8 bytes above 127, and
      // std::tolower is undefined for negative values.
      std::transform(path.begin(), path.end(), path.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      files.emplace(path, test::FileText(entry.path()));
    }
    return files;
  }

  // Drops the paths for comparisons by bytes alone, and keeps duplicates.
  static std::multiset<std::string> Contents(const std::multimap<std::string, std::string>& files) {
    std::multiset<std::string> contents;
    for (const auto& [path, bytes] : files)
      contents.insert(bytes);
    return contents;
  }

  // A file that cannot be opened gives an empty set and no error, so an image without such a list
  // simply has nothing left out.
  static std::set<std::string> Lines(const fs::path& path) {
    std::set<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.insert(line);
    }
    return lines;
  }

  test::TestEngine engine_;
  CancellingView view_;
  test::SteppingClock clock_{1};
  // Declared after view_ and clock_ because it is constructed from both, and members are built in
  // order of declaration.
  disk::TStatusDialog progress_{view_, clock_};
};

TEST_F(LostDrivesTest, VolumesOfAWipedPartitionTableAreFoundAtTheirStarts) {
  const fs::path image = test::kTestImages / "lost-table.img";
  test::ImageGuard guard({image});
  Search(image);
  EXPECT_THAT(BaseSectors(), ElementsAre(2048, 28672, 122880));
  const auto deleted = Lines(image.string() + ".deleted");
  // The expected files are kept by partition number, not by drive index: drive 0 is compared with
  // "1", drive 1 with "5", drive 2 with "7".
  const char* partitions[] = {"1", "5", "7"};
  for (std::size_t i = 0; i < 3; ++i) {
    TFATdrive& drive = engine_.Drive(i);
    // The mask lets other flags be set; what counts is that the drive is lost and that its boot
    // sector was not rebuilt.
    EXPECT_EQ(drive.Flags & (disk::drive_flag::kLost | disk::drive_flag::kRebuiltBoot),
              disk::drive_flag::kLost);
    EXPECT_TRUE(drive.Name.ends_with(" (lost)"));
    // Deleted files are taken out of the expected side, since saving from the root is asked for
    // live files only.
    EXPECT_EQ(SavedFiles(drive, *drive.Root()),
              FilesBelow(image.string() + ".files/" + partitions[i], deleted));
  }
}

TEST_F(LostDrivesTest, VolumesWithoutBootSectorsAreRebuiltWithTheirTypeAndClusterSize) {
  const fs::path image = test::kTestImages / "lost-boot.img";
  test::ImageGuard guard({image});
  Search(image);
  // Fatal, because the loop below indexes three drives.
  ASSERT_EQ(engine_.Drives().Count(), 3u);
  std::ifstream layout(image.string() + ".layout");
  for (std::size_t i = 0; i < 3; ++i) {
    std::int64_t start = 0;
    unsigned bits = 0;
    std::uint32_t sectorsPerCluster = 0;
    // Each pass takes the next three numbers from the stream, so the layout has to list the
    // volumes in the order in which the search finds them.
    layout >> start >> bits >> sectorsPerCluster;
    TFATdrive& drive = engine_.Drive(i);
    SCOPED_TRACE(drive.Name);
    EXPECT_EQ(drive.Geometry().FATType, bits == 16 ? FatType::Fat16 : FatType::Fat32);
    EXPECT_EQ(drive.Geometry().SectorsPerCluster, sectorsPerCluster);
    const bool rebuilt = i < 2;  // the third volume still has its backup boot sector
    EXPECT_EQ(drive.Flags & (disk::drive_flag::kLost | disk::drive_flag::kRebuiltBoot),
              rebuilt ? disk::drive_flag::kLost | disk::drive_flag::kRebuiltBoot
                      : disk::drive_flag::kLost);
    EXPECT_EQ(drive.BaseSector, start);
    if (rebuilt) {
      EXPECT_EQ(drive.Name, "DRIVE (without BootSec)");
    } else {
      // FAT32 customarily keeps its backup boot sector in sector 6 of the volume. BootSector names
      // the sector that was read, while BaseSector still names the volume's start.
      EXPECT_EQ(drive.BootSector, start + 6) << "found through the backup";
    }
    EXPECT_EQ(SavedFiles(drive, *drive.Root()),
              FilesBelow(image.string() + ".files/" + std::to_string(i + 1)));
  }
}

TEST_F(LostDrivesTest, ASearchBeginningInsideATableBuildsNoDriveForIt) {
  const fs::path image = test::kTestImages / "lost-boot.img";
  // The full search supplies the geometry to aim with and the starts expected of the partial
  // search.
  Search(image);
  const TFATdrive& whole = engine_.Drive(0);
  // Base, reserved sectors and one table length lead to the second table; 5 more lead inside it.
  // With a base of 2048, 4 reserved sectors and tables of 100, the search would start at 2048 + 4
  // + 100 + 5 = 2157.
  const auto insideSecondTable = static_cast<std::uint64_t>(whole.BaseSector) +
                                 whole.Geometry().ReservedSectors + whole.Geometry().SectorsPerFAT +
                                 5;
  // A second engine, so that the drives found by the full search are not already in the list.
  test::TestEngine fresh;
  fresh.OpenImageFile(image);
  disk::TDevice& device = fresh.Devices().Items(0);
  FindLostDrives(device, fresh.Drives(), {insideSecondTable, device.SizeInSectors - 1}, progress_);
  std::vector<std::int64_t> bases;
  for (std::size_t i = 0; i < fresh.Drives().Count(); ++i) {
    bases.push_back(fresh.Drive(i).BaseSector);
  }
  // Only the volume that was cut into is missing; the two behind it keep the starts found by the
  // full search.
  EXPECT_THAT(bases, ElementsAre(engine_.Drive(1).BaseSector, engine_.Drive(2).BaseSector));
}

TEST_F(LostDrivesTest, ASearchBeginningOnTheLinksOfATableBuildsNoDriveForIt) {
  // A search that starts on a sector of a volume's last table that holds links meets table
  // sectors before it meets a table start: the volume's tables cannot be placed, and no drive is
  // built for it (the start would come out as the sector before sector 0).
  const fs::path image = test::kTestImages / "lost-boot.img";
  Search(image);
  const auto content = test::FileBytes(image);
  std::size_t tried = 0;
  for (std::size_t i = 0; i < engine_.Drives().Count(); ++i) {
    const TFATdrive& rebuilt = engine_.Drive(i);
    // Only volumes placed by their tables matter here; one with a boot sector or a backup is
    // located without them.
    if ((rebuilt.Flags & disk::drive_flag::kRebuiltBoot) == 0) continue;
    // Skips all copies but the last: with two copies one table length is added, with one copy
    // none. The factor is widened to 64 bits before the multiplication.
    const std::uint64_t lastTable =
        static_cast<std::uint64_t>(rebuilt.BaseSector) + rebuilt.Geometry().ReservedSectors +
        std::uint64_t{rebuilt.Geometry().FatCopies - 1} * rebuilt.Geometry().SectorsPerFAT;
    // One past the table's first sector, which is the one that would mark the table's start.
    const std::uint64_t start = lastTable + 1;
    const auto sectorBytes = std::span(content).subspan(start * 512, 512);
    if (std::all_of(sectorBytes.begin(), sectorBytes.end(),
                    [](std::byte b) { return b == std::byte{0}; })) {
      continue;  // no links there: the search would not know it is inside a table
    }
    ++tried;
    test::TestEngine fresh;
    fresh.OpenImageFile(image);
    disk::TDevice& device = fresh.Devices().Items(0);
    FindLostDrives(device, fresh.Drives(), {start, device.SizeInSectors - 1}, progress_);
    for (std::size_t j = 0; j < fresh.Drives().Count(); ++j) {
      // Volumes further on may still be found. The comparison is signed on purpose: as an unsigned
      // number a start of -1 would be huge and pass.
      EXPECT_GT(fresh.Drive(j).BaseSector, static_cast<std::int64_t>(start));
    }
  }
  // Without this the test would pass with nothing checked if every volume had been skipped.
  EXPECT_GE(tried, 1u) << "no rebuilt volume with links past its last table's first sector";
}

TEST_F(LostDrivesTest, CancelKeepsTheDrivesFound) {
  // A clock a second further at every reading: the texts are shown after every read.
  test::SteppingClock clock(1000);
  disk::TStatusDialog progress(view_, clock);
  // The view has to point at the dialog this search is given; otherwise the cancel would go to the
  // fixture's dialog and the search would run to its end.
  view_.Dialog = &progress;
  view_.CancelAtSector = 100000;  // past the first two volumes, before the third
  engine_.OpenImageFile(test::kTestImages / "lost-boot.img");
  disk::TDevice& device = engine_.Devices().Items(0);
  FindLostDrives(device, engine_.Drives(), WholeDeviceRange(device), progress);
  EXPECT_TRUE(progress.Cancelled);
  EXPECT_EQ(engine_.Drives().Count(), 2u);
}

TEST_F(LostDrivesTest, DrivesThatAreThereAlreadyAreNotFoundTwice) {
  Search(test::kSampleDisk);
  // Opening the image already lists its drives; a drive found again would add a fourth entry and
  // fail the match.
  EXPECT_THAT(BaseSectors(), ElementsAre(2048, 36864, 120832));
}

TEST_F(LostDrivesTest, ARangePastTheDeviceEndsAtItsLastSector) {
  // Answered with Ignore, every read past the end would pass for a sector of zeros.
  for (int i = 0; i < 8; ++i)
    engine_.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
  engine_.OpenImageFile(test::kSampleDisk);
  disk::TDevice& device = engine_.Devices().Items(0);
  FindLostDrives(device, engine_.Drives(), {0, device.SizeInSectors + 50000}, progress_);
  // From sector 0 to the last one inclusive there are exactly SizeInSectors sectors, so the
  // maximum shows that the range was cut before the search began.
  EXPECT_EQ(progress_.Max, device.SizeInSectors);
  // The queued answers must stay unused: a prompt would mean that a read went past the end.
  EXPECT_THAT(engine_.Prompts.Asked(), IsEmpty());
  EXPECT_THAT(BaseSectors(), ElementsAre(2048, 36864, 120832));
}

TEST_F(LostDrivesTest, ADiskWithoutFatGivesNoDrives) {
  for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
    test::TestEngine engine;
    std::vector<std::byte> disk(20000 * 512, std::byte{fill});
    // Every seventh byte is replaced so that no sector is uniform: offset 7 gets 91, offset 14
    // gets 182, and offset 21 gets 273 & 0xFF = 17.
    for (std::size_t i = 0; i < disk.size(); i += 7)
      disk[i] = std::byte(i * 13 & 0xFF);
    engine.OpenImage(disk, 512, true);
    disk::TDevice& device = engine.Devices().Items(0);
    FindLostDrives(device, engine.Drives(), {0, 19999}, progress_);
    // The fill is printed as an int because a std::uint8_t would be streamed as a character.
    EXPECT_EQ(engine.Drives().Count(), 0u) << int{fill};
  }
}

// One volume of a fixture disk as its layout file lists it.
struct LayoutVolume {
  std::int64_t Start = 0;
  std::uint64_t Sectors = 0;
  unsigned Bits = 0;
  std::uint32_t SectorsPerCluster = 0;
  std::string Boot;  // what is left of its boot sector: "boot", "backup" or "gone"
};

// Reads whitespace-separated records until one does not parse completely; a cut-off last record is
// dropped and a missing file gives an empty list, which the caller's size check catches.
std::vector<LayoutVolume> ReadLayout(const fs::path& path) {
  std::vector<LayoutVolume> volumes;
  std::ifstream in(path);
  for (LayoutVolume volume; in >> volume.Start >> volume.Sectors >> volume.Bits >>
                            volume.SectorsPerCluster >> volume.Boot;) {
    volumes.push_back(volume);
  }
  return volumes;
}

// Disks of three volumes, a FAT16 primary and two logical FAT32 (a) or the other way round (b),
// whose partition tables are gone, and the boot sectors of none, one or all of the volumes.
class ThreeVolumeDisks : public LostDrivesTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(ThreeVolumeDisks, EveryVolumeIsFoundAtItsStartWithItsSizeAndEveryFileComesBack) {
  const fs::path image = test::kTestImages / ("three-" + std::string(GetParam()) + ".img");
  test::ImageGuard guard({image});
  Search(image);
  const auto layout = ReadLayout(image.string() + ".layout");
  ASSERT_EQ(layout.size(), 3u);
  ASSERT_EQ(engine_.Drives().Count(), layout.size());
  const auto deleted = Lines(image.string() + ".deleted");
  const auto overwritten = Lines(image.string() + ".overwritten");
  const std::uint64_t deviceEnd = engine_.Devices().Items(0).SizeInSectors;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const LayoutVolume& volume = layout[i];
    TFATdrive& drive = engine_.Drive(i);
    SCOPED_TRACE("volume " + std::to_string(i + 1) + ", boot sector " + volume.Boot);
    EXPECT_EQ(drive.BaseSector, volume.Start);
    EXPECT_EQ(drive.Geometry().FATType, volume.Bits == 16 ? FatType::Fat16 : FatType::Fat32);
    EXPECT_EQ(drive.Geometry().SectorsPerCluster, volume.SectorsPerCluster);
    const bool rebuilt = volume.Boot == "gone";
    // Compared whole, without a mask, so no further flag may be set on these drives.
    EXPECT_EQ(drive.Flags, rebuilt ? disk::drive_flag::kLost | disk::drive_flag::kRebuiltBoot
                                   : disk::drive_flag::kLost);
    // A rebuilt drive has no boot sector to point to and reports the volume's start, the same as
    // one whose boot sector is intact.
    EXPECT_EQ(drive.BootSector, volume.Boot == "backup" ? volume.Start + 6 : volume.Start);
    if (rebuilt) {
      // What the tables can address, up to where the next volume (or the disk) begins.
      const std::uint64_t room =
          (i + 1 < layout.size() ? static_cast<std::uint64_t>(layout[i + 1].Start) : deviceEnd) -
          static_cast<std::uint64_t>(volume.Start);
      EXPECT_GE(drive.SectorCount, volume.Sectors);
      EXPECT_LE(drive.SectorCount, room);
      if (i + 1 == layout.size()) {
        // Nothing follows the last volume, so its size is bounded by the device and has to come
        // out exactly.
        EXPECT_EQ(drive.SectorCount, volume.Sectors) << "the disk's end";
      }
    } else {
      EXPECT_EQ(drive.SectorCount, volume.Sectors);
    }

    const std::string number = std::to_string(i + 1);
    const fs::path files = image.string() + ".files/" + number;
    EXPECT_EQ(SavedFiles(drive, *drive.Root()), FilesBelow(files, deleted));
    // Compared by contents only, whatever names the deleted files come back under. The target
    // folder is used a second time, which works because the first call removed it.
    const auto saved = Contents(SavedFiles(drive, *drive.Deleted()));
    std::size_t expected = 0;
    for (const std::string& path : deleted) {
      // The list covers all three volumes, so the prefix picks this one's; the slash keeps "1"
      // from matching a longer number. Files listed as overwritten are not expected back.
      if (!path.starts_with(number + "/") || overwritten.contains(path)) continue;
      ++expected;
      // Containment, not equality: further files under Deleted do not fail the test.
      EXPECT_TRUE(saved.contains(test::FileText(image.string() + ".files/" + path))) << path;
    }
    // Guards against an empty or missing list, with which the loop above would check nothing.
    EXPECT_GE(expected, 5u);
  }
}

// Each value selects an image: "a-middle-backup" opens three-a-middle-backup.img.
INSTANTIATE_TEST_SUITE_P(BootSectorsGone, ThreeVolumeDisks,
                         ::testing::Values("a-table", "a-all", "a-first", "a-middle",
                                           "a-middle-backup", "a-last", "a-last-backup", "b-table",
                                           "b-all", "b-first", "b-first-backup", "b-middle",
                                           "b-last"),
                         [](const auto& test) {
                           std::string name = test.param;
                           // Test names may hold letters, digits and underscores but no hyphens,
                           // so "a-last-backup" becomes "a_last_backup".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(LostDriveTests, BootSectorsAndTableSectorsAreRecognised) {
  // The least that passes: a jump byte, 512 bytes per sector stored little-endian at offset 11 (00
  // 02), and the closing signature 55 AA.
  std::vector<std::byte> boot(512);
  boot[0] = std::byte{0xEB};
  boot[11] = std::byte{0x00};
  boot[12] = std::byte{0x02};
  boot[510] = std::byte{0x55};
  boot[511] = std::byte{0xAA};
  EXPECT_TRUE(TFATAnalyser::IsBootSector(boot));
  // Only the first byte changes, so the refusal is down to it alone.
  boot[0] = std::byte{0xE9};
  EXPECT_FALSE(TFATAnalyser::IsBootSector(boot));

  std::vector<std::byte> table(512);
  // Fills the sector with 128 four-byte links, 100 to 227, each target once. Entry 0 is an
  // ordinary link, so the sector does not count as a table's first.
  for (std::uint32_t i = 0; i < 128; ++i) {
    const std::uint32_t link = 100 + i;
    std::memcpy(table.data() + 4 * i, &link, 4);
  }
  const auto match = TLostAnalyser::IsFATSector(table);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->Type, FatType::Fat32);
  EXPECT_FALSE(match->First);
  // Entries 40 to 45 now all lead to cluster 7, while in a sound table a cluster has at most one
  // predecessor.
  for (std::uint32_t i = 40; i < 46; ++i)
    std::memcpy(table.data() + 4 * i, "\x07\x00\x00\x00", 4);
  // The same bytes may still be taken for a table of another type; only the FAT32 reading is ruled
  // out.
  EXPECT_FALSE(TLostAnalyser::IsFATSector(table).has_value() &&
               TLostAnalyser::IsFATSector(table)->Type == FatType::Fat32)
      << "a link target six times is no table of that type";
}

}  // namespace
}  // namespace vestrand::recovery
