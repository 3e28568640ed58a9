// --find-lost: after a quick format, the lost folders are listed and saved byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kQuick = kTestImages / "quick-fat32.img";
const fs::path kCard = kTestImages / "card-fat32.img";

// Every regular file below folder, by its path below its first folder ("DCIM/100CANON/A.JPG"
// gives "100CANON/A.JPG"), with its contents.
std::map<std::string, std::string> FilesBelowTopFolders(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), folder);
    fs::path below;
    for (auto part = std::next(relative.begin()); part != relative.end(); ++part)
      below /= *part;
    files.emplace(below.string(), FileText(entry.path()));
  }
  return files;
}

TEST(CliLost, ListsTheLostFoldersAfterAScan) {
  ImageGuard guard({kQuick});
  const auto result = RunCli({"ls", "--json", "--find-lost", kQuick, "Lost"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::set<std::string> names;
  for (const auto& item : nlohmann::json::parse(result.Out)) {
    names.insert(item["name"]);
    EXPECT_EQ(item["kind"], "lost");
  }
  EXPECT_TRUE(names.contains("cluster 3")) << result.Out;
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& n) { return n.ends_with("(fragment)"); }));
}

TEST(CliLost, SavesWhatTheScanFoundByteForByte) {
  ImageGuard guard({kQuick});
  const fs::path target = fs::path(::testing::TempDir()) / "cli-lost";
  fs::remove_all(target);
  const auto result = RunCli({"save", "--find-lost", "-o", target, kQuick, "Lost"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::multiset<std::string> saved;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    if (entry.is_regular_file()) saved.insert(FileText(entry.path()));
  }
  std::ifstream lost(kQuick.string() + ".lost");
  for (std::string line; std::getline(lost, line);) {
    EXPECT_TRUE(saved.contains(FileText(kQuick.string() + ".files/" + line))) << line;
  }
  fs::remove_all(target);
}

TEST(CliLost, AfterAQuickFormatEveryFileComesBackUnderItsNameAndNothingElse) {
  // A card whose folders grew into clusters far apart, formatted again: the top folders' names
  // are gone with the root's first cluster, everything below them comes back as it was.
  ImageGuard guard({kCard});
  const fs::path target = fs::path(::testing::TempDir()) / "cli-lost-card";
  fs::remove_all(target);
  const auto result = RunCli({"save", "--find-lost", "-o", target, kCard, "Lost"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto saved = FilesBelowTopFolders(target / "Lost");
  const auto put = FilesBelowTopFolders(kCard.string() + ".files");
  ASSERT_EQ(put.size(), 150u);
  std::uintmax_t bytes = 0;
  for (const auto& [path, contents] : put) {
    const auto found = saved.find(path);
    ASSERT_NE(found, saved.end()) << path;
    EXPECT_EQ(found->second, contents) << path;
    bytes += contents.size();
  }
  EXPECT_EQ(saved.size(), put.size()) << "nothing made up from file data";
  std::uintmax_t written = 0;
  for (const auto& [path, contents] : saved)
    written += contents.size();
  EXPECT_EQ(written, bytes);
  fs::remove_all(target);
}

TEST(CliLost, AfterAFormatWithAnotherClusterSizeTheOldTreeComesBackUnderItsPaths) {
  // 512-byte clusters formatted again with 4 KiB ones: the old folders are found in the old
  // geometry and saved with their full paths, whatever FAT copy the save is told to follow.
  const fs::path image = kReformatImages / "reformat-512-4k.img";
  ImageGuard guard({image});
  for (const char* fat : {"consecutive", "1"}) {
    SCOPED_TRACE(fat);
    const fs::path target = fs::path(::testing::TempDir()) / "cli-lost-reformat";
    fs::remove_all(target);
    const auto result = RunCli({"save", "--find-lost", "--fat", fat, "-o", target, image, "Lost"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const fs::path root = target / "Lost" / "old layout (0.5 KiB clusters)" / "cluster 2 (root)";
    std::ifstream lost(image.string() + ".lost");
    std::size_t expected = 0;
    for (std::string line; std::getline(lost, line); ++expected) {
      EXPECT_EQ(FileText(root / line), FileText(image.string() + ".files/" + line)) << line;
    }
    EXPECT_GE(expected, 60u);
    fs::remove_all(target);
  }
}

TEST(CliLost, ARangeMustBeTwoNumbers) {
  const auto result = RunCli({"ls", "--find-lost=7", kQuick, "Lost"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_THAT(result.Err, HasSubstr("give the clusters as FIRST-LAST"));
}

TEST(CliLost, WithoutLostFilesNoFileIsFoundBySignature) {
  const auto result = RunCli({"ls", "--json", "--find-lost", "--no-lost-files", kQuick, "Lost"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  for (const auto& item : nlohmann::json::parse(result.Out))
    EXPECT_EQ(item["is_dir"], true);
}

}  // namespace
}  // namespace vestrand::test
