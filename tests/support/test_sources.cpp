/*
 * Serves sector reads from memory, so tests can decide which sectors fail and see afterwards what
 * was read. An opener looks up the disk by path and returns a source that refers to that same
 * disk; reads through the source append to the disk's record and use up its flaky counts. Several
 * sources opened on one path therefore share this state, and the test sees it through the same
 * disk object.
 */
#include "support/test_sources.h"

#include <algorithm>
#include <cstring>

namespace vestrand::test {
namespace {

class MemoryDiskSource final : public disk::SectorSource {
 public:
  explicit MemoryDiskSource(MemoryDisk& disk) : disk_(disk) {}

  disk::ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> buffer) override {
    disk_.Reads.push_back({offset, buffer.size()});
    disk::ReadOutcome outcome;
    // Reads are cut at the end of the image: with 1024 bytes, 1024 asked at offset 512 gives 512.
    // A read starting at or past the end copies nothing.
    const std::uint64_t end = std::min<std::uint64_t>(offset + buffer.size(), disk_.Image.size());
    // Visits each sector the read touches, even partly: from offset 700 with 512-byte sectors it
    // checks sector 1, then jumps to 1024, the start of sector 2.
    for (std::uint64_t at = offset; at < end;
         at = (at / disk_.BytesPerSector + 1) * disk_.BytesPerSector) {
      // The first failing sector ends the whole read with no data copied, so flaky sectors behind
      // it keep their counts.
      if (Fails(at / disk_.BytesPerSector)) {
        outcome.Error.Code = disk_.ErrorCode;
        return outcome;
      }
    }
    if (offset < end) {
      outcome.BytesRead = static_cast<std::size_t>(end - offset);
      std::memcpy(buffer.data(), disk_.Image.data() + offset, outcome.BytesRead);
    }
    return outcome;
  }

  std::optional<disk::MediumGeometry> QueryGeometry(disk::SystemError& error) override {
    error.Code = 0;
    disk::MediumGeometry geometry;
    // A reported size lets a test claim a huge disk without holding its bytes.
    geometry.SizeInBytes = disk_.ReportedBytes != 0 ? disk_.ReportedBytes : disk_.Image.size();
    geometry.LogicalSectorSize = disk_.BytesPerSector;
    return geometry;
  }

 private:
  // Changes state: a flaky count of 2 fails two checks and passes the third. A sector that is also
  // in BadSectors fails without using up its count.
  bool Fails(std::uint64_t sector) {
    if (disk_.BadSectors.contains(sector)) return true;
    const auto flaky = disk_.FlakySectors.find(sector);
    if (flaky == disk_.FlakySectors.end() || flaky->second == 0) return false;
    --flaky->second;
    return true;
  }

  MemoryDisk& disk_;
};

}  // namespace

std::vector<std::byte> PatternImage(std::uint64_t sectorCount, std::uint32_t bytesPerSector) {
  std::vector<std::byte> image(sectorCount * bytesPerSector);
  for (std::uint64_t sector = 0; sector < sectorCount; ++sector) {
    std::byte* start = image.data() + sector * bytesPerSector;
    for (std::uint32_t i = 0; i < bytesPerSector; ++i) {
      start[i] = static_cast<std::byte>((sector + i / 4) & 0xFF);
    }
    // Must follow the fill, which would overwrite it. Sectors need at least eight bytes, or the
    // stamp runs into the next one.
    std::memcpy(start, &sector, sizeof sector);
  }
  return image;
}

std::uint64_t StampOf(std::span<const std::byte> sector) {
  std::uint64_t stamp = 0;
  std::memcpy(&stamp, sector.data(), sizeof stamp);
  return stamp;
}

MemoryDisk DiskOf(std::vector<std::byte> image, std::uint32_t bytesPerSector) {
  MemoryDisk disk;
  disk.Image = std::move(image);
  disk.BytesPerSector = bytesPerSector;
  return disk;
}

MemoryDisk& MemoryOpener::Add(const std::string& path, MemoryDisk disk) {
  // A second disk under the same path replaces the first. Map nodes do not move, so the returned
  // reference stays good while other disks are added.
  return disks_.insert_or_assign(path, std::move(disk)).first->second;
}

disk::SourceOpener MemoryOpener::Opener() {
  return [this](const std::string& path, disk::OpenPurpose purpose,
                disk::SystemError& error) -> std::unique_ptr<disk::SectorSource> {
    const auto it = disks_.find(path);
    if (it == disks_.end()) {
      error.Code = ENOENT;
      return nullptr;
    }
    if (purpose == disk::OpenPurpose::Read) ++it->second.Opens;
    error.Code = 0;
    return std::make_unique<MemoryDiskSource>(it->second);
  };
}

disk::SourceOpener MemoryOpener::OpenerWithFiles() {
  // The copied opener still points to this object. The prefix is not stripped, so a disk must be
  // registered with "memory:" in its path.
  return [memory = Opener()](const std::string& path, disk::OpenPurpose purpose,
                             disk::SystemError& error) -> std::unique_ptr<disk::SectorSource> {
    if (path.starts_with("memory:")) return memory(path, purpose, error);
    return disk::OpenReadOnlySource(path, purpose, error);
  };
}

}  // namespace vestrand::test
