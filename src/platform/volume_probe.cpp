#include "platform/volume_probe.h"

#include <blkid.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace vestrand::platform {
namespace {

struct ProbeDeleter {
  void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
using ProbeHandle = std::unique_ptr<blkid_struct_probe, ProbeDeleter>;

std::string LookUp(blkid_probe probe, const char* name) {
  const char* data = nullptr;
  std::size_t length = 0;
  if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || data == nullptr) return {};
  return std::string(data);
}

}  // namespace

std::optional<FileSystemInfo> ProbeFileSystem(const std::string& path, SystemError& error) {
  errno = 0;
  ProbeHandle probe(blkid_new_probe_from_filename(path.c_str()));
  if (!probe) {
    error.Code = errno != 0 ? errno : EIO;
    return std::nullopt;
  }
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
  error.Code = 0;
  // 0: found; 1: nothing found; -2: two file systems claim the area (not trusted); -1: error.
  int result = blkid_do_safeprobe(probe.get());
  if (result == -1) {
    // libblkid also reads the end of the device (for signatures kept there); on a failing disk
    // that read may be what failed. A file system that starts here is told by its first sectors
    // alone, so those are probed once more on their own.
    constexpr blkid_loff_t kStartBytes = 1 << 20;
    const blkid_loff_t size = std::min(blkid_probe_get_size(probe.get()), kStartBytes);
    if (size > 0 &&
        blkid_probe_set_dimension(probe.get(), 0, static_cast<blkid_loff_t>(size)) == 0) {
      blkid_reset_probe(probe.get());
      result = blkid_do_safeprobe(probe.get());
    }
  }
  if (result == -1) {
    error.Code = EIO;
    return std::nullopt;
  }
  if (result != 0) return std::nullopt;
  return FileSystemInfo{LookUp(probe.get(), "TYPE"), LookUp(probe.get(), "LABEL")};
}

}  // namespace vestrand::platform
