// The lost data scan: the folders and files of a volume that its directory tree no longer reaches,
// found among its clusters and put into its Lost folder. One scan for each file system; the drive
// keeps only what a scan leaves behind (Lost's items, and on FAT the pieces of folders and the
// views of earlier layouts they read from).
#pragma once

#include <cstdint>

#include "disk/model.h"
#include "disk/progress.h"
#include "fat/fat_drive.h"

namespace vestrand::exfat {
class TExFATdrive;
}  // namespace vestrand::exfat

namespace vestrand::recovery {

// Finds the folders and files that the drive's tree no longer reaches among the clusters first
// to last and puts them into Lost (emptied first); keeps what was found when the user cancels.
// Drives of a file system without a scan are left as they are.
void FindLostData(disk::TCustomDrive& drive, std::uint32_t first, std::uint32_t last,
                  disk::TStatusDialog& progress);

// The scan of a FAT volume over the clusters of range. Afterwards Lost is arranged into a named
// tree (lost_tree.h) and holds the folders of earlier layouts too (old_layout.h).
void FindLostData(fat::TFATdrive& drive, fat::ClusterRange range, disk::TStatusDialog& progress);

// The scan of an exFAT volume over the clusters first to last.
void FindLostData(exfat::TExFATdrive& drive, std::uint32_t first, std::uint32_t last,
                  disk::TStatusDialog& progress);

}  // namespace vestrand::recovery
