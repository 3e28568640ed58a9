/*
 * Gathers the machine's own disks and volumes and the images named on the command line into one
 * list and prints it as JSON or as a table. AddDevicesCommand registers the options, and its
 * callback calls Run. Run scans first and stops with the bad input status if that fails, then
 * hands the same device list to one of the two printers. Both number the devices from 1 and take
 * the word for a device's kind from KindName.
 */
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/global_options.h"
#include "cli/opened_disks.h"
#include "cli/output.h"

namespace vestrand::cli {
namespace {

struct DevicesArguments {
  bool Json = false;
  bool ImagesOnly = false;
  std::vector<std::string> Images;
};

const char* AccessName(disk::DeviceAccess access) {
  switch (access) {
    case disk::DeviceAccess::Physical:
      return "physical";
    case disk::DeviceAccess::Logical:
      return "volume";
    case disk::DeviceAccess::Image:
      return "image";
  }
  // Reached when the value is none of the enumerators above, so the JSON still gets a word.
  return "unknown";
}

const char* KindName(const disk::TDevice& device) {
  // An image is named by how it is accessed, before its Kind is looked at.
  if (device.AccessMethod == disk::DeviceAccess::Image) return "image";
  switch (device.Kind) {
    case disk::device_kind::kFloppy:
      return "floppy";
    case disk::device_kind::kRemovable:
      return "removable";
    case disk::device_kind::kFixed:
      return "fixed";
    case disk::device_kind::kRemote:
      return "remote";
    case disk::device_kind::kCdRom:
      return "cd-rom";
    case disk::device_kind::kRamDisk:
      return "ram disk";
    default:
      return "unknown";
  }
}

// With no devices this prints an empty array, not the table's sentence, so a script can parse the
// output either way.
void PrintDevicesJson(disk::TDeviceList& devices) {
  auto list = nlohmann::json::array();
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    const disk::TDevice& device = devices.Items(i);
    list.push_back({{"index", i + 1},
                    {"name", device.Name},
                    {"access", AccessName(device.AccessMethod)},
                    {"kind", KindName(device)},
                    {"removable", (device.Flags & disk::kDeviceRemovable) != 0},
                    {"has_partition_table", device.HasPartitionTable != 0},
                    {"size_in_sectors", device.SizeInSectors},
                    {"bytes_per_sector", device.BytesPerSector},
                    {"path", device.Path}});
  }
  PrintJson(list);
}

void PrintDevicesTable(disk::TDeviceList& devices) {
  if (devices.Count() == 0) {
    std::cout << "No devices found.\n";
    return;
  }
  Table table({{"#", true}, {"Name"}, {"Kind"}, {"Sectors", true}, {"Bytes", true}, {"Path"}});
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    const disk::TDevice& device = devices.Items(i);
    // The Bytes column holds the size of one sector, not of the device.
    table.AddRow({std::to_string(i + 1), device.Name, KindName(device),
                  std::to_string(device.SizeInSectors), std::to_string(device.BytesPerSector),
                  device.Path});
  }
  table.Print();
}

int Run(const DevicesArguments& arguments, const GlobalOptions& global) {
  OpenedDisks disks(global);
  if (!disks.ScanDevices(arguments.Images, !arguments.ImagesOnly)) return kExitBadInput;
  if (arguments.Json) {
    PrintDevicesJson(disks.Devices());
  } else {
    PrintDevicesTable(disks.Devices());
  }
  return kExitOk;
}

}  // namespace

void AddDevicesCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  // The parser writes into these fields after this function has returned; the callback's copy of
  // the shared pointer keeps them alive. global and exitCode are held by reference and must
  // outlive the parse.
  auto arguments = std::make_shared<DevicesArguments>();
  CLI::App* command = AddCommand(
      app, "devices", "List the disks and FAT volumes of this machine and the images given");
  command->add_flag("--json", arguments->Json, "Print JSON instead of a table");
  command->add_flag("--images-only", arguments->ImagesOnly,
                    "List only the images given, not the machine's devices");
  command->add_option("IMAGE", arguments->Images, "Disk or volume image files to list as well");
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
