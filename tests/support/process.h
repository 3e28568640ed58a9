// Runs a program and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace vestrand::test {

struct ProcessResult {
  int ExitCode = -1;  // -1 when the program could not be started or was killed by a signal
  std::string Out;
  std::string Err;
};

// Runs argv[0] with the arguments, standard input from /dev/null.
[[nodiscard]] ProcessResult RunProcess(const std::vector<std::string>& argv);

// Runs the command-line tool with the arguments.
[[nodiscard]] ProcessResult RunCli(const std::vector<std::string>& arguments);

}  // namespace vestrand::test
