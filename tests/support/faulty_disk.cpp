/*
 * Runs the tests' fault-injecting FUSE program as a child process and reads back its log. The
 * constructor makes a work folder, starts the child and polls until the disk shows up, the child
 * ends or the wait runs out; a failed start or mount ends up in problem_. From then on the log
 * file is the link to the child: Reads parses it, ReadsPerSector counts over the result and
 * ForgetReads empties it. The destructor unmounts first and only then removes the folder.
 */
#include "support/faulty_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;

constexpr auto kMountWait = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(20);

// A mounted file system has its own device number, so folder and parent differ in st_dev while
// something is mounted on folder. A failing stat counts as not mounted.
bool IsMountPoint(const fs::path& folder) {
  struct stat inside {};
  struct stat parent {};
  return ::stat(folder.c_str(), &inside) == 0 &&
         ::stat(folder.parent_path().c_str(), &parent) == 0 && inside.st_dev != parent.st_dev;
}

std::string TextOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool FaultyDisk::Available() {
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FaultyDisk::FaultyDisk(const fs::path& image, const std::string& bad, const std::string& flaky,
                       std::uint32_t sectorSize)
    : sectorSize_(sectorSize) {
  // The process id and test name keep tests that run in parallel apart. current_test_info() is
  // null outside a running test, so the object has to be made inside one.
  folder_ = fs::path(::testing::TempDir()) /
            ("faulty-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder_);
  fs::create_directories(mountPoint_ = folder_ / "mnt");
  log_ = folder_ / "reads.log";
  const fs::path output = folder_ / "faulty_disk.out";

  std::vector<std::string> argv = {
      VESTRAND_FAULTY_DISK,       image.string(), mountPoint_.string(), "--sector-size",
      std::to_string(sectorSize), "--log",        log_.string()};
  if (!bad.empty()) argv.insert(argv.end(), {"--bad", bad});
  if (!flaky.empty()) argv.insert(argv.end(), {"--flaky", flaky});
  // The pointers lead into argv's strings, so argv must not change from here until the spawn.
  std::vector<char*> args;
  for (auto& arg : argv)
    args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must come after descriptor 1 is opened on the output file, so that error messages land there
  // too and can be quoted in problem_.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    problem_ = "cannot start faulty_disk";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kMountWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (IsMountPoint(mountPoint_) && fs::exists(Path())) {
      mounted_ = true;
      return;
    }
    int status = 0;
    // The child is reaped here, so its number may go to another process; pid_ is cleared to keep
    // Unmount from signalling that one.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem_ = "faulty_disk ended: " + TextOf(output);
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
  problem_ = "faulty_disk did not mount in time: " + TextOf(output);
}

FaultyDisk::~FaultyDisk() {
  Unmount();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void FaultyDisk::Unmount() {
  if (pid_ > 0) {
    // SIGTERM makes the file system unmount itself and end.
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPoll);
    }
    pid_ = -1;
  }
  // Covers a child that ended without unmounting. It has to happen before the destructor deletes
  // the folder, or the removal would descend into the mount.
  if (IsMountPoint(mountPoint_)) {
    const std::string command = "fusermount3 -u -z '" + mountPoint_.string() + "' 2>/dev/null";
    (void)std::system(command.c_str());
  }
  mounted_ = false;
}

std::vector<FaultyDisk::Read> FaultyDisk::Reads() const {
  std::vector<Read> reads;
  std::ifstream in(log_);
  Read read;
  std::string result;
  while (in >> read.Offset >> read.Size >> result) {
    read.Failed = result != "ok";
    reads.push_back(read);
  }
  return reads;
}

void FaultyDisk::ForgetReads() const {
  std::ofstream(log_, std::ios::trunc).flush();
}

std::vector<int> FaultyDisk::ReadsPerSector(std::uint64_t sectors, bool successfulOnly) const {
  std::vector<int> counts(sectors, 0);
  for (const Read& read : Reads()) {
    if ((successfulOnly && read.Failed) || read.Size == 0) continue;
    // last is one past the final sector touched: offset 512 and size 1024 with 512-byte sectors
    // give 1535 / 512 + 1 = 3, so sectors 1 and 2 are counted. Clipping to sectors keeps the index
    // inside counts.
    const std::uint64_t last = std::min(sectors, (read.Offset + read.Size - 1) / sectorSize_ + 1);
    for (std::uint64_t s = read.Offset / sectorSize_; s < last; ++s)
      ++counts[s];
  }
  return counts;
}

}  // namespace vestrand::test
