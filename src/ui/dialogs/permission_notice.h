// The drive dialog's notice about disks the program could not open for lack of rights, in the
// interface language: which disks with the system's error, what the disk service said when it
// was asked, and the remedy that fits (allow access when asked again, run with the rights to read
// disks, or, for root, open an image of the disk).
#pragma once

#include <QString>

#include "disk/device_list.h"

namespace vestrand::ui {

[[nodiscard]] QString PermissionNoticeText(const disk::PermissionNotice& notice);

}  // namespace vestrand::ui
