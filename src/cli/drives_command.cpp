/*
 * Lists the drives found on the machine or in the images given, or prints a partition table script
 * for a single disk. AddDrivesCommand registers the options, and its callback calls Run. Run scans
 * the devices, picks the disk for a script if one is asked for, and runs the search for lost
 * drives, so that drives found by it are in the list or the script. It then either leaves through
 * PrintPartitionScript or goes through the drives once, filling the JSON and the table together.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/opened_disks.h"
#include "cli/output.h"
#include "fat/partition_script.h"

namespace vestrand::cli {
namespace {

struct DrivesArguments {
  DriveSearchOptions DriveSearch;
  bool Json = false;
  bool Sfdisk = false;
  std::vector<std::string> Images;
};

// The width of a FAT entry as a number for the JSON; 0 when the type is not known.
int FatBits(fat::FatType type) {
  switch (type) {
    case fat::FatType::Fat12:
      return 12;
    case fat::FatType::Fat16:
      return 16;
    case fat::FatType::Fat32:
      return 32;
    case fat::FatType::Unknown:
      break;
  }
  return 0;
}

// The one disk or image a partition table script is for, or null after saying why there is no
// such one.
disk::TDevice* ScriptDevice(disk::TDeviceList& devices) {
  disk::TDevice* chosen = nullptr;
  std::size_t disks = 0;
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    // A volume opened by itself is not a whole disk that could hold a partition table, so it
    // neither counts nor is chosen.
    if (devices.Items(i).AccessMethod == disk::DeviceAccess::Logical) continue;
    chosen = &devices.Items(i);
    ++disks;
  }
  // With several disks, chosen points at the last one, so it is handed back only when the count is
  // exactly 1. One disk and two volumes pass; two images, or none, are refused with their number
  // in the message.
  if (disks == 1) return chosen;
  PrintError("--sfdisk: a partition table is for one disk; name one disk or image (" +
             std::to_string(disks) + " examined)");
  return nullptr;
}

// Prints the sfdisk script of the disk's FAT volumes; the disk itself is never written.
int PrintPartitionScript(disk::TDevice& device, const fat::TDriveList& drives) {
  const fat::PartitionScript script = fat::MakePartitionScript(device, drives);
  // An empty text means that no volume of this disk could go into a table; it is reported as a
  // failure, so that an empty script is not taken for a good one.
  if (script.Text.empty()) {
    PrintError("--sfdisk: no FAT volume on " + device.Path + " to put in a partition table");
    return kExitFailure;
  }
  std::cout << script.Text;
  return kExitOk;
}

int Run(const DrivesArguments& arguments, const GlobalOptions& global) {
  OpenedDisks disks(global);
  // Without images, the drives of this machine; with images, theirs alone, numbered as ls,
  // cat and save number them.
  if (!disks.ScanDevices(arguments.Images, arguments.Images.empty(), true)) {
    return kExitBadInput;
  }
  // The disk is chosen before the search, which may read every sector, so a wrong number of disks
  // is refused without that wait.
  disk::TDevice* scriptDevice = arguments.Sfdisk ? ScriptDevice(disks.Devices()) : nullptr;
  if (arguments.Sfdisk && scriptDevice == nullptr) return kExitBadInput;
  if (!RunDriveSearch(disks, arguments.DriveSearch)) return kExitBadInput;
  // After the search, so the script takes in the lost drives found as well.
  if (scriptDevice != nullptr) return PrintPartitionScript(*scriptDevice, disks.Drives());
  fat::TDriveList& drives = disks.Drives();
  // Both forms are filled in one loop and just one is printed at the end, so a new property has to
  // be added to each form that should show it.
  auto list = nlohmann::json::array();
  Table table({{"#", true},
               {"Name"},
               {"Type"},
               {"First sector", true},
               {"Sectors", true},
               {"Clusters", true},
               {"Device"}});
  for (std::size_t i = 0; i < drives.Count(); ++i) {
    const disk::TCustomDrive& drive = drives.Items(i);
    // Null for a drive that is not FAT; the geometry may be read only after testing for that.
    const fat::TFATdrive* fatDrive = drives.FatDrive(i);
    // fat_type and fat_copies keep their FAT meaning: 0 on other file systems.
    const int fatBits = fatDrive != nullptr ? FatBits(fatDrive->Geometry().FATType) : 0;
    list.push_back({{"index", i + 1},
                    {"name", drive.Name},
                    {"file_system", drive.FileSystemName()},
                    {"device", drive.Device->Name},
                    {"device_path", drive.Device->Path},
                    {"base_sector", drive.BaseSector},
                    {"sector_count", drive.SectorCount},
                    {"fat_type", fatBits},
                    {"cluster_count", drive.DataClusters()},
                    {"fat_copies", fatDrive != nullptr ? fatDrive->Geometry().FatCopies : 0},
                    {"lost", (drive.Flags & disk::drive_flag::kLost) != 0},
                    {"rebuilt", (drive.Flags & disk::drive_flag::kRebuiltBoot) != 0},
                    {"cut_at_disk_end", (drive.Flags & disk::drive_flag::kCutAtDiskEnd) != 0}});
    // An empty name is shown as a question mark in the table, while the JSON keeps it empty.
    const std::string type = drive.FileSystemName();
    table.AddRow(
        {std::to_string(i + 1), drive.Name, type.empty() ? "?" : type,
         std::to_string(drive.BaseSector),
         std::to_string(drive.SectorCount) + ((drive.Flags & disk::drive_flag::kCutAtDiskEnd) != 0
                                                  ? " (cut at the disk's end)"
                                                  : ""),
         std::to_string(drive.DataClusters()), drive.Device->Path});
  }
  if (arguments.Json) {
    PrintJson(list);
  } else if (drives.Count() == 0) {
    std::cout << "No FAT drives found.\n";
  } else {
    table.Print();
  }
  return kExitOk;
}

}  // namespace

void AddDrivesCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<DrivesArguments>();
  CLI::App* command =
      AddCommand(app, "drives", "List the FAT drives of this machine, or of the disk images given");
  command->add_flag("--json", arguments->Json, "Print JSON instead of a table");
  // A script and JSON cannot share one output, so the parser refuses the two together and Run need
  // not decide between them.
  command
      ->add_flag("--sfdisk", arguments->Sfdisk,
                 "Print an sfdisk script of a partition table for the FAT drives of the one disk "
                 "or image (with --find-drives: those found too), to review and apply yourself; "
                 "nothing is written to the disk")
      ->excludes("--json");
  command->add_option("IMAGE", arguments->Images, "Disk or volume image files");
  AddDriveSearchOption(*command, arguments->DriveSearch);
  // Run reads global when the command runs, not when it is registered, so the tool's own options
  // have their parsed values by then.
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
