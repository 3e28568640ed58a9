/*
 * Turns the lost scan options of a command line into a scan of one drive. AddLostScanOptions binds
 * the options to a LostScanOptions, which must outlive the parsing; RunLostScan later reads the
 * same struct, checks the cluster range and hands it to recovery::FindLostData. A command calls
 * RunLostScan after opening the drive and before looking up paths, so that what the scan puts
 * under Lost can be found.
 */
#include "cli/lost_scan.h"

#include <charconv>

#include "recovery/lost_data.h"

namespace vestrand::cli {
namespace {

// The value the flag stores in Range when it is given without one; RunLostScan compares against it
// before trying to parse a range.
constexpr std::string_view kWholeVolume = "all";

// The whole text must be digits: "12x" leaves "x" unread and fails, as do an empty text, a sign
// and a number beyond 64 bits.
bool ParseNumber(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Splits at the first dash. "5-9-12" is refused, because the second half "9-12" is not a number.
std::optional<std::pair<std::uint64_t, std::uint64_t>> ParseRange(std::string_view text) {
  const auto dash = text.find('-');
  std::pair<std::uint64_t, std::uint64_t> range;
  if (dash == std::string_view::npos || !ParseNumber(text.substr(0, dash), range.first) ||
      !ParseNumber(text.substr(dash + 1), range.second)) {
    return std::nullopt;
  }
  return range;
}

void AddLostScanOptions(CLI::App& command, LostScanOptions& options) {
  // A flag, so that a value is only taken as --find-lost=FIRST-LAST and never from the next word.
  options.FindLost = command
                         .add_flag("--find-lost{" + std::string(kWholeVolume) + "}", options.Range,
                                   "First look for lost folders and files in the whole volume, "
                                   "or in clusters FIRST to LAST, and put them under Lost")
                         ->option_text("[=FIRST-LAST]");
  command.add_flag("--no-lost-files", options.NoLostFiles,
                   "With --find-lost: look for lost folders only, not for files by their type");
}

bool RunLostScan(OpenedDisks& disks, disk::TCustomDrive& drive, const LostScanOptions& options) {
  // FindLost is still null if the options were never added to the command; either way, no scan was
  // asked for, which is not an error.
  if (options.FindLost == nullptr || options.FindLost->count() == 0) return true;
  // Data clusters are numbered from 2, so 100 of them end at cluster 101.
  const std::uint64_t lastCluster = std::uint64_t{drive.DataClusters()} + 1;
  fat::ClusterRange range{2, static_cast<std::uint32_t>(lastCluster)};
  if (options.Range != kWholeVolume) {
    const auto parsed = ParseRange(options.Range);
    // Both numbers are compared in 64 bits, before the casts below narrow them; a large number is
    // refused here instead of wrapping to a small cluster.
    if (!parsed || parsed->first < 2 || parsed->first > parsed->second ||
        parsed->second > lastCluster) {
      PrintError("--find-lost=" + options.Range + ": give the clusters as FIRST-LAST with " +
                 "2 <= FIRST <= LAST <= " + std::to_string(lastCluster));
      return false;
    }
    range = {static_cast<std::uint32_t>(parsed->first), static_cast<std::uint32_t>(parsed->second)};
  }
  if (options.NoLostFiles) {
    disks.Engine().ChangeSettings(
        [](disk::EngineSettings& settings) { settings.FindLostFiles = false; });
  }
  const auto unreadable = [&drive] {
    return drive.UnreadableDataSectors() + drive.Device->ZeroFilledSectors();
  };
  // The counts may already hold sectors from opening the drive, so just the increase during the
  // scan is reported.
  const std::uint64_t unreadableBefore = unreadable();
  recovery::FindLostData(drive, range.First, range.Last, disks.Progress());
  ReportUnreadable("the lost data scan", unreadable() - unreadableBefore);
  return true;
}

void ReportUnreadable(const std::string& operation, std::uint64_t sectors) {
  if (sectors == 0) return;
  PrintError(operation + " could not read " + std::to_string(sectors) +
             " sectors; they were taken as zeros");
}

}  // namespace vestrand::cli
