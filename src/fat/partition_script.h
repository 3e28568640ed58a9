// A partition table for the FAT volumes known on a disk, written out as a script for sfdisk
// (util-linux) that the user reviews and applies with sfdisk themselves. Nothing here writes to a
// disk: the script is text handed back to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/device.h"
#include "fat/drive_list.h"

namespace vestrand::fat {

// One partition of the script: a FAT volume's first sector, size and type, in device sectors.
struct ScriptPartition {
  std::uint64_t Start = 0;
  std::uint64_t Sectors = 0;
  FatType Type = FatType::Unknown;
  bool Logical = false;  // in the extended partition of a master boot record
};

struct PartitionScript {
  bool Gpt = false;
  std::vector<ScriptPartition> Partitions;  // in the order of their starts
  std::vector<std::string> LeftOut;         // volumes that could not go in, and why
  std::string Text;                         // the script; empty when no partition goes in
};

// The script for every drive of the drive list on device that opened as a FAT volume and lies
// inside the device after its first sector (a volume at sector 0 is the whole device and needs no
// table). A GUID partition table when the disk had one (a protective master boot record, or a
// GPT header in its second or last sector) or a volume lies beyond what a master boot record can
// address; otherwise a master boot record, the volumes after the third in logical partitions of
// an extended partition when there are more than four. A volume that overlaps one before it is
// left out. Reads the device's first, second and last sectors, without the read-error prompt.
[[nodiscard]] PartitionScript MakePartitionScript(disk::TDevice& device, const TDriveList& drives);

}  // namespace vestrand::fat
