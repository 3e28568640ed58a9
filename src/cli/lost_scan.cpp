#include "cli/lost_scan.h"

#include <charconv>

namespace vestrand::cli {
namespace {

constexpr std::string_view kWholeVolume = "all";

bool ParseNumber(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

void AddLostScanOptions(CLI::App& command, LostScanOptions& options) {
  // A flag, so that a value is only taken as --find-lost=FIRST-LAST and never from the next word.
  options.FindLost = command.add_flag("--find-lost{" + std::string(kWholeVolume) + "}",
                                      options.Range,
                                      "First find lost folders and files (--find-lost=FIRST-LAST: "
                                      "in those clusters only), then look in Lost");
  command.add_flag("--no-lost-files", options.NoLostFiles,
                   "With --find-lost: look for lost folders only, not for files by signature");
}

bool RunLostScan(Session& session, fat::TFATdrive& drive, const LostScanOptions& options) {
  if (options.FindLost == nullptr || options.FindLost->count() == 0) return true;
  fat::ClusterRange range{2, drive.ClusterCount + 1};
  if (options.Range != kWholeVolume) {
    const auto dash = options.Range.find('-');
    if (dash == std::string::npos ||
        !ParseNumber(std::string_view(options.Range).substr(0, dash), range.First) ||
        !ParseNumber(std::string_view(options.Range).substr(dash + 1), range.Last)) {
      PrintError("--find-lost=" + options.Range + ": give the clusters as FIRST-LAST, e.g. 2-" +
                 std::to_string(std::uint64_t{drive.ClusterCount} + 1));
      return false;
    }
  }
  if (options.NoLostFiles) session.Settings().FindLostFiles = false;
  drive.FindLostData(range, session.Progress());
  return true;
}

}  // namespace vestrand::cli
