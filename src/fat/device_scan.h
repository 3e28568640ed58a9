// The rescan of all disks: the device list and the drive list built again from nothing.
#pragma once

#include "disk/device_list.h"
#include "disk/progress.h"
#include "fat/drive_list.h"

namespace vestrand::fat {

// Clears both lists (the drives first: they point at the devices), scans the devices and adds the
// drives of each, with the scan's texts in the progress dialog. Cancel during the device scan takes
// effect after it (no drives are added); cancel during the drive phase stops before the next
// device, keeping the drives found. False when the user cancelled. The report tells which
// devices could not be opened.
bool ScanDevices(disk::TDeviceList& devices, TDriveList& drives, disk::TStatusDialog& progress,
                 disk::ScanOptions options, disk::ScanReport* report = nullptr);

}  // namespace vestrand::fat
