// save: what was deleted from images made by the tools comes back byte for byte into a folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Gives each test a target folder named after the test itself, so tests running side by side do
// not see each other's files.
class CliSave : public ::testing::Test {
 protected:
  // Clears what an earlier run may have left but does not create the folder. A test that needs the
  // folder or its parent beforehand makes it itself.
  CliSave() {
    target_ = fs::path(::testing::TempDir()) /
              ("cli-save-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(target_);
  }
  ~CliSave() override { fs::remove_all(target_); }

  // The contents of every file saved below the target.
  std::multiset<std::string> Saved() const {
    std::multiset<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      if (entry.is_regular_file()) contents.insert(FileText(entry.path()));
    }
    return contents;
  }

  // As a member it is built before the constructor's body and destroyed after the destructor's, so
  // it spans the whole test, including the clearing of the target.
  ImageGuard guard_{{kSampleFloppy, kSampleDisk}};
  fs::path target_;
};

TEST_F(CliSave, DeletedFilesAndTreesComeBackByteForByte) {
  const auto result = RunCli({"save", "-o", target_, kSampleFloppy, "Deleted"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_THAT(result.Err, HasSubstr("Saved 3 files to "));
  const fs::path files = kSampleFloppy.string() + ".files";
  EXPECT_EQ(Saved(), (std::multiset<std::string>{FileText(files / "DOCS/old-draft.txt"),
                                                 FileText(files / "TRASH/one.txt"),
                                                 FileText(files / "TRASH/two.bin")}));
  // Deleting a file on FAT overwrites the first byte of its short name, so TRASH/two.bin is looked
  // for as _RASH/_wo.bin. The multiset above compares contents only; this line also pins the path.
  EXPECT_EQ(FileText(target_ / "Deleted/_RASH/_wo.bin"), FileText(files / "TRASH/two.bin"));
  EXPECT_FALSE(fs::exists(target_ / "Deleted/README.TXT")) << "present files stay behind";
}

TEST_F(CliSave, ExistingFilesAreKeptUnlessOverwriteSaysOtherwise) {
  // A file named directly lands at the top of the target, without its Root folder, whereas a saved
  // folder keeps its own name, as in Deleted/_RASH above.
  ASSERT_EQ(RunCli({"save", "-o", target_, kSampleFloppy, "Root/README.TXT"}).ExitCode, 0);
  // The temporary stream truncates the file and closes it at the end of the statement, so the text
  // is on disk before the next run starts.
  std::ofstream(target_ / "README.TXT") << "mine";

  const auto kept = RunCli({"save", "-o", target_, kSampleFloppy, "Root/README.TXT"});
  EXPECT_EQ(kept.ExitCode, 1) << "something asked for was not saved";
  EXPECT_THAT(kept.Err, HasSubstr("1 kept as they were"));
  EXPECT_EQ(FileText(target_ / "README.TXT"), "mine");

  const auto replaced =
      RunCli({"save", "--overwrite", "all", "-o", target_, kSampleFloppy, "Root/README.TXT"});
  EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
  EXPECT_EQ(FileText(target_ / "README.TXT"),
            FileText(kSampleFloppy.string() + ".files/README.TXT"));
}

TEST_F(CliSave, SavesFromAnyDriveOfAPartitionedDisk) {
  // One run takes a deleted and a present item from the same drive. The second is asked for as
  // README.TXT but expected as README.txt, so the saved name must come from the disk and not from
  // the command line.
  const auto result = RunCli({"save", "--drive", "3", "-o", target_, kSampleDisk,
                              "Deleted/PHOTOS/_MG_0001.JPG", "Root/PHOTOS/README.TXT"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const fs::path files = kSampleDisk.string() + ".files/6/photos";
  EXPECT_EQ(FileText(target_ / "_MG_0001.JPG"), FileText(files / "IMG_0001.JPG"));
  EXPECT_EQ(FileText(target_ / "README.txt"), FileText(files / "README.txt"));
}

// A small file system of its own, mounted for the test (root only).
class SmallTarget {
 public:
  explicit SmallTarget(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    // The user check comes first, so mount is not even started without root. The folder is created
    // above because a mount point must exist.
    mounted_ =
        ::geteuid() == 0 &&
        RunProcess({"mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", path_}).ExitCode == 0;
  }
  ~SmallTarget() {
    // Runs when the test body ends, before the fixture's destructor removes the folder, which
    // could not be removed while still a mount point.
    if (mounted_) (void)RunProcess({"umount", path_});
  }
  // A copy would unmount the same folder a second time.
  SmallTarget(const SmallTarget&) = delete;
  SmallTarget& operator=(const SmallTarget&) = delete;
  [[nodiscard]] bool Mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST_F(CliSave, ASaveLargerThanTheTargetWritesNothingUnlessAskedToSaveWhatFits) {
  SmallTarget small(target_);
  if (!small.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const fs::path stick = kTestImages / "used-fat32.img";
  ImageGuard stickGuard({stick});
  // The test relies on the stick's present files needing more than the 512 KiB of the mounted
  // target.
  const auto refused = RunCli({"save", "-o", target_, stick, "Root"});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_THAT(refused.Err, HasSubstr("nothing was saved"));
  EXPECT_TRUE(fs::is_empty(target_));

  const auto partial = RunCli({"save", "--partial", "-o", target_, stick, "Root"});
  // Saving only what fits still ends with 1, since part of what was asked for is absent.
  EXPECT_EQ(partial.ExitCode, 1);
  EXPECT_THAT(partial.Err, HasSubstr("saving as many files as fit"));
  EXPECT_FALSE(fs::is_empty(target_));
}

TEST_F(CliSave, BadInputSavesNothing) {
  fs::create_directories(target_.parent_path());
  // A plain file beside the target, used below where a folder is expected. It lies outside the
  // folder the fixture clears, so the test removes it itself.
  const fs::path file = target_.string() + ".file";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  // The two --fat cases fail differently: 5 is a valid number but not a copy this image has, while
  // skip is no accepted word at all. The manifest case names the image itself as the file to
  // write.
  const Case cases[] = {
      {{"save", "-o", target_, kSampleFloppy, "Deleted/NOPE"}, "no item 'Deleted/NOPE'"},
      {{"save", "-o", file, kSampleFloppy, "Root/README.TXT"}, "as the target folder"},
      {{"save", "--fat", "5", "-o", target_, kSampleFloppy, "Root/README.TXT"}, "FAT copies"},
      {{"save", "--fat", "skip", "-o", target_, kSampleFloppy, "Root/README.TXT"},
       "neither owned, consecutive nor a FAT copy number"},
      {{"save", "--manifest", kSampleFloppy, "-o", target_, kSampleFloppy, "Root/README.TXT"},
       "is the disk being examined"},
  };
  for (const Case& c : cases) {
    // Traced by message, because each case's first argument is the same "save".
    SCOPED_TRACE(c.Message);
    const auto result = RunCli(c.Arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_THAT(result.Err, HasSubstr(c.Message));
  }
  EXPECT_FALSE(fs::exists(target_ / "README.TXT"));
  fs::remove(file);
}

// A card where a file was written into the holes two deleted files left and on after a third,
// and then deleted with the files around it: every file whose data is intact comes back whole,
// the one whose start the big file took is left out (its bytes would be the big file's), and the
// manifest tells what was saved, from where, and how it was read.
TEST_F(CliSave, FragmentedDeletesComeBackWholeWithTheirManifest) {
  const fs::path image = kTestImages / "fragmented-deletes.img";
  ImageGuard guard({image});
  fs::create_directories(target_.parent_path());
  // Kept beside the target, so it does not mix with the saved files.
  const fs::path manifest = target_.string() + ".manifest";
  const auto result =
      RunCli({"save", "--manifest", manifest, "-o", target_, image, "Deleted/Cards"});
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  EXPECT_THAT(result.Err, HasSubstr("Saved 3 files"));
  EXPECT_THAT(result.Err,
              HasSubstr("1 deleted file was left out, its first cluster held by another file"));
  const fs::path files = image.string() + ".files/Cards";
  std::map<std::string, std::string> expected;  // saved name -> the file that went in
  for (const char* name : {"big.zip", "charlie.zip", "echo.zip"}) {
    // name + 1 skips the first letter, which deletion destroyed: "big.zip" is expected as
    // "_ig.zip".
    expected[std::string("_") + (name + 1)] = Sha256OfFile(files / name);
  }
  std::ifstream lines(manifest);
  std::string line;
  std::set<std::string> verified;
  // The manifest holds one JSON object per line, so each line is parsed on its own.
  while (std::getline(lines, line)) {
    const auto entry = nlohmann::json::parse(line);
    const fs::path saved = entry["saved"].get<std::string>();
    SCOPED_TRACE(saved.string());
    ASSERT_TRUE(fs::exists(saved));
    // This ties the manifest to the file on disk; the comparison with the expected hash further
    // down ties it to the original. Together they show that the saved bytes are the original ones.
    EXPECT_EQ(entry["sha256"], Sha256OfFile(saved));
    EXPECT_EQ(entry["size"], fs::file_size(saved));
    EXPECT_EQ(entry["mode"], "owned");
    EXPECT_THAT(entry["path"].get<std::string>(), HasSubstr("Cards/_"));
    EXPECT_FALSE(entry["clusters"].empty());
    const auto wanted = expected.find(saved.filename().string());
    if (wanted == expected.end()) continue;
    EXPECT_EQ(entry["sha256"], wanted->second) << "byte for byte";
    EXPECT_EQ(entry["check"], "verified");
    EXPECT_EQ(entry["condition"], "good");
    if (wanted->first == "_ig.zip") {
      EXPECT_GT(entry["clusters"].size(), 1u) << "read in pieces around the others";
      EXPECT_THAT(entry["reason"].get<std::string>(),
                  HasSubstr("in use by Deleted/Cards/_cho.zip"));
    }
    verified.insert(wanted->first);
  }
  // Catches an expected file that the manifest never mentions, which the loop alone would pass
  // over. Being a set, verified counts a name listed twice only once.
  EXPECT_EQ(verified.size(), expected.size());
  fs::remove(manifest);
}

}  // namespace
}  // namespace vestrand::test
