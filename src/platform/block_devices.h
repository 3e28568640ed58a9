// The machine's disks as Linux lists them in /sys/block.
//
// This is the counterpart of probing BIOS disk numbers and drive letters: it lists whole disks with
// the kind of medium they hold and the partitions the kernel found on each. Nothing is opened here;
// sizes and sector sizes come from the device itself when a read layer queries it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vestrand::platform {

// Where the kernel's views live; tests point these at a tree of their own.
struct SystemPaths {
  std::filesystem::path SysBlock = "/sys/block";
  std::filesystem::path DeviceDir = "/dev";
};

enum class MediumKind { Unknown, Floppy, Removable, Fixed, CdRom };

struct BlockDevice {
  std::string Name;  // kernel name, e.g. "sda", "mmcblk0", "fd0"
  std::string Path;  // device node, e.g. "/dev/sda"
  MediumKind Kind = MediumKind::Unknown;
  bool Removable = false;               // the medium can be taken out
  std::vector<std::string> Partitions;  // device nodes of its partitions, in kernel order
};

// Whole disks that hold a medium (size above 0), in a stable order: by name, with digit runs
// compared as numbers, so "sdb" follows "sda" and "loop10" follows "loop9". Compressed RAM swap
// (zram) is left out: it never holds a FAT volume.
[[nodiscard]] std::vector<BlockDevice> ListBlockDevices(const SystemPaths& paths = {});

// Orders names with digit runs compared by value ("loop9" < "loop10").
[[nodiscard]] bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace vestrand::platform
