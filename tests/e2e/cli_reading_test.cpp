// Reading right and saying so: live files of a stick whose first file was deleted, chains that
// end before their file's size, read errors answered Abort, Retry or Ignore, names as they were
// written, and saves that are run again into the same folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kUsedStick = kTestImages / "used-fat32.img";

// The lines of a list file beside an image (IMAGE.deleted, IMAGE.overwritten).
std::set<std::string> Lines(const fs::path& file) {
  std::set<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    lines.insert(line);
  return lines;
}

class CliReading : public ::testing::Test {
 protected:
  CliReading() {
    work_ = fs::path(::testing::TempDir()) /
            ("cli-reading-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  ~CliReading() override { fs::remove_all(work_); }

  // A copy of image cut after its first bytes: every read beyond them fails.
  fs::path CutShort(const fs::path& image, std::uintmax_t bytes) const {
    const fs::path copy = work_ / ("short-" + image.filename().string());
    fs::copy_file(image, copy);
    fs::resize_file(copy, bytes);
    return copy;
  }

  ImageGuard guard_{{kUsedStick, kSampleFloppy}};
  fs::path work_;
};

TEST_F(CliReading, LiveFilesFollowTheirChainsAfterTheFirstFileWasDeleted) {
  // The first table entries are free (the first file was deleted); every other file keeps its
  // chain, and the folder of 200 files spans clusters far apart.
  const auto listed = RunCli({"ls", "--json", kUsedStick, "Root/Docs"});
  ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
  EXPECT_EQ(nlohmann::json::parse(listed.Out).size(), 200u);

  const fs::path target = work_ / "saved";
  const auto saved = RunCli({"save", "-o", target, kUsedStick, "Root"});
  ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
  const fs::path files = kUsedStick.string() + ".files";
  const auto deleted = Lines(kUsedStick.string() + ".deleted");
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(files)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = fs::relative(entry.path(), files).string();
    if (deleted.contains(path)) continue;
    EXPECT_EQ(FileText(target / "Root" / path), FileText(entry.path())) << path;
    ++compared;
  }
  EXPECT_EQ(compared, 204u);  // 200 in Docs, three in Frag and readme.txt
  std::size_t savedFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    if (entry.is_regular_file()) ++savedFiles;
  }
  EXPECT_EQ(savedFiles, compared) << "nothing made up from other data";

  const auto fragmented = RunCli({"cat", kUsedStick, "Root/Frag/fragmented.bin"});
  EXPECT_EQ(fragmented.ExitCode, 0) << fragmented.Err;
  EXPECT_EQ(fragmented.Out, FileText(files / "Frag/fragmented.bin"));
}

TEST_F(CliReading, ShortNamesKeepTheirCaseAndPathsIgnoreIt) {
  const auto listed = RunCli({"ls", kUsedStick, "root/DOCS"});
  ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
  EXPECT_THAT(listed.Out, HasSubstr("note001.txt"));
  EXPECT_THAT(listed.Out, Not(HasSubstr("NOTE001.TXT")));
  EXPECT_THAT(listed.Out, HasSubstr("Bericht Nummer 003 über Öl.txt"));

  const auto read = RunCli({"cat", kUsedStick, "ROOT/docs/NOTE002.TXT"});
  EXPECT_EQ(read.ExitCode, 0) << read.Err;
  EXPECT_EQ(read.Out, FileText(kUsedStick.string() + ".files/Docs/note002.txt"));
}

TEST_F(CliReading, AChainThatEndsBeforeTheSizeGivesWhatThereIsAndSaysWhatIsMissing) {
  // Followed in FAT copy 1, a deleted file's chain ends at its first cluster's free entry.
  const auto read = RunCli({"cat", "--fat", "1", kSampleFloppy, "Deleted/_RASH/_WO.BIN"});
  EXPECT_EQ(read.ExitCode, 1);
  const std::string whole = FileText(kSampleFloppy.string() + ".files/TRASH/two.bin");
  ASSERT_GT(whole.size(), 512u);
  EXPECT_EQ(read.Out, whole.substr(0, 512)) << "one cluster, never repeated";
  EXPECT_THAT(read.Err, HasSubstr("a free entry"));
  EXPECT_THAT(read.Err, HasSubstr(std::to_string(whole.size() - 512) + " of its " +
                                  std::to_string(whole.size()) + " bytes are missing"));

  const auto saved =
      RunCli({"save", "--fat", "1", "-o", work_ / "saved", kSampleFloppy, "Deleted/_RASH/_WO.BIN"});
  EXPECT_EQ(saved.ExitCode, 1);
  EXPECT_THAT(saved.Err, HasSubstr("1 file is short"));
  EXPECT_EQ(FileText(work_ / "saved/_wo.bin"), whole.substr(0, 512));
}

TEST_F(CliReading, ReadErrorsAreAnsweredAsAskedAndNeverHidden) {
  // A copy of the stick that ends half-way into the first cluster of a file: reading the file
  // fails there and everywhere after.
  const std::string whole = FileText(kUsedStick.string() + ".files/Frag/fragmented.bin");
  const std::string image = FileText(kUsedStick);
  const auto at = image.find(whole.substr(0, 512));
  ASSERT_NE(at, std::string::npos);
  const fs::path cut = CutShort(kUsedStick, at + 256);

  struct Case {
    const char* Policy;
    int ExitCode;
    const char* Says;
    bool FileKept;
  };
  const Case cases[] = {
      {"abort", 1, "stopped at a read error", false},
      {"ignore", 1, "could not be read and were saved as zeros", true},
      {"retry", 1, "could not be read and were saved as zeros", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Policy);
    const fs::path target = work_ / c.Policy;
    // The tool's own options may come after the command.
    const auto saved = RunCli(
        {"save", "-o", target, cut, "Root/Frag/fragmented.bin", "--on-read-error", c.Policy});
    EXPECT_EQ(saved.ExitCode, c.ExitCode) << saved.Err;
    EXPECT_THAT(saved.Err, HasSubstr(c.Says));
    EXPECT_EQ(fs::exists(target / "fragmented.bin"), c.FileKept);
    EXPECT_LT(std::count(saved.Err.begin(), saved.Err.end(), '\n'), 8) << saved.Err;
  }
  const auto read = RunCli({"--on-read-error", "ignore", "cat", cut, "Root/Frag/fragmented.bin"});
  EXPECT_EQ(read.ExitCode, 1) << "zeros handed out are no success";
  EXPECT_THAT(read.Err, HasSubstr("given as zeros"));
}

TEST_F(CliReading, ASaveRunAgainFillsInWhatIsMissingFromExistingFolders) {
  const fs::path target = work_ / "resume";
  ASSERT_EQ(RunCli({"save", "-o", target, kUsedStick, "Root/Docs"}).ExitCode, 0);
  fs::remove(target / "Docs/note001.txt");
  std::ofstream(target / "Docs/note002.txt") << "mine";

  const auto again = RunCli({"save", "-o", target, kUsedStick, "Root/Docs"});
  EXPECT_EQ(again.ExitCode, 1) << "existing files were kept";
  const fs::path files = kUsedStick.string() + ".files/Docs";
  EXPECT_EQ(FileText(target / "Docs/note001.txt"), FileText(files / "note001.txt"));
  EXPECT_EQ(FileText(target / "Docs/note002.txt"), "mine");
  EXPECT_THAT(again.Err, HasSubstr("199 kept as they were"));
}

TEST_F(CliReading, TheCommandLineIsCheckedAndExplained) {
  struct Case {
    std::vector<std::string> Arguments;
    int ExitCode;
    const char* Says;
  };
  const Case cases[] = {
      {{"--version"}, 0, "vestrand-cli "},
      {{"help", "save"}, 0, "--overwrite"},
      {{"help"}, 0, "Exit status"},
      {{"ls", "--drive", "0", kSampleFloppy}, 2, "is not a drive number"},
      {{"ls", "--find-lost=9-2", kSampleFloppy, "Lost"}, 2, "FIRST <= LAST"},
      {{"ls", kSampleFloppy, "--code-page", "12345"}, 2, "not known to this system"},
      {{"save", "--on-read-error", "sometimes", "-o", "x", kSampleFloppy, "Root"},
       2,
       "not one of ask, retry, ignore, abort"},
      {{"frobnicate"}, 2, "see 'vestrand-cli help'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.front());
    const auto result = RunCli(c.Arguments);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
    EXPECT_THAT(result.Out + result.Err, HasSubstr(c.Says));
    if (c.ExitCode == 2) {
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
  }
  const auto help = RunCli({"help", "ls"});
  EXPECT_THAT(help.Out, Not(HasSubstr("{all}")));
  EXPECT_THAT(help.Out, Not(HasSubstr("ENUM")));
}

}  // namespace
}  // namespace vestrand::test
