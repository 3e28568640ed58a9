/*
 * Starts child processes with posix_spawnp in two ways. RunProcess captures both output streams
 * through pipes, waits for the child and kills it at a deadline; BackgroundProcess sends output to
 * a log file and keeps the child until its destructor ends it. RunCli is RunProcess with the
 * tool's path put first. Both ways search PATH for the program, need a non-empty argv and pass on
 * the current environment.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

// Handed to both spawns, so changes made with setenv, such as the bus address set by
// MockDiskService, reach children started afterwards.
extern char** environ;

namespace vestrand::test {
namespace {

// Reads both pipes until they close, so a chatty child never blocks on a full pipe. False when
// the deadline passed first.
bool Drain(int outFd, int errFd, ProcessResult& result,
           std::chrono::steady_clock::time_point deadline) {
  // fds[i] feeds sinks[i], so the two arrays must stay in the same order.
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.Out, &result.Err};
  int open = 2;
  while (open > 0) {
    // Worked out again on each pass, so steady output or interrupted polls cannot extend the
    // deadline. Less than a millisecond left rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      for (const auto& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
      }
      return false;
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> chunk{};
      const ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (n > 0) {
        sinks[i]->append(chunk.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can go on being read in the same
        // array.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, int timeoutSeconds,
                         const std::string& inputPath) {
  ProcessResult result;
  int out[2];
  int err[2];
  // O_CLOEXEC keeps the original pipe ends out of the child. The copies that dup2 makes on 1 and 2
  // do not carry the flag, so those stay open there.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  // The pointers borrow the strings in argv, which outlive the spawn call. The array must end with
  // a null pointer.
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write ends must be closed before draining; while they stay open the pipes never
  // report end of file, and Drain would run to its deadline.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  if (!Drain(out[0], err[0], result, deadline)) {
    result.TimedOut = true;
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is retried; status is valid only once waitpid has
  // succeeded.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, including the SIGKILL above, gives -1.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::string& logPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Standard error shares the log's open file and its offset, so the two streams do not overwrite
  // each other. This action must come after the one that opens descriptor 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number rather than setting errno; pid_ is assigned only on
  // success.
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

// Blocks until the child has ended after SIGTERM, so its files are no longer in use when this
// returns.
BackgroundProcess::~BackgroundProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool BackgroundProcess::Running() const {
  int status = 0;
  // With WNOHANG, waitpid gives 0 only while the child is still running; an exited child gives its
  // pid, and later calls give -1, so both read as not running.
  return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
}

ProcessResult RunCli(const std::vector<std::string>& arguments, int timeoutSeconds) {
  std::vector<std::string> argv{VESTRAND_CLI};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv, timeoutSeconds);
}

}  // namespace vestrand::test
