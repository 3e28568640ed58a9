// In-memory disks for tests: sectors stamped with their own number, sectors that fail to read,
// and an opener that hands them to the read layers by path and records what happened.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "disk/sector_source.h"

namespace vestrand::test {

// An image of count sectors whose every byte holds the low byte of (sector number + offset in
// the sector / 4), and whose first eight bytes hold the sector number, so a test can tell exactly
// which sector landed where.
[[nodiscard]] std::vector<std::byte> PatternImage(std::uint64_t sectorCount,
                                                  std::uint32_t bytesPerSector = 512);
// The sector number stamped at the start of a sector-sized piece of a pattern image.
[[nodiscard]] std::uint64_t StampOf(std::span<const std::byte> sector);

// A disk held in memory whose bad sectors fail to read. A sector listed in FlakySectors fails
// that many times, then reads.
struct MemoryDisk {
  std::vector<std::byte> Image;
  std::uint32_t BytesPerSector = 512;
  std::set<std::uint64_t> BadSectors;
  std::map<std::uint64_t, int> FlakySectors;
  int ErrorCode = EIO;
  std::uint64_t ReportedBytes = 0;  // when set, the size the geometry query reports instead

  struct Read {
    std::uint64_t Offset;
    std::size_t Size;
  };
  std::vector<Read> Reads;  // every ReadAt, in order
  int Opens = 0;            // every open for reading
};

// A disk holding image, read with the given sector size.
[[nodiscard]] MemoryDisk DiskOf(std::vector<std::byte> image, std::uint32_t bytesPerSector = 512);

// Opens the MemoryDisk registered under a path; unknown paths fail with ENOENT. The disks must
// outlive the sources it hands out.
class MemoryOpener {
 public:
  MemoryDisk& Add(const std::string& path, MemoryDisk disk);
  [[nodiscard]] MemoryDisk& Disk(const std::string& path) { return disks_.at(path); }
  // A SourceOpener bound to this object.
  [[nodiscard]] disk::SourceOpener Opener();
  // One that opens paths starting "memory:" from this object, every other from the file system.
  [[nodiscard]] disk::SourceOpener OpenerWithFiles();

 private:
  std::map<std::string, MemoryDisk> disks_;
};

}  // namespace vestrand::test
