/*
 * Opens files and block devices for reading, reads them at given offsets and measures them. Open
 * tries the path directly and, when rights are lacking, turns to AskDiskService, which checks the
 * descriptor it gets before a ReadOnlyFile takes it over. ReadAt and QueryGeometry then work on
 * that one descriptor without moving a shared file position. Errno values travel in SystemError,
 * beside the disk service's answer if it was asked.
 */
#include "platform/read_only_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vestrand::platform {

std::string SystemError::Message() const {
  return std::strerror(Code);
}

bool SystemError::IsPermission() const {
  return Code == EACCES || Code == EPERM;
}

namespace {

// stat follows links, so a symbolic link to a device node counts as the device.
bool IsBlockDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISBLK(status.st_mode);
}

// Asks the disk service for a block device the system refused; -1 when it gives none. error
// keeps the system's errno and learns what the service said.
int AskDiskService(const std::string& path, SystemError& error) {
  // The shared pointer keeps the service alive through the request, even if another one is set
  // meanwhile.
  const auto service = CurrentDiskAccessService();
  if (!service || RunningAsRoot() || !IsBlockDevice(path)) return -1;
  ServiceAnswer answer = service->OpenReadOnly(path);
  error.Request = answer.Request;
  error.RequestAnswer = std::move(answer.Text);
  if (answer.Request != AccessRequest::Granted) return -1;
  // Whatever the service hands out, nothing here may hold a descriptor that could write.
  const int mode = ::fcntl(answer.Descriptor.Get(), F_GETFL);
  // The access mode is a field of values, not single flags, so it is masked and compared. On this
  // return answer still owns the descriptor and closes it.
  if (mode < 0 || (mode & O_ACCMODE) != O_RDONLY) {
    error.Request = AccessRequest::Failed;
    error.RequestAnswer = "the disk service handed out a descriptor that is not read-only";
    return -1;
  }
  // Without Release, answer would close the descriptor on the way out.
  return answer.Descriptor.Release();
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path, Purpose purpose, SystemError& error) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (purpose == Purpose::Query) flags |= O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  error = SystemError();
  error.Code = fd < 0 ? errno : 0;
  // If the service gives nothing, Code keeps the first refusal and fd stays -1, so the caller gets
  // a closed object.
  if (fd < 0 && error.IsPermission()) {
    const int granted = AskDiskService(path, error);
    if (granted >= 0) {
      error.Code = 0;
      return ReadOnlyFile(granted);
    }
  }
  return ReadOnlyFile(fd);
}

// Bytes read before a failure still count: if 1024 of 4096 bytes arrive and the next pread fails,
// BytesRead is 1024 and Error holds the errno.
ReadOutcome ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  ReadOutcome outcome;
  if (fd_ < 0) {
    outcome.Error.Code = EBADF;
    return outcome;
  }
  while (outcome.BytesRead < buffer.size()) {
    const auto position = offset + outcome.BytesRead;
    // off_t is signed, so a larger position would turn negative in the cast below.
    if (position > static_cast<std::uint64_t>(INT64_MAX)) {
      outcome.Error.Code = EINVAL;
      break;
    }
    const ssize_t n = ::pread(fd_, buffer.data() + outcome.BytesRead,
                              buffer.size() - outcome.BytesRead, static_cast<off_t>(position));
    if (n < 0) {
      if (errno == EINTR) continue;
      outcome.Error.Code = errno;
      break;
    }
    if (n == 0) break;  // end of file or device
    outcome.BytesRead += static_cast<std::size_t>(n);
  }
  return outcome;
}

std::optional<MediumGeometry> ReadOnlyFile::QueryGeometry(SystemError& error) const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    error.Code = errno;
    return std::nullopt;
  }
  MediumGeometry geometry;
  // A regular file keeps the defaults for all but its size: 512-byte sectors and no CHS values.
  if (S_ISREG(status.st_mode)) {
    geometry.SizeInBytes = static_cast<std::uint64_t>(status.st_size);
    return geometry;
  }
  if (!S_ISBLK(status.st_mode)) {
    error.Code = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return std::nullopt;
  }
  geometry.IsBlockDevice = true;
  std::uint64_t bytes = 0;
  if (::ioctl(fd_, BLKGETSIZE64, &bytes) != 0) {
    error.Code = errno;
    return std::nullopt;
  }
  geometry.SizeInBytes = bytes;
  // Only the size is required of a device. If this query fails or gives 0, the default of 512
  // stays, which also keeps the division below from dividing by zero.
  int sectorSize = 0;
  if (::ioctl(fd_, BLKSSZGET, &sectorSize) == 0 && sectorSize > 0) {
    geometry.LogicalSectorSize = static_cast<std::uint32_t>(sectorSize);
  }
  hd_geometry chs{};
  if (::ioctl(fd_, HDIO_GETGEO, &chs) == 0 && chs.heads != 0 && chs.sectors != 0) {
    geometry.Heads = chs.heads;
    geometry.SectorsPerTrack = chs.sectors;
    // Cylinders come from the size because the field in hd_geometry is only 16 bits wide. For
    // 1,474,560 bytes with 512-byte sectors, 2 heads and 18 sectors: 2880 / 36 = 80. A partial
    // last cylinder is dropped.
    geometry.Cylinders = static_cast<std::uint32_t>(bytes / geometry.LogicalSectorSize /
                                                    (std::uint64_t{chs.heads} * chs.sectors));
  }
  error.Code = 0;
  return geometry;
}

}  // namespace vestrand::platform
