// The never-write promise where writing would fail: the tool reads a disk that the system will
// not let it write to, and gets the same files back as from a writable copy. A program that
// opened what it examines for writing, even without writing, would fail here.
//
// Root may open a file of mode 0444 for writing, so as root the image is read by an unprivileged
// user (setpriv); the block device is a loop device the kernel attaches read-only, which nobody
// can open for writing.
//
// A desktop user may not open the disk itself: the tool then asks the system's disk service
// (here a mock of UDisks2 on a private bus) for a read-only descriptor and reads through it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/mock_disk_service.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kNobody = "65534";

// A copy of the sample floppy that only its owner's group and others may read, in a folder any
// user may enter, with a target folder any user may write to.
class CliReadOnly : public ::testing::Test {
 protected:
  CliReadOnly() {
    work_ = fs::path(::testing::TempDir()) /
            ("cli-read-only-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work_);
    fs::create_directories(target_ = work_ / "target");
    fs::permissions(work_, fs::perms::all);
    fs::permissions(target_, fs::perms::all);
    image_ = work_ / "floppy.img";
    fs::copy_file(kSampleFloppy, image_);
    fs::permissions(image_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  ~CliReadOnly() override { fs::remove_all(work_); }

  // The files saved below the target, by their contents.
  [[nodiscard]] std::multiset<std::string> Saved() const {
    std::multiset<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      if (entry.is_regular_file()) contents.insert(FileText(entry.path()));
    }
    return contents;
  }

  // What the sample's Deleted folder holds, as the fixture script put it on the image.
  [[nodiscard]] static std::multiset<std::string> DeletedFiles() {
    const fs::path files = kSampleFloppy.string() + ".files";
    return {FileText(files / "DOCS/old-draft.txt"), FileText(files / "TRASH/one.txt"),
            FileText(files / "TRASH/two.bin")};
  }

  // Lists the drives of the disk at path and saves its Deleted folder, as the user runAs (a user
  // id, or empty for this one).
  void ListAndSave(const std::string& path, const std::string& runAs) {
    std::vector<std::string> prefix;
    if (!runAs.empty()) {
      prefix = {"setpriv", "--reuid=" + runAs, "--regid=" + runAs, "--clear-groups"};
    }
    const auto run = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), VESTRAND_CLI);
      arguments.insert(arguments.begin(), prefix.begin(), prefix.end());
      return RunProcess(arguments, 120);
    };
    const auto drives = run({"drives", path});
    ASSERT_EQ(drives.ExitCode, 0) << drives.Err;
    EXPECT_THAT(drives.Out, HasSubstr("SAMPLE12"));
    const auto save = run({"save", "-o", target_.string(), path, "Deleted"});
    ASSERT_EQ(save.ExitCode, 0) << save.Err;
    EXPECT_THAT(save.Err, HasSubstr("Saved 3 files to "));
    EXPECT_EQ(Saved(), DeletedFiles());
  }

  fs::path work_;
  fs::path target_;
  fs::path image_;
};

TEST_F(CliReadOnly, AnImageNoOneMayWriteIsReadByAnUnprivilegedUser) {
  ImageGuard guard({image_});
  if (::geteuid() != 0) {
    ListAndSave(image_, "");
    return;
  }
  if (RunProcess({"setpriv", "--reuid=" + std::string(kNobody), "true"}).ExitCode != 0) {
    GTEST_SKIP() << "setpriv cannot change to an unprivileged user here";
  }
  ListAndSave(image_, kNobody);
}

// A read-only loop device over the image, detached again however the test ends.
class ReadOnlyLoopDevice {
 public:
  explicit ReadOnlyLoopDevice(const fs::path& image) {
    const auto attach = RunProcess({"losetup", "--read-only", "--find", "--show", image});
    if (attach.ExitCode == 0) path_ = attach.Out.substr(0, attach.Out.find('\n'));
  }
  ~ReadOnlyLoopDevice() {
    if (!path_.empty()) (void)RunProcess({"losetup", "--detach", path_});
  }
  ReadOnlyLoopDevice(const ReadOnlyLoopDevice&) = delete;
  ReadOnlyLoopDevice& operator=(const ReadOnlyLoopDevice&) = delete;

  // Empty when no loop device could be attached.
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(CliReadOnly, AReadOnlyBlockDeviceGivesTheFilesOfItsImage) {
  ImageGuard guard({image_});
  if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  const ReadOnlyLoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device can be attached here";
  ListAndSave(loop.Path(), "");
}

// What the tests of the disk service need: root (for the loop device, and to become a user who
// may not open it) and an unprivileged user to become. Empty when they can run.
std::string WhyTheDiskServiceCannotBeTried() {
  if (::geteuid() != 0) return "needs root: a loop device, and a user who may not open it";
  if (RunProcess({"setpriv", "--reuid=" + std::string(kNobody), "true"}).ExitCode != 0) {
    return "setpriv cannot change to an unprivileged user here";
  }
  return {};
}

TEST_F(CliReadOnly, ADiskTheUserMayNotOpenIsReadThroughTheDiskService) {
  ImageGuard guard({image_});
  if (const auto why = WhyTheDiskServiceCannotBeTried(); !why.empty()) GTEST_SKIP() << why;
  const ReadOnlyLoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device can be attached here";
  const MockDiskService service({{loop.Path(), loop.Path(), "grant"}});
  ASSERT_THAT(service.Problem(), IsEmpty());
  ListAndSave(loop.Path(), kNobody);
  EXPECT_THAT(service.OpenModes(), Each(std::string("r")));
}

TEST_F(CliReadOnly, ADiskTheServiceDoesNotOpenIsNamedWithBothErrors) {
  ImageGuard guard({image_});
  if (const auto why = WhyTheDiskServiceCannotBeTried(); !why.empty()) GTEST_SKIP() << why;
  const ReadOnlyLoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device can be attached here";
  struct Case {
    const char* Answer;
    std::string File;  // what the service opens
    const char* Said;
  };
  // "write": a service that hands out a descriptor that could write (to the image file, which
  // root may open so) is refused all the same.
  const Case cases[] = {{"dismiss", loop.Path(), "Not authorized to perform operation"},
                        {"write", image_.string(), "not read-only"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    const MockDiskService service({{loop.Path(), c.File, c.Answer}});
    ASSERT_THAT(service.Problem(), IsEmpty());
    const auto drives =
        RunProcess({"setpriv", "--reuid=" + std::string(kNobody), "--regid=" + std::string(kNobody),
                    "--clear-groups", VESTRAND_CLI, "drives", loop.Path()});
    EXPECT_NE(drives.ExitCode, 0);
    EXPECT_THAT(drives.Err, HasSubstr("cannot read '" + loop.Path() + "': Permission denied"));
    EXPECT_THAT(drives.Err, HasSubstr(c.Said));
  }
}

}  // namespace
}  // namespace vestrand::test
