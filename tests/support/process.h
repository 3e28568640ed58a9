// Runs a program and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace vestrand::test {

struct ProcessResult {
  int ExitCode = -1;      // -1 when the program could not be started or was killed by a signal
  bool TimedOut = false;  // killed after running longer than allowed
  std::string Out;
  std::string Err;
};

// Runs argv[0] (looked up in PATH when it holds no "/") with the arguments, standard input from
// the file at inputPath (answers a test types; /dev/null unless given); a program still running
// after timeoutSeconds is killed.
[[nodiscard]] ProcessResult RunProcess(const std::vector<std::string>& argv,
                                       int timeoutSeconds = 300,
                                       const std::string& inputPath = "/dev/null");

// Runs the command-line tool with the arguments.
[[nodiscard]] ProcessResult RunCli(const std::vector<std::string>& arguments,
                                   int timeoutSeconds = 300);

// A program that runs beside the test (a bus daemon, a mock service) until this object goes:
// then it is ended (SIGTERM) and waited for. Its output goes to logPath.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const std::string& logPath);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // It was started and has not ended yet.
  [[nodiscard]] bool Running() const;

 private:
  int pid_ = -1;
};

}  // namespace vestrand::test
