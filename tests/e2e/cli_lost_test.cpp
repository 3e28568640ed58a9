// --find-lost: after a quick format, the lost folders are listed and saved byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST(CliLost, ARangeMustBeTwoNumbers) {
  const auto result = RunCli({"ls", "--find-lost=7", kQuick, "Lost"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_THAT(result.Err, HasSubstr("give the clusters as FIRST-LAST"));
}

TEST(CliLost, WithoutLostFilesNoFileIsFoundBySignature) {
  const auto result = RunCli({"ls", "--json", "--find-lost", "--no-lost-files", kQuick, "Lost"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  for (const auto& item : nlohmann::json::parse(result.Out)) EXPECT_EQ(item["is_dir"], true);
}

}  // namespace
}  // namespace vestrand::test
