// Identifies the file system at the start of a device or image with libblkid.
//
// This is the counterpart of asking the system for a volume's file system name and label. The path
// is opened read-only through ReadOnlyFile and libblkid reads only the first sectors of it; it is
// not given a cache file, so it neither reads nor writes blkid's cache.
#pragma once

#include <optional>
#include <string>

#include "platform/read_only_file.h"

namespace vestrand::platform {

struct FileSystemInfo {
  std::string Type;   // libblkid's TYPE, e.g. "vfat", "ntfs", "ext4"
  std::string Label;  // volume label, possibly empty
  [[nodiscard]] bool IsFat() const { return Type == "vfat" || Type == "msdos"; }
};

// The file system found at offset 0 of path. Empty with error.Code 0 when nothing was recognised;
// empty with error set when the path could not be opened or read.
[[nodiscard]] std::optional<FileSystemInfo> ProbeFileSystem(const std::string& path,
                                                            SystemError& error);

}  // namespace vestrand::platform
