#include "platform/volume_probe.h"

#include <blkid.h>
#include <fcntl.h>
#include <unistd.h>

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

// 0: found; 1: nothing found; -2: two file systems claim the area (not trusted); any other
// negative value: an error (-1, or -errno from newer libblkid, -5 for a failed read).
constexpr int kAmbivalent = -2;
[[nodiscard]] bool Failed(int result) {
  return result < 0 && result != kAmbivalent;
}

int ProbeSuperblocks(blkid_probe probe) {
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
  return blkid_do_safeprobe(probe);
}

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
  error.Code = 0;
  int result = ProbeSuperblocks(probe.get());
  if (Failed(result) || result == 1) {
    // libblkid also reads the end of the device (for signatures kept there); on a failing disk
    // that read may fail, and libblkid then reports an error or, as often, nothing found. A file
    // system that starts here is told by its first sectors alone, so those are probed once more
    // on their own.
    constexpr blkid_loff_t kStartBytes = 1 << 20;
    const blkid_loff_t size = std::min(blkid_probe_get_size(probe.get()), kStartBytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ProbeHandle start(blkid_new_probe());
    if (fd >= 0 && start && size > 0 && blkid_probe_set_device(start.get(), fd, 0, size) == 0) {
      result = ProbeSuperblocks(start.get());
      if (result == 0) probe = std::move(start);
    }
    if (fd >= 0) ::close(fd);
  }
  if (Failed(result)) {
    error.Code = EIO;
    return std::nullopt;
  }
  if (result != 0) return std::nullopt;
  return FileSystemInfo{LookUp(probe.get(), "TYPE"), LookUp(probe.get(), "LABEL")};
}

}  // namespace vestrand::platform
