// Whether writing a file would write to the disk being read.
//
// A copy of a failing disk must never land on that disk: not on the device itself, not on one of
// its partitions, not in a file system that lives on it (directly, or through device-mapper, RAID
// or other layers the kernel lists as the device's "slaves"), and, for an image file, not on the
// image itself.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace vestrand::platform {

// Where the kernel describes block devices by number; tests point it at a tree of their own.
struct DeviceNumberPaths {
  std::filesystem::path SysDevBlock = "/sys/dev/block";
};

// The whole disks ("major:minor") beneath the block device numbered deviceNumber: the disk of a
// partition, the disks under a device-mapper or RAID device, or the device itself; none for a
// number the kernel does not list (the anonymous devices of network and memory file systems).
[[nodiscard]] std::set<std::string> WholeDisksBeneath(const std::string& deviceNumber,
                                                      const DeviceNumberPaths& paths = {});

// Why writing the file at target (which may not exist yet) would write to what source names (a
// device node or an image file), or nothing when it would not. Links are followed.
[[nodiscard]] std::optional<std::string> TargetOnSource(const std::string& source,
                                                        const std::filesystem::path& target,
                                                        const DeviceNumberPaths& paths = {});

}  // namespace vestrand::platform
