// Where sectors come from: a device node or image file, or memory.
//
// The read layers address what they read by path and open it through a SourceOpener, so tests
// and fuzz targets can put an in-memory image (or a failing one) where a disk would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/read_only_file.h"

namespace vestrand::disk {

using platform::MediumGeometry;
using platform::ReadOutcome;
using platform::SystemError;

class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Reads up to buffer.size() bytes at offset; fewer bytes without an error means the end.
  [[nodiscard]] virtual ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> buffer) = 0;
  [[nodiscard]] virtual std::optional<MediumGeometry> QueryGeometry(SystemError& error) = 0;
};

enum class OpenPurpose { Read, Query };

// Opens path for the given purpose; returns null and sets error when it cannot.
using SourceOpener = std::function<std::unique_ptr<SectorSource>(
    const std::string& path, OpenPurpose purpose, SystemError& error)>;

// The opener for real devices and image files: read-only, through the platform layer.
[[nodiscard]] std::unique_ptr<SectorSource> OpenReadOnlySource(const std::string& path,
                                                               OpenPurpose purpose,
                                                               SystemError& error);

// An image held in memory that the caller keeps alive; reads never fail inside it.
class MemorySectorSource final : public SectorSource {
 public:
  explicit MemorySectorSource(std::span<const std::byte> image, std::uint32_t sectorSize = 512)
      : image_(image), sectorSize_(sectorSize) {}
  [[nodiscard]] ReadOutcome ReadAt(std::uint64_t offset, std::span<std::byte> buffer) override;
  [[nodiscard]] std::optional<MediumGeometry> QueryGeometry(SystemError& error) override;

 private:
  std::span<const std::byte> image_;
  std::uint32_t sectorSize_;
};

}  // namespace vestrand::disk
