#include "cli/drive_search.h"

#include "cli/lost_scan.h"
#include "fat/lost_drives.h"

namespace vestrand::cli {
namespace {

constexpr std::string_view kOffered = "offered";

}  // namespace

void AddDriveSearchOption(CLI::App& command, DriveSearchOptions& options) {
  // A flag, so that a value is only taken as --find-drives=FIRST-LAST, never from the next word.
  options.FindDrives = command.add_flag(
      "--find-drives{" + std::string(kOffered) + "}", options.Range,
      "First search the images for lost drives (--find-drives=FIRST-LAST: in those sectors; "
      "default 0 to 100000, or to the last sector)");
}

bool RunDriveSearch(Session& session, const DriveSearchOptions& options) {
  if (options.FindDrives == nullptr || options.FindDrives->count() == 0) return true;
  disk::TDeviceList& devices = session.Devices();
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    disk::TDevice& device = devices.Items(i);
    fat::SectorRange range = fat::DefaultDriveSearchRange(device);
    if (options.Range != kOffered) {
      const auto parsed = ParseRange(options.Range);
      if (!parsed) {
        PrintError("--find-drives=" + options.Range + ": give the sectors as FIRST-LAST, e.g. 0-" +
                   std::to_string(device.SizeInSectors == 0 ? 0 : device.SizeInSectors - 1));
        return false;
      }
      range = {parsed->first, parsed->second};
    }
    const std::uint64_t unreadableBefore = device.ZeroFilledSectors();
    fat::FindLostDrives(device, session.Drives(), range, session.Progress());
    ReportUnreadable("the lost drive search", device.ZeroFilledSectors() - unreadableBefore);
  }
  return true;
}

}  // namespace vestrand::cli
