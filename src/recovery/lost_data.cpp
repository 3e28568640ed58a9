/*
 * Routes a scan request to the FAT or exFAT overload by the drive's run-time type.
 */
#include "recovery/lost_data.h"

#include "exfat/exfat_drive.h"

namespace vestrand::recovery {

void FindLostData(disk::TCustomDrive& drive, std::uint32_t first, std::uint32_t last,
                  disk::TStatusDialog& progress) {
  if (auto* fatDrive = dynamic_cast<fat::TFATdrive*>(&drive)) {
    FindLostData(*fatDrive, fat::ClusterRange{first, last}, progress);
  } else if (auto* exFatDrive = dynamic_cast<exfat::TExFATdrive*>(&drive)) {
    // The downcast reference selects the exFAT overload; passing drive itself would call this
    // function again without end.
    FindLostData(*exFatDrive, first, last, progress);
  }
}

}  // namespace vestrand::recovery
