// --find-drives: searches the images' sectors for lost drives before a command looks at the
// drives; the drives found follow the others and take the next numbers.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/opened_disks.h"

namespace vestrand::cli {

struct DriveSearchOptions {
  CLI::Option* FindDrives = nullptr;  // given: search; its value, if any, is FIRST-LAST
  std::string Range;
};

void AddDriveSearchOption(CLI::App& command, DriveSearchOptions& options);

// Searches every opened device when asked to: the range given, or every sector. False
// (after printing why, on one line) when the range is not two numbers FIRST-LAST with FIRST not
// above LAST and LAST inside each device; then nothing is searched.
[[nodiscard]] bool RunDriveSearch(OpenedDisks& disks, const DriveSearchOptions& options);

}  // namespace vestrand::cli
