// Finds the machine's disks and FAT volumes and numbers them for the read layers.
//
// Physical disks take BIOS-style numbers: the floppy drives fd0 and fd1 are 0 and 1, every other
// disk 128 and up in the stable order of their names. FAT volumes (whole disks or partitions that
// libblkid identifies as FAT) are numbered from 1 in the same order, each disk before its
// partitions.
#pragma once

#include <string>
#include <vector>

#include "disk/sector_layers.h"
#include "platform/block_devices.h"

namespace vestrand::disk {

// A device that could not be examined, and why.
struct DeviceProblem {
  std::string Path;
  SystemError Error;
  [[nodiscard]] bool IsPermission() const { return Error.IsPermission(); }
};

struct SystemDevices {
  std::vector<LayerEntry> PhysicalDisks;
  std::vector<LayerEntry> FatVolumes;
  std::vector<DeviceProblem> Problems;  // volumes libblkid could not open
};

[[nodiscard]] SystemDevices DiscoverSystemDevices(const platform::SystemPaths& paths);

}  // namespace vestrand::disk
