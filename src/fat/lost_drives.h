// The search for lost drives: volumes whose partition entry or boot sector is gone.
#pragma once

#include <cstdint>

#include "disk/device.h"
#include "disk/progress.h"
#include "fat/drive_list.h"

namespace vestrand::fat {

// A range of absolute sectors, both ends included.
struct SectorRange {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

// The range offered at first: sector 0 to 100,000, or to the last sector of a smaller device.
[[nodiscard]] SectorRange DefaultDriveSearchRange(const disk::TDevice& device);

// Reads the sectors of range in ascending order and adds to the end of drives: a lost drive at
// every FAT boot sector no drive of the list starts at (a FAT32 backup boot sector whose volume
// lost its first one counts for the volume's true start), and a drive with a rebuilt boot record
// for every volume whose boot sector is gone but whose tables and folders the search recognises.
// Cancel keeps the drives found; a sector that cannot be read ends the search.
void FindLostDrives(disk::TDevice& device, TDriveList& drives, SectorRange range,
                    disk::TStatusDialog& progress);

}  // namespace vestrand::fat
