#include "platform/file_systems.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>

namespace vestrand::platform {
namespace {

// statfs f_type values of network file systems (linux/magic.h and the file systems' own).
constexpr std::array<unsigned long, 8> kNetworkTypes = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x5346414F,  // AFS
    0x73757245,  // Coda
    0x01021997,  // 9P
    0x00C36400,  // Ceph
};

}  // namespace

bool IsNetworkFileSystem(const std::filesystem::path& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  return std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end();
}

}  // namespace vestrand::platform
