// faulty_disk: a FUSE file system of the tests' own that serves one disk image, read-only, as
// MOUNTPOINT/disk.img, and fails every read that touches one of the chosen sectors with EIO, as a
// failing disk does. Every read is answered on its own (direct I/O: no page cache, no read-ahead,
// the offset and size the reader asked for) and written to a log, so tests can count how often
// each sector was read.
//
//   faulty_disk IMAGE MOUNTPOINT [--sector-size N] [--bad LIST] [--flaky LIST] [--log FILE]
//
// LIST is comma-separated: sectors ("7"), ranges ("100-199") and, for --flaky, a count of
// failures before the sector reads ("42:2"). The log has one line per read:
// "<offset> <size> ok|EIO", appended (a test may empty the log between steps). The program runs in
// the foreground until it is unmounted or gets SIGTERM (then it unmounts).
#define FUSE_USE_VERSION 31
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFileName = "disk.img";
constexpr const char* kFilePath = "/disk.img";

struct Disk {
  int Fd = -1;
  std::uint64_t Size = 0;
  std::uint64_t SectorSize = 512;
  std::set<std::uint64_t> Bad;
  std::map<std::uint64_t, int> Flaky;  // failures left before the sector reads
  FILE* Log = nullptr;
  std::mutex Lock;
};

Disk disk;

// "7,100-199,42:2": calls add(first, last, count) for each item; false when it cannot be read.
template <typename Add>
bool ParseList(const std::string& text, Add add) {
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    char* end = nullptr;
    const std::uint64_t first = std::strtoull(item.c_str(), &end, 10);
    std::uint64_t last = first;
    int count = 1;
    if (*end == '-') last = std::strtoull(end + 1, &end, 10);
    if (*end == ':') count = static_cast<int>(std::strtol(end + 1, &end, 10));
    if (*end != '\0' || last < first) return false;
    add(first, last, count);
  }
  return true;
}

// Whether a read of [offset, offset + size) fails; flaky sectors use up one failure each.
bool Fails(std::uint64_t offset, std::uint64_t size) {
  if (size == 0) return false;
  const std::uint64_t first = offset / disk.SectorSize;
  const std::uint64_t last = (offset + size - 1) / disk.SectorSize;
  bool fails =
      disk.Bad.lower_bound(first) != disk.Bad.end() && *disk.Bad.lower_bound(first) <= last;
  for (auto it = disk.Flaky.lower_bound(first); it != disk.Flaky.end() && it->first <= last; ++it) {
    if (it->second > 0) {
      --it->second;
      fails = true;
    }
  }
  return fails;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0555;
    status->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, kFilePath) != 0) return -ENOENT;
  status->st_mode = S_IFREG | 0444;
  status->st_nlink = 1;
  status->st_size = static_cast<off_t>(disk.Size);
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, kFileName, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int Open(const char* path, fuse_file_info* info) {
  if (std::strcmp(path, kFilePath) != 0) return -ENOENT;
  if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  info->direct_io = 1;
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  const std::lock_guard<std::mutex> guard(disk.Lock);
  const auto start = static_cast<std::uint64_t>(offset);
  const std::uint64_t length =
      start >= disk.Size ? 0 : std::min<std::uint64_t>(size, disk.Size - start);
  const bool fails = Fails(start, length);
  if (disk.Log != nullptr) {
    std::fprintf(disk.Log, "%llu %zu %s\n", static_cast<unsigned long long>(start), size,
                 fails ? "EIO" : "ok");
    std::fflush(disk.Log);
  }
  if (fails) return -EIO;
  const ssize_t n = ::pread(disk.Fd, buffer, length, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
  config->direct_io = 1;
  config->kernel_cache = 0;
  // Reads as large as the reader asks for (up to 1 MiB), so one read is one request.
  connection->max_read = 1 << 20;
  return nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: faulty_disk IMAGE MOUNTPOINT [--sector-size N] [--bad LIST] "
               "[--flaky LIST] [--log FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string image = argv[1];
  std::string mountPoint = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    bool ok = true;
    if (option == "--sector-size") {
      disk.SectorSize = std::strtoull(value.c_str(), nullptr, 10);
      ok = disk.SectorSize > 0;
    } else if (option == "--bad") {
      ok = ParseList(value, [](std::uint64_t first, std::uint64_t last, int) {
        for (std::uint64_t s = first; s <= last; ++s)
          disk.Bad.insert(s);
      });
    } else if (option == "--flaky") {
      ok = ParseList(value, [](std::uint64_t first, std::uint64_t last, int count) {
        for (std::uint64_t s = first; s <= last; ++s)
          disk.Flaky[s] = count;
      });
    } else if (option == "--log") {
      disk.Log = std::fopen(value.c_str(), "a");
      ok = disk.Log != nullptr;
    } else {
      ok = false;
    }
    if (!ok) return Usage();
  }
  disk.Fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (disk.Fd < 0 || ::fstat(disk.Fd, &status) != 0) {
    std::fprintf(stderr, "faulty_disk: cannot read %s: %s\n", image.c_str(), std::strerror(errno));
    return 1;
  }
  disk.Size = static_cast<std::uint64_t>(status.st_size);

  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.read = Read;
  operations.init = Init;
  std::vector<std::string> arguments = {
      "faulty_disk", mountPoint, "-f",
      "-s",          "-o",       "ro,fsname=faulty_disk,subtype=faulty_disk,max_read=1048576"};
  std::vector<char*> pointers;
  for (auto& argument : arguments)
    pointers.push_back(argument.data());
  return fuse_main(static_cast<int>(pointers.size()), pointers.data(), &operations, nullptr);
}
