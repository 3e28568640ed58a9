/*
 * Lets a command look for lost drives on its opened devices before it uses the drive list.
 * AddDriveSearchOption ties the option to a DriveSearchOptions, and RunDriveSearch reads that
 * struct after parsing. RangeOn turns the text given into a sector range for one device, and the
 * search adds what it finds to the list of drives.
 */
#include "cli/drive_search.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "cli/lost_scan.h"
#include "recovery/lost_drives.h"

namespace vestrand::cli {
namespace {

constexpr std::string_view kEverySector = "all";

// The range to search on device, or nothing after printing why the one given does not fit it.
std::optional<recovery::SectorRange> RangeOn(const disk::TDevice& device,
                                             const std::string& given) {
  const recovery::SectorRange whole = recovery::WholeDeviceRange(device);
  // The whole range skips the checks below, so an empty device is not an error here.
  if (given == kEverySector) return whole;
  const std::string option = "--find-drives=" + given + ": ";
  const auto parsed = ParseRange(given);
  if (!parsed) {
    PrintError(option + "give the sectors as FIRST-LAST, e.g. 0-" + std::to_string(whole.Last));
    return std::nullopt;
  }
  if (parsed->first > parsed->second) {
    PrintError(option + "the first sector is above the last");
    return std::nullopt;
  }
  // LAST is included in the range: on a device whose last sector is 2879, 0-2879 passes and 0-2880
  // is refused.
  if (device.SizeInSectors == 0 || parsed->second > whole.Last) {
    PrintError(option + device.Path + " has sectors 0 to " + std::to_string(whole.Last));
    return std::nullopt;
  }
  return recovery::SectorRange{parsed->first, parsed->second};
}

}  // namespace

void AddDriveSearchOption(CLI::App& command, DriveSearchOptions& options) {
  // A flag, so that a value is only taken as --find-drives=FIRST-LAST, never from the next word.
  options.FindDrives = command.add_flag(
      "--find-drives{" + std::string(kEverySector) + "}", options.Range,
      "First search the images for lost drives: every sector, or with --find-drives=FIRST-LAST "
      "the sectors FIRST to LAST");
}

bool RunDriveSearch(OpenedDisks& disks, const DriveSearchOptions& options) {
  if (options.FindDrives == nullptr || options.FindDrives->count() == 0) return true;
  disk::TDeviceList& devices = disks.Devices();
  // The ranges are worked out for all devices before the first search, so one that does not fit
  // the second image stops the command before the first is read. ranges[i] belongs to device i.
  std::vector<recovery::SectorRange> ranges;
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    const auto range = RangeOn(devices.Items(i), options.Range);
    if (!range) return false;
    ranges.push_back(*range);
  }
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    disk::TDevice& device = devices.Items(i);
    const std::uint64_t unreadableBefore = device.ZeroFilledSectors();
    recovery::FindLostDrives(device, disks.Drives(), ranges[i], disks.Progress());
    // The device's count keeps running, so the earlier value is taken off: 5 before and 8 after
    // reports 3.
    ReportUnreadable("the lost drive search", device.ZeroFilledSectors() - unreadableBefore);
  }
  return true;
}

}  // namespace vestrand::cli
