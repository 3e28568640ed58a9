// --find-lost and --no-lost-files: runs the lost data scan on a drive before a command looks at
// its Lost folder.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/opened_disks.h"
#include "disk/model.h"

namespace vestrand::cli {

struct LostScanOptions {
  CLI::Option* FindLost = nullptr;  // given: scan; its value, if any, is the range FIRST-LAST
  std::string Range;
  bool NoLostFiles = false;
};

void AddLostScanOptions(CLI::App& command, LostScanOptions& options);

// "FIRST-LAST" as two numbers; empty when the text is not of that form.
[[nodiscard]] std::optional<std::pair<std::uint64_t, std::uint64_t>> ParseRange(
    std::string_view text);

// Scans the drive when asked to. False (after printing why) when the range is not understood.
[[nodiscard]] bool RunLostScan(OpenedDisks& disks, disk::TCustomDrive& drive,
                               const LostScanOptions& options);

// Says on standard error how many sectors an operation could not read (and took as zeros); says
// nothing when there were none.
void ReportUnreadable(const std::string& operation, std::uint64_t sectors);

}  // namespace vestrand::cli
