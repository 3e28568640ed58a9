// Facts about the file system a path lies on.
#pragma once

#include <filesystem>

namespace vestrand::platform {

// True when the path lies on a network file system (NFS, SMB/CIFS, AFS, Coda, 9P, Ceph), whose
// free space the server decides.
[[nodiscard]] bool IsNetworkFileSystem(const std::filesystem::path& path);

}  // namespace vestrand::platform
