// drives, ls and cat on images made with the real FAT tools: what was put on them comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CliBrowse : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the guard spans exactly one test body. Tests
  // on images outside these three declare a guard of their own.
  ImageGuard guard_{{kSampleFloppy, kSampleFat16, kSampleDisk}};
};

TEST_F(CliBrowse, DrivesListsEveryVolumeOfEveryImage) {
  // The order of the arguments matters: drives are numbered on across the images, so the disk's
  // three volumes are 1 to 3 and the floppy is 4.
  const auto result = RunCli({"drives", "--json", kSampleDisk, kSampleFloppy});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto drives = nlohmann::json::parse(result.Out);
  // Has to be fatal, because the loop below uses the number of drives to index the four expected
  // rows.
  ASSERT_EQ(drives.size(), 4u);
  struct Expected {
    const char* Name;
    std::int64_t Base;
    int Type;
  };
  // Names are compared with their padding: a FAT volume label is 11 characters, filled up with
  // spaces. The floppy has no partition table, so its volume starts at sector 0.
  const Expected expected[] = {{"PRIMARY    ", 2048, 16},
                               {"LOGICAL1   ", 36864, 32},
                               {"LOGICAL2   ", 120832, 32},
                               {"SAMPLE12   ", 0, 12}};
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i]["index"], i + 1);
    EXPECT_EQ(drives[i]["name"], expected[i].Name);
    EXPECT_EQ(drives[i]["base_sector"], expected[i].Base);
    EXPECT_EQ(drives[i]["fat_type"], expected[i].Type);
    EXPECT_EQ(drives[i]["fat_copies"], 2);
  }
  // The counts fit the usual 1.44 MB floppy layout: 2880 sectors less 1 boot sector, two FATs of 9
  // and 14 of root directory leave 2847 clusters of one sector.
  EXPECT_EQ(drives[3]["cluster_count"], 2847);
  EXPECT_EQ(drives[3]["sector_count"], 2880);
}

TEST_F(CliBrowse, LsShowsFoldersWithTheirItemsAsJson) {
  const auto result = RunCli({"ls", "--json", "--recursive", kSampleFloppy, "Deleted"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto items = nlohmann::json::parse(result.Out);
  std::vector<std::string> paths;
  for (const auto& item : items)
    paths.push_back(item["path"]);
  // Deleting a file on FAT overwrites the first character of its short name, shown here as an
  // underscore: TRASH becomes _RASH. An item whose long name survives, such as old-draft.txt,
  // keeps it whole. DOCS itself still exists under Root and is listed here as the folder of a
  // deleted file. The matcher leaves the order open.
  EXPECT_THAT(paths, ::testing::UnorderedElementsAre(
                         "Deleted/DOCS", "Deleted/DOCS/Sub folder", "Deleted/DOCS/old-draft.txt",
                         "Deleted/_RASH", "Deleted/_RASH/_ne.txt", "Deleted/_RASH/_wo.bin"));
  for (const auto& item : items) {
    // The path list above already fails if this item is missing, so the loop cannot skip its
    // checks unnoticed.
    if (item["path"] != "Deleted/DOCS/old-draft.txt") continue;
    EXPECT_EQ(item["kind"], "deleted");
    EXPECT_EQ(item["condition"], "good");
    EXPECT_EQ(item["is_dir"], false);
    EXPECT_EQ(item["size"], 31);
    EXPECT_EQ(item["modified"], "2003-03-05T14:00:00");
    EXPECT_EQ(item["check"], "not checked");
    EXPECT_EQ(item["reason"], "first cluster free");
  }
}

// Deleted files come with what their content check said and the reason for their condition;
// present ones with neither.
TEST_F(CliBrowse, LsJsonTellsTheCheckAndTheReason) {
  const fs::path image = kTestImages / "fragmented-deletes.img";
  ImageGuard guard({image});
  const auto result = RunCli({"ls", "--json", image, "Deleted/Cards"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::map<std::string, nlohmann::json> rows;
  for (const auto& item : nlohmann::json::parse(result.Out))
    rows[item["name"]] = item;
  // Fatal, because operator[] on the map would add an empty entry for a missing name and the
  // checks below would then fail with a misleading message.
  ASSERT_TRUE(rows.contains("_ig.zip") && rows.contains("_harlie.zip"));
  EXPECT_EQ(rows["_ig.zip"]["check"], "verified");
  // MatchesRegex has to match the whole text, so this also proves that the check result comes
  // last. The cluster numbers are left open, but the file that holds them is named.
  EXPECT_THAT(rows["_ig.zip"]["reason"].get<std::string>(),
              ::testing::MatchesRegex("first cluster free, clusters [0-9]+\u2013[0-9]+ in use by "
                                      "Deleted/Cards/_harlie.zip, .*, verified"));
  EXPECT_EQ(rows["_harlie.zip"]["check"], "verified");
  EXPECT_EQ(rows["_harlie.zip"]["reason"], "first cluster free, verified");
  const auto root = RunCli({"ls", "--json", image, "Root/Cards"});
  ASSERT_EQ(root.ExitCode, 0) << root.Err;
  for (const auto& item : nlohmann::json::parse(root.Out)) {
    // Present files carry JSON null, which differs from the text "not checked" that a deleted file
    // can have.
    EXPECT_TRUE(item["check"].is_null()) << "present files are not checked";
    EXPECT_TRUE(item["reason"].is_null());
  }
  // delta.zip's first cluster holds the middle of big.zip now.
  ASSERT_TRUE(rows.contains("_elta.zip"));
  // Only the wording is fixed, not the byte position at which the content breaks.
  EXPECT_THAT(rows["_elta.zip"]["check"].get<std::string>(), HasSubstr("broken at byte"));
  EXPECT_THAT(rows["_elta.zip"]["reason"].get<std::string>(),
              HasSubstr("in use by Deleted/Cards/_ig.zip"));
}

TEST_F(CliBrowse, LsPrintsATableOfTheRootByDefault) {
  // No folder and no option are given, so this covers the defaults. The table writes the date with
  // the day first, unlike the ISO form of the JSON output, and names outside ASCII must come
  // through as UTF-8.
  const auto result = RunCli({"ls", kSampleFloppy});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_THAT(result.Out, HasSubstr("Brief an Müller.txt"));
  EXPECT_THAT(result.Out, HasSubstr("中文文件.txt"));
  EXPECT_THAT(result.Out, HasSubstr("05.03.2003 14:00"));
  // The deleted folder must not show up among the items of the root.
  EXPECT_THAT(result.Out, ::testing::Not(HasSubstr("TRASH")));
}

// Compares the output with the files the images were filled from, which lie in a folder named
// after the image with ".files" added. The whole output is compared, so even an added newline
// would fail.
TEST_F(CliBrowse, CatGivesPresentAndDeletedFilesByteForByte) {
  struct Case {
    std::vector<std::string> Arguments;
    fs::path Source;
  };
  const fs::path floppyFiles = kSampleFloppy.string() + ".files";
  const fs::path diskFiles = kSampleDisk.string() + ".files";
  // The paths differ from the listing in case: _RASH/_WO.BIN has to find the item that ls shows as
  // _wo.bin. Drives 2 and 3 are the disk's LOGICAL1 and LOGICAL2, with their sources in folders 5
  // and 6.
  const Case cases[] = {
      {{"cat", kSampleFloppy, "Root/DOCS/REPORT.DOC"}, floppyFiles / "DOCS/report.doc"},
      {{"cat", kSampleFloppy, "Root/写真メモ.txt"}, floppyFiles / "写真メモ.txt"},
      {{"cat", kSampleFloppy, "Deleted/_RASH/_WO.BIN"}, floppyFiles / "TRASH/two.bin"},
      {{"cat", "--drive", "2", kSampleDisk, "Root/ARCHIVE.ZIP"}, diskFiles / "5/archive.zip"},
      {{"cat", "--drive", "3", kSampleDisk, "Deleted/PHOTOS/_MG_0001.JPG"},
       diskFiles / "6/photos/IMG_0001.JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    const auto result = RunCli(c.Arguments);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, FileText(c.Source));
  }
}

TEST_F(CliBrowse, BadInputGetsOneLineAndANonZeroStatus) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  // Covers both directions of a wrong item type, cat on a folder and ls on a file, and numbers
  // beyond the range: the disk has 3 drives and the floppy 2 FAT copies.
  const Case cases[] = {
      {{"ls", kSampleFloppy, "Root/NOPE"}, "no item 'Root/NOPE'"},
      {{"ls", kSampleFloppy, "Elsewhere"}, "does not start with Root, Deleted, Lost or Searched"},
      {{"ls", "--drive", "9", kSampleDisk}, "there is no drive 9 (drives 1 to 3)"},
      {{"cat", kSampleFloppy, "Root/DOCS"}, "'Root/DOCS' is not a file"},
      {{"cat", "--fat", "3", kSampleFloppy, "Root/README.TXT"}, "the drive has 2 FAT copies"},
      {{"ls", kSampleFloppy, "Root/README.TXT"}, "is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const auto result = RunCli(c.Arguments);
    EXPECT_NE(result.ExitCode, 0);
    // Standard output must stay empty, so that a caller who redirects it to a file does not take
    // an error message for content.
    EXPECT_TRUE(result.Out.empty());
    EXPECT_THAT(result.Err, HasSubstr(c.Message));
    // Exactly one line break means one line of message, with no usage text or second report after
    // it.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  }
}

// A plain TEST, since it makes its own image and needs none of the samples the fixture guards.
TEST(CliBrowseDamaged, AVolumeWithoutAUsableBootSectorIsRefused) {
  const fs::path image = fs::path(::testing::TempDir()) / "zeros.img";
  {
    // The stream lives in a block of its own, so the file is flushed and closed before the guard
    // and the program open it.
    std::ofstream out(image, std::ios::binary);
    // 512 * 2880 is 1,474,560 bytes, the size of a 1.44 MB floppy: the size is plausible, and only
    // the contents give the program a reason to refuse it.
    const std::string zeros(512 * 2880, '\0');
    out << zeros;
  }
  ImageGuard guard({image});
  const auto result = RunCli({"ls", image});
  EXPECT_NE(result.ExitCode, 0);
  EXPECT_THAT(result.Err, HasSubstr("no FAT drive found"));
}

}  // namespace
}  // namespace vestrand::test
