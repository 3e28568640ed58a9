#include "platform/volume_probe.h"

#include <blkid.h>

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
  // Opened here rather than by libblkid, so that a disk the disk service opens for this user is
  // probed like any other.
  const ReadOnlyFile file = ReadOnlyFile::Open(path, ReadOnlyFile::Purpose::Read, error);
  if (!file.IsOpen()) return std::nullopt;
  ProbeHandle probe(blkid_new_probe());
  if (!probe || blkid_probe_set_device(probe.get(), file.Descriptor(), 0, 0) != 0) {
    error.Code = EIO;
    return std::nullopt;
  }
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
  error.Code = 0;
  // 0: found; 1: nothing found; -2: two file systems claim the area (not trusted); -1: error.
  const int result = blkid_do_safeprobe(probe.get());
  if (result == -1) {
    error.Code = EIO;
    return std::nullopt;
  }
  if (result != 0) return std::nullopt;
  return FileSystemInfo{LookUp(probe.get(), "TYPE"), LookUp(probe.get(), "LABEL")};
}

}  // namespace vestrand::platform
