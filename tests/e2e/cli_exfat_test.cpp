// drives, ls, cat and save on exFAT volumes made by mkfs.exfat and written through exfat-fuse:
// beside FAT volumes on one disk, whole, and with the boot sector gone; every file that went on
// comes back byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kCard = kExFatImages / "exfat-card.img";
const fs::path kMixed = kExFatImages / "exfat-mixed.img";
const fs::path kMixedGpt = kExFatImages / "exfat-mixed-gpt.img";
// The exFAT volume of the mixed disks is their second drive; it is a copy of exfat-card's.
const std::string kExFatDrive = "2";

// Reads a list of paths, one per line, and drops blank lines. A file that cannot be opened gives
// an empty set rather than an error, so the fixture can still be constructed when the images are
// unavailable and SetUp is about to skip.
std::set<std::string> Lines(const fs::path& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

// What went onto exfat-card's volume.
struct CardTruth {
  fs::path Files = kCard.string() + ".files";
  std::set<std::string> Deleted = Lines(kCard.string() + ".deleted");
  std::set<std::string> Overwritten = Lines(kCard.string() + ".overwritten");

  // The files still on the volume (present) or deleted and not overwritten since.
  [[nodiscard]] std::set<std::string> Paths(bool deleted) const {
    // Walks the folder of original files, which holds the deleted ones too, and builds paths
    // relative to it with no leading slash. The two lists must spell their paths the same way to
    // match.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(Files)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = fs::relative(entry.path(), Files).string();
      // Checked before the deleted list, so an overwritten file appears in neither answer; its old
      // content can no longer be expected back.
      if (Overwritten.contains(path)) continue;
      // Keeps the path when its state is the one asked for. A path in the deleted list gives true,
      // so it is kept for Paths(true) and left out for Paths(false).
      if (Deleted.contains(path) == deleted) paths.insert(path);
    }
    return paths;
  }
};

class CliExFat : public ::testing::Test {
 protected:
  void SetUp() override {
    // A marker file stands for images that could not be provided, and its text becomes the skip
    // message. GTEST_SKIP returns from SetUp, so neither the guard nor the target folder is set
    // and the test body does not run.
    if (fs::exists(kExFatImages / "unavailable")) {
      GTEST_SKIP() << FileText(kExFatImages / "unavailable");
    }
    guard_.emplace(std::vector<fs::path>{kCard, kMixed, kMixedGpt,
                                         kExFatImages / "exfat-backup.img",
                                         kExFatImages / "exfat-mbr.img"});
    // The test's name is part of the folder, so tests of this class do not share output. The
    // folder is removed but not created here: one test checks that a refused save leaves no folder
    // behind.
    target_ = fs::path(::testing::TempDir()) /
              ("cli-exfat-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(target_);
  }
  void TearDown() override {
    // gtest calls TearDown after a skipped SetUp too, and then target_ is still empty.
    if (!target_.empty()) fs::remove_all(target_);
  }

  // Optional because the guard may only be built once SetUp knows that the images are there.
  std::optional<ImageGuard> guard_;
  CardTruth truth_;
  fs::path target_;
};

TEST_F(CliExFat, DrivesNameTheFileSystemOfEveryVolume) {
  // FatBits is the expected fat_type, which is 0 for exFAT volumes.
  struct Expected {
    std::string FileSystem;
    std::int64_t Base;
    int FatBits;
  };
  struct Case {
    fs::path Image;
    std::vector<Expected> Drives;
  };
  // On the mixed disks the volumes lie back to back where it matters: the exFAT one starts at
  // 71680 and has 131072 sectors, so the FAT16 one follows at 202752. An image that is one volume
  // without a partition table has base sector 0.
  const std::vector<Case> cases = {
      {kMixed, {{"FAT32", 2048, 32}, {"exFAT", 71680, 0}, {"FAT16", 202752, 16}}},
      {kMixedGpt, {{"FAT32", 2048, 32}, {"exFAT", 71680, 0}, {"FAT16", 202752, 16}}},
      {kCard, {{"exFAT", 0, 0}}},
      // The boot sector zeroed: the backup boot region still tells the volume.
      {kExFatImages / "exfat-backup.img", {{"exFAT", 0, 0}}},
      // Three type-7 partitions, the middle one without its boot sector.
      {kExFatImages / "exfat-mbr.img",
       {{"exFAT", 2048, 0}, {"exFAT", 63488, 0}, {"exFAT", 124928, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image.filename().string());
    const auto result = RunCli({"drives", "--json", c.Image});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const auto drives = nlohmann::json::parse(result.Out);
    // The loop below indexes the expected list by the position of each drive, so the counts have
    // to agree first.
    ASSERT_EQ(drives.size(), c.Drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
      EXPECT_EQ(drives[i]["file_system"], c.Drives[i].FileSystem);
      EXPECT_EQ(drives[i]["base_sector"], c.Drives[i].Base);
      EXPECT_EQ(drives[i]["fat_type"], c.Drives[i].FatBits);
      EXPECT_GT(drives[i]["cluster_count"], 0);
    }
  }
  const auto drives = nlohmann::json::parse(RunCli({"drives", "--json", kMixed}).Out);
  EXPECT_EQ(drives[1]["name"], "CARD") << "the volume label of the exFAT volume";
  EXPECT_EQ(drives[1]["sector_count"], 131072);

  const auto table = RunCli({"drives", kMixed});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  EXPECT_THAT(table.Out, HasSubstr("exFAT"));
  EXPECT_THAT(table.Out, HasSubstr("FAT32"));
}

TEST_F(CliExFat, LsListsEveryFileWithItsWholeNameAndLength) {
  for (const bool deleted : {false, true}) {
    const std::string top = deleted ? "Deleted" : "Root";
    SCOPED_TRACE(top);
    const auto result = RunCli({"ls", "--json", "-r", "--drive", kExFatDrive, kMixed, top});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    std::set<std::string> listed;
    for (const auto& item : nlohmann::json::parse(result.Out)) {
      // Folders are listed as well, but the truth holds files alone.
      if (item["is_dir"]) continue;
      // Cuts off the top folder and its slash to get the form used by the truth:
      // Root/Sizes/4097.dat loses five characters and becomes Sizes/4097.dat.
      const std::string path = item["path"].get<std::string>().substr(top.size() + 1);
      listed.insert(path);
      // Deleted may list entries that have no original to compare with, so the size is checked
      // just where one exists.
      if (fs::exists(truth_.Files / path)) {
        EXPECT_EQ(item["size"], fs::file_size(truth_.Files / path)) << path;
      }
      EXPECT_EQ(item["kind"], deleted ? "deleted" : "present") << path;
    }
    // For Deleted this is the whole demand: every recoverable file must be listed, while further
    // entries, such as overwritten files, are allowed. Root is held to an exact match below.
    for (const std::string& path : truth_.Paths(deleted)) {
      EXPECT_TRUE(listed.contains(path)) << path << " is not listed";
    }
    if (!deleted) {
      EXPECT_EQ(listed, truth_.Paths(false)) << "Root lists exactly the files on the volume";
    }
  }
  const auto table = RunCli({"ls", "--drive", kExFatDrive, kMixed, "Root/Sizes"});
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  EXPECT_THAT(table.Out, HasSubstr("4097.dat"));
}

TEST_F(CliExFat, CatGivesLiveAndDeletedFilesByteForByte) {
  struct Case {
    std::string Path;  // from the top folder
    std::string Truth;
  };
  // One exFAT name entry holds 15 characters, so this name has to be put together from many
  // entries.
  const std::string longName =
      "A long name A long name A long name A long name A long name A long name A long name A "
      "long name A long name A long name A long name A long name ends here.txt";
  const std::vector<Case> cases = {
      {"Root/Sizes/empty.dat", "Sizes/empty.dat"},
      {"Root/Sizes/4097.dat", "Sizes/4097.dat"},
      {"Root/Größe.txt", "Größe.txt"},
      {"Root/中文文件夹/文件.txt", "中文文件夹/文件.txt"},
      {"Root/" + longName, longName},
      {"Root/level1/level2/level3/deep.txt", "level1/level2/level3/deep.txt"},
      {"Root/Growing/entry number 60.txt", "Growing/entry number 60.txt"},
      {"Deleted/Archive/contiguous.bin", "Archive/contiguous.bin"},
      {"Deleted/Old Stuff/inner/Ärger.txt", "Old Stuff/inner/Ärger.txt"},
      // Fragmented and deleted: read around the clusters that others use.
      {"Deleted/Fragments/fragmented.bin", "Fragments/fragmented.bin"},
  };
  // Both images hold the same volume, so one set of originals serves for both. Only the drive
  // number differs, since exfat-card has a single volume.
  for (const fs::path& image : {kMixed, kCard}) {
    const std::string drive = image == kMixed ? kExFatDrive : "1";
    for (const Case& c : cases) {
      SCOPED_TRACE(image.filename().string() + ": " + c.Path);
      const auto result = RunCli({"cat", "--drive", drive, image, c.Path});
      ASSERT_EQ(result.ExitCode, 0) << result.Err;
      // Compared inside EXPECT_TRUE so that a failure prints the short message and not the full
      // bytes of both files.
      EXPECT_TRUE(result.Out == FileText(truth_.Files / c.Truth)) << "the bytes differ";
    }
  }
  // Consecutive clusters from the first one run into the file that lay behind the hole.
  const auto consecutive =
      RunCli({"cat", "--fat", "consecutive", kCard, "Deleted/Fragments/fragmented.bin"});
  ASSERT_EQ(consecutive.ExitCode, 0) << consecutive.Err;
  // The length is still right in this mode although the content is wrong, so a size check alone
  // would not tell the two modes apart.
  EXPECT_EQ(consecutive.Out.size(), fs::file_size(truth_.Files / "Fragments/fragmented.bin"));
  EXPECT_FALSE(consecutive.Out == FileText(truth_.Files / "Fragments/fragmented.bin"));

  const auto badMode = RunCli({"cat", "--fat", "3", kCard, "Root/README.TXT"});
  EXPECT_EQ(badMode.ExitCode, 2);
  EXPECT_THAT(badMode.Err, HasSubstr("--fat 3"));
  // A folder can be found by its path but has no bytes to print, so it is refused as bad input.
  const auto folder = RunCli({"cat", kCard, "Root/Sizes"});
  EXPECT_EQ(folder.ExitCode, 2);
  EXPECT_THAT(folder.Err, HasSubstr("is not a file"));
}

TEST_F(CliExFat, SaveBringsBackLiveAndDeletedFilesByteForByte) {
  const auto result =
      RunCli({"save", "-o", target_, "--drive", kExFatDrive, kMixed, "Root", "Deleted"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  for (const bool deleted : {false, true}) {
    const fs::path saved = target_ / (deleted ? "Deleted" : "Root");
    for (const std::string& path : truth_.Paths(deleted)) {
      SCOPED_TRACE(path);
      // Stops at a missing file, so that it is reported as not saved and not as a difference in
      // hashes.
      ASSERT_TRUE(fs::exists(saved / path)) << "not saved";
      EXPECT_EQ(Sha256OfFile(saved / path), Sha256OfFile(truth_.Files / path));
    }
  }
  // README.TXT is still on the volume, so it belongs under Root alone.
  EXPECT_FALSE(fs::exists(target_ / "Deleted/README.TXT")) << "present files stay behind";
  // Nothing else is saved: a deleted file whose clusters a later file took comes too (its entry
  // is still there, rated poor), with whatever its clusters hold now.
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(target_)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), target_);
    // Removes the first part of the path, the top folder: Deleted/Archive/contiguous.bin becomes
    // Archive/contiguous.bin, the form that Paths returns.
    const std::string path = fs::relative(relative, *relative.begin()).string();
    const bool deleted = *relative.begin() == "Deleted";
    // An overwritten file is accepted under Deleted only, and its content is not compared.
    EXPECT_TRUE(truth_.Paths(deleted).contains(path) ||
                (deleted && truth_.Overwritten.contains(path)))
        << relative << " never went on the volume";
  }
  // The summary goes to the error output, and its number must equal the files counted on disk, so
  // a file that was counted but not written would show up.
  EXPECT_THAT(result.Err, HasSubstr("Saved " + std::to_string(files) + " files"));
}

TEST_F(CliExFat, SaveTakesTheReadingModeGivenAndKeepsTheModificationTime) {
  // When a single file is named, save puts it straight into the output folder without its parent
  // folders, which is why the checks below use filename().
  const fs::path file = "Fragments/fragmented.bin";
  const auto consecutive = RunCli(
      {"save", "-o", target_ / "consecutive", "--fat", "0", kCard, "Deleted/" + file.string()});
  ASSERT_EQ(consecutive.ExitCode, 0) << consecutive.Err;
  // Mode 0 must give wrong bytes for this fragmented file. If they matched, the option would not
  // have reached the reading code, as the default mode below recovers the file.
  EXPECT_NE(Sha256OfFile(target_ / "consecutive" / file.filename()),
            Sha256OfFile(truth_.Files / file));
  const auto skipping =
      RunCli({"save", "-o", target_ / "default", kCard, "Deleted/" + file.string()});
  ASSERT_EQ(skipping.ExitCode, 0) << skipping.Err;
  EXPECT_EQ(Sha256OfFile(target_ / "default" / file.filename()), Sha256OfFile(truth_.Files / file));
  // The original's time is the reference and the comparison is exact, so the time must survive
  // without rounding.
  EXPECT_EQ(fs::last_write_time(target_ / "default" / file.filename()),
            fs::last_write_time(truth_.Files / file));

  // An unknown mode is refused before anything is written, so not even the output folder may
  // appear.
  EXPECT_EQ(RunCli({"save", "-o", target_ / "bad", "--fat", "7", kCard, "Root"}).ExitCode, 2);
  EXPECT_FALSE(fs::exists(target_ / "bad"));
}

// Paths are matched as the volume matches names: by its up-case table, which knows the cases of
// Armenian and full-width letters (the a-z rule of FAT names does not).
TEST_F(CliExFat, PathsMatchNamesByTheVolumesUpCaseTable) {
  const std::string truth = FileText(truth_.Files / fs::u8path("նամակ ｆｏｔｏ.txt"));
  // An empty original would make the comparisons below meaningless, as a cat that printed nothing
  // would match it.
  ASSERT_FALSE(truth.empty());
  struct Case {
    const char* Path;
    bool Found;
  };
  // The third case changes the top folder too, so Root itself is matched without regard to case.
  // The last one replaces the final letter of the first word and must not match.
  const Case cases[] = {
      {"Root/նամակ ｆｏｔｏ.txt", true},
      {"Root/ՆԱՄԱԿ ＦＯＴＯ.TXT", true},
      {"root/Նամակ Ｆｏｔｏ.Txt", true},
      {"Root/ՆԱՄԱԳ ＦＯＴＯ.TXT", false},  // another letter, not another case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto cat = RunCli({"cat", kCard, c.Path});
    if (c.Found) {
      EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
      EXPECT_EQ(cat.Out, truth);
    } else {
      EXPECT_NE(cat.ExitCode, 0);
      EXPECT_THAT(cat.Err, HasSubstr("no item"));
    }
  }
}

// The mixed disk with its partition table wiped: the search finds the FAT32 volume, the exFAT
// volume (by its main boot region, or by the backup one when its first sector is gone too) and the
// FAT16 volume behind it, and nothing inside the exFAT volume; the files come back byte for byte.
TEST_F(CliExFat, FindDrivesFindsTheExFatVolumeOfAWipedTable) {
  struct Case {
    const char* What;
    std::vector<std::uint64_t> Zeroed;  // sectors of the copy filled with zeros
  };
  const Case cases[] = {
      {"table wiped", {0}},
      {"table and the exFAT boot sector wiped", {0, 71680}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The position of the case in the array, 0 or 1, names its folder. This needs c to be a
    // reference into the array; for a copy the subtraction would be meaningless.
    const fs::path folder = target_ / std::to_string(&c - cases);
    fs::create_directories(folder);
    const fs::path image = folder / "wiped.img";
    fs::copy_file(kMixed, image, fs::copy_options::overwrite_existing);
    {
      // Opening with both in and out keeps the content; out alone would truncate the image. The
      // block closes the stream, so the zeros are written out before the command reads the file.
      std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
      const std::string zeros(512, '\0');
      for (const std::uint64_t sector : c.Zeroed) {
        // Sector numbers become byte offsets: 71680 * 512 = 36,700,160, the start of the exFAT
        // volume.
        out.seekp(static_cast<std::streamoff>(sector * 512));
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
      }
    }
    ImageGuard wipedGuard({image});
    // Shows that the plain listing finds nothing, not even in the case where all boot sectors are
    // intact, so the drives below are the work of the search.
    const auto before = RunCli({"drives", "--json", image});
    ASSERT_EQ(before.ExitCode, 0) << before.Err;
    EXPECT_TRUE(nlohmann::json::parse(before.Out).empty()) << "the table is gone";

    const auto found = RunCli({"drives", "--json", "--find-drives", image});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    const auto drives = nlohmann::json::parse(found.Out);
    ASSERT_EQ(drives.size(), 3u) << found.Out;
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"FAT32", 2048}, {"exFAT", 71680}, {"FAT16", 202752}};
    for (std::size_t i = 0; i < drives.size(); ++i) {
      EXPECT_EQ(drives[i]["file_system"], expected[i].first);
      EXPECT_EQ(drives[i]["base_sector"], expected[i].second);
      EXPECT_EQ(drives[i]["lost"], true);
    }
    // Holds in both cases, so the backup region has to give the same length as the main one.
    EXPECT_EQ(drives[1]["sector_count"], 131072) << "the length its boot region gives";

    const fs::path saved = folder / "saved";
    // The search is repeated because each command builds its own drive list, and drive 2 exists
    // only in the list with the found volumes.
    const auto save = RunCli(
        {"save", "-o", saved, "--find-drives", "--drive", kExFatDrive, image, "Root", "Deleted"});
    ASSERT_EQ(save.ExitCode, 0) << save.Err;
    for (const bool deleted : {false, true}) {
      for (const std::string& path : truth_.Paths(deleted)) {
        SCOPED_TRACE(path);
        const fs::path file = saved / (deleted ? "Deleted" : "Root") / path;
        ASSERT_TRUE(fs::exists(file)) << "not saved";
        EXPECT_EQ(Sha256OfFile(file), Sha256OfFile(truth_.Files / path));
      }
    }
    // Each pair is a drive number and the original's path below the .files folder, whose subfolder
    // has the same number. Only the file name is used on the volume, so 1/ERSTE.TXT is read as
    // Root/ERSTE.TXT. This shows that the FAT volumes on either side of the exFAT one are readable
    // too.
    for (const auto& [drive, file] :
         {std::pair<std::string, std::string>{"1", "1/ERSTE.TXT"}, {"3", "3/DRITTE.TXT"}}) {
      const auto cat = RunCli({"cat", "--find-drives", "--drive", drive, image,
                               "Root/" + fs::path(file).filename().string()});
      EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
      EXPECT_EQ(cat.Out, FileText(kMixed.string() + ".files/" + file));
    }
  }
}

}  // namespace
}  // namespace vestrand::test
