#include "fat/target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;

// Calls an interruptible system call again while a signal interrupts it.
template <typename Call>
auto Retrying(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR)
    result = call();
  return result;
}

// O_PATH: the folder is only a place to make names in; it needs no read permission.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

}  // namespace

TargetFolder TargetFolder::Open(const fs::path& path) {
  return TargetFolder(Retrying([&] { return ::open(path.c_str(), kFolderFlags); }));
}

TargetFolder TargetFolder::OpenFolder(const std::string& name) const {
  if (!Ok()) return {};
  return TargetFolder(
      Retrying([&] { return ::openat(Descriptor(), name.c_str(), kFolderFlags | O_NOFOLLOW); }));
}

fs::file_type TargetFolder::TypeOf(const std::string& name) const {
  // A folder that could not be opened holds nothing: making an entry there fails and says so.
  if (!Ok()) return fs::file_type::not_found;
  struct stat status {};
  if (::fstatat(Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? fs::file_type::not_found : fs::file_type::unknown;
  }
  switch (status.st_mode & S_IFMT) {
    case S_IFDIR:
      return fs::file_type::directory;
    case S_IFREG:
      return fs::file_type::regular;
    case S_IFLNK:
      return fs::file_type::symlink;
    default:
      return fs::file_type::unknown;
  }
}

bool TargetFolder::MakeFolder(const std::string& name) const {
  return Ok() && ::mkdirat(Descriptor(), name.c_str(), 0777) == 0;
}

bool TargetFolder::SetModified(const std::string& name, std::time_t time) const {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {time, 0}};
  return Ok() && ::utimensat(Descriptor(), name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

TargetFile::TargetFile(const TargetFolder& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {
  // O_NOFOLLOW: a link planted under the name must not lead the data out of the target folder.
  if (folder_.Ok()) {
    fd_ = Retrying([&] {
      return ::openat(folder_.Descriptor(), name_.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    });
  }
  opened_ = fd_ >= 0;
}

TargetFile::~TargetFile() {
  (void)Close();
}

bool TargetFile::Write(std::span<const std::byte> bytes) {
  while (Ok() && !bytes.empty()) {
    const ssize_t written = Retrying([&] { return ::write(fd_, bytes.data(), bytes.size()); });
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
  (void)::unlinkat(folder_.Descriptor(), name_.c_str(), 0);
}

}  // namespace vestrand::fat
