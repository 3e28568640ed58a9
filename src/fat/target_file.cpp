#include "fat/target_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vestrand::fat {

TargetFile::TargetFile(std::filesystem::path path) : path_(std::move(path)) {
  // O_NOFOLLOW: a link planted under the name must not lead the data out of the target folder.
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd_ < 0 && errno == EINTR);
  opened_ = fd_ >= 0;
}

TargetFile::~TargetFile() { (void)Close(); }

bool TargetFile::Write(std::span<const std::byte> bytes) {
  while (Ok() && !bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return Ok();
}

bool TargetFile::Close() {
  if (fd_ < 0) return !failed_;
  if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
  fd_ = -1;
  return !failed_;
}

void TargetFile::Remove() {
  (void)Close();
  if (!opened_) return;  // never delete what was there before
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace vestrand::fat
