/*
 * Puts two kinds of storage behind one sector interface: an open read-only platform file, whose
 * calls are passed straight on, and a span of bytes in memory. The opener returns the file-backed
 * kind through the base pointer, so callers read either kind the same way.
 */
#include "disk/sector_source.h"

#include <algorithm>
#include <cstring>

namespace vestrand::disk {
namespace {

class FileSectorSource final : public SectorSource {
 public:
  explicit FileSectorSource(platform::ReadOnlyFile file) : file_(std::move(file)) {}
  [[nodiscard]] ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> buffer) override {
    return file_.ReadAt(offset, buffer);
  }
  [[nodiscard]] std::optional<MediumGeometry> QueryGeometry(SystemError& error) override {
    return file_.QueryGeometry(error);
  }

 private:
  platform::ReadOnlyFile file_;
};

}  // namespace

std::unique_ptr<SectorSource> OpenReadOnlySource(const std::string& path, OpenPurpose purpose,
                                                 SystemError& error) {
  auto file = platform::ReadOnlyFile::Open(path,
                                           purpose == OpenPurpose::Query
                                               ? platform::ReadOnlyFile::Purpose::Query
                                               : platform::ReadOnlyFile::Purpose::Read,
                                           error);
  if (!file.IsOpen()) return nullptr;
  return std::make_unique<FileSectorSource>(std::move(file));
}

ReadOutcome MemorySectorSource::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) {
  ReadOutcome outcome;
  // An offset at or past the end copies nothing; the test also keeps the subtraction below from
  // wrapping.
  if (offset >= image_.size()) return outcome;
  // At offset 600 of a 1000-byte image, a 512-byte buffer receives 400 bytes. The minimum never
  // exceeds buffer.size(), so the cast loses nothing.
  outcome.BytesRead =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), image_.size() - offset));
  std::memcpy(buffer.data(), image_.data() + offset, outcome.BytesRead);
  return outcome;
}

std::optional<MediumGeometry> MemorySectorSource::QueryGeometry(SystemError& error) {
  error.Code = 0;
  MediumGeometry geometry;
  geometry.SizeInBytes = image_.size();
  geometry.LogicalSectorSize = sectorSize_;
  return geometry;
}

}  // namespace vestrand::disk
