// A file or block device opened for reading only.
//
// Everything Vestrand examines (disks, partitions, image files) is opened through this class, with
// O_RDONLY | O_CLOEXEC and read with pread, so no code path can write to it. The class owns the
// file descriptor and closes it when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/disk_access.h"

namespace vestrand::platform {

// An errno value; Code 0 means success. When the system refused a block device for lack of
// rights and the disk service was asked instead (disk_access.h), Request and RequestAnswer say
// what came of it.
struct SystemError {
  int Code = 0;
  AccessRequest Request = AccessRequest::NotMade;
  std::string RequestAnswer;                  // the service's own words when it refused or failed
  [[nodiscard]] std::string Message() const;  // strerror text, e.g. "Permission denied"
  // The open failed for lack of rights (EACCES or EPERM).
  [[nodiscard]] bool IsPermission() const;
};

// What a block device or image file tells about its size and layout.
struct MediumGeometry {
  std::uint64_t SizeInBytes = 0;
  std::uint32_t LogicalSectorSize = 512;
  // CHS values where the device answers HDIO_GETGEO; 0 otherwise (image files, NVMe, ...).
  std::uint32_t Heads = 0;
  std::uint32_t SectorsPerTrack = 0;
  std::uint32_t Cylinders = 0;
  bool IsBlockDevice = false;
};

// Result of one pread: the bytes delivered, or the errno of the failure.
struct ReadOutcome {
  std::size_t BytesRead = 0;
  SystemError Error;
};

class ReadOnlyFile {
 public:
  enum class Purpose {
    Read,   // plain reads
    Query,  // geometry queries only: O_NONBLOCK too, so an empty drive answers at once
  };

  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens path read-only. When the system refuses a block device for lack of rights, the disk
  // service (disk_access.h) is asked for a read-only descriptor instead. On failure the returned
  // object is closed and error holds errno (and what the service said, when it was asked).
  [[nodiscard]] static ReadOnlyFile Open(const std::string& path, Purpose purpose,
                                         SystemError& error);

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // The descriptor, for libraries that read through one (libblkid); it stays owned here.
  [[nodiscard]] int Descriptor() const { return fd_; }

  // Reads up to buffer.size() bytes at offset, retrying interrupted and partial reads. Fewer bytes
  // than asked without an error means the end of the file or device was reached.
  [[nodiscard]] ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const;

  // Size and sector size: BLKGETSIZE64, BLKSSZGET and HDIO_GETGEO on block devices, the file size
  // (with 512-byte sectors) on regular files. Fails with EISDIR on folders, EINVAL on other kinds.
  [[nodiscard]] std::optional<MediumGeometry> QueryGeometry(SystemError& error) const;

 private:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vestrand::platform
