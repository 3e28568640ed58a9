/*
 * Creates and fills regular files through raw descriptors and hands failures back as errno values
 * in a SystemError. Open checks the name, opens it and checks the result again before an
 * ImageOutputFile owns the descriptor; WriteAt, Resize and SyncData then act on it until Close or
 * the destructor gives it up. WriteAt and ReplaceFileContents share WriteAll, which turns partial
 * writes into whole ones. ReplaceFileContents needs no ImageOutputFile: it fills a temporary file
 * and renames it at the end.
 */
#include "platform/image_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>

namespace vestrand::platform {
namespace {

// A signal can interrupt open before it finishes, so EINTR means try again. mode counts only with
// O_CREAT, and the umask narrows it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int FlagsOf(ImageOutputFile::Mode mode) {
  // O_NOFOLLOW: a link planted under the name must not send the image somewhere else.
  constexpr int kCommon = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  switch (mode) {
    // O_EXCL makes the test for an existing file and its creation one step; a name already taken
    // fails with EEXIST.
    case ImageOutputFile::Mode::CreateNew:
      return kCommon | O_CREAT | O_EXCL;
    // O_TRUNC is left out on purpose: Open empties the file itself, once fstat has shown that it
    // is a regular one.
    case ImageOutputFile::Mode::Replace:
      return kCommon | O_CREAT;
    case ImageOutputFile::Mode::OpenExisting:
      break;
  }
  return kCommon;
}

// Moves on by what each pwrite took: if 4 of 10 bytes at offset 100 are written, the next round
// writes 6 at 104. Empty input succeeds without a call.
bool WriteAll(int fd, std::uint64_t offset, std::span<const std::byte> bytes, SystemError& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A count of 0 sets no errno, so ENOSPC stands in for it; going on instead could loop
      // forever.
      error.Code = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

ImageOutputFile::~ImageOutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

ImageOutputFile::ImageOutputFile(ImageOutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

ImageOutputFile& ImageOutputFile::operator=(ImageOutputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ImageOutputFile ImageOutputFile::Open(const std::filesystem::path& path, Mode mode,
                                      SystemError& error) {
  // A device or a pipe under the name is refused before it is opened for writing.
  struct stat status {};
  // lstat sees a link itself, not its target. A failing lstat is no error here, since a file about
  // to be created has no entry yet.
  if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    error.Code = S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
    return {};
  }
  const int fd = OpenRetrying(path.c_str(), FlagsOf(mode), 0666);
  if (fd < 0) {
    error.Code = errno;
    return {};
  }
  ImageOutputFile file(fd);
  // The name may have changed hands since lstat, so the check is repeated on what was really
  // opened. file already owns fd, so each early return closes it.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error.Code = EINVAL;
    return {};
  }
  if (mode == Mode::Replace && ::ftruncate(fd, 0) != 0) {
    error.Code = errno;
    return {};
  }
  error.Code = 0;
  return file;
}

std::optional<std::uint64_t> ImageOutputFile::Size(SystemError& error) const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    error.Code = errno;
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

bool ImageOutputFile::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes,
                              SystemError& error) const {
  return WriteAll(fd_, offset, bytes, error);
}

bool ImageOutputFile::Resize(std::uint64_t size, SystemError& error) const {
  if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
  error.Code = errno;
  return false;
}

bool ImageOutputFile::SyncData(SystemError& error) const {
  if (::fdatasync(fd_) == 0) return true;
  error.Code = errno;
  return false;
}

bool ImageOutputFile::Close(SystemError& error) {
  if (fd_ < 0) return true;
  // fd_ is cleared before the result is known, so the destructor never closes the number a second
  // time. Linux frees the descriptor even on EINTR, which is why that counts as closed.
  const int result = ::close(std::exchange(fd_, -1));
  if (result != 0 && errno != EINTR) {
    error.Code = errno;
    return false;
  }
  return true;
}

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view text,
                         SystemError& error) {
  // The temporary file lies in the same folder because rename cannot cross file systems.
  std::filesystem::path temporary = path;
  temporary += ".new";
  const int fd =
      OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    error.Code = errno;
    return false;
  }
  const bool written = WriteAll(fd, 0, std::as_bytes(std::span(text.data(), text.size())), error);
  bool synced = written;
  // The text must be on the medium before the rename, or a crash could leave the name on an
  // incomplete file.
  if (written && ::fsync(fd) != 0) {
    error.Code = errno;
    synced = false;
  }
  ::close(fd);
  if (synced && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  // A failed write or sync has already set error; only a failed rename still has its errno to
  // save, before unlink can overwrite it.
  if (synced) error.Code = errno;
  ::unlink(temporary.c_str());
  return false;
}

std::uint64_t AllocatedBytesOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  // st_blocks counts 512-byte units whatever the file system's block size.
  constexpr std::uint64_t kStatBlockBytes = 512;
  return static_cast<std::uint64_t>(status.st_blocks) * kStatBlockBytes;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, SystemError& error) {
  std::error_code status;
  if (!std::filesystem::exists(path, status)) {
    // exists also returns false when the lookup itself fails; status then holds the reason, and is
    // clear when the file is simply absent.
    error.Code = status ? status.value() : ENOENT;
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error.Code = EACCES;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  error.Code = 0;
  return text.str();
}

}  // namespace vestrand::platform
