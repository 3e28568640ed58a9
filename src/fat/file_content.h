// A FAT file's data as a read-only stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fat/fat_drive.h"

namespace vestrand::fat {

enum class SeekOrigin { Begin, Current, End };

// Reads a file's data along its chain in a FAT copy, or as consecutive clusters (fatMode 0).
// Read advances Position as well as the read position, so a reader can stop where Position
// reaches Size or where Read returns 0.
class TFATStream {
 public:
  TFATStream(TFATdrive& drive, std::uint8_t fatMode, std::uint32_t size,
             std::uint32_t firstCluster);

  // Bytes copied into buffer; 0 at the end or when the data cannot be read.
  [[nodiscard]] std::size_t Read(std::span<std::byte> buffer);
  // Moves Position; the read position follows when the new place lies inside the file.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);

  [[nodiscard]] std::int64_t Position() const { return position_; }
  [[nodiscard]] std::uint32_t Size() const { return size_; }

 private:
  TFATdrive& drive_;
  std::uint8_t fatMode_;
  std::uint32_t size_;
  std::int64_t position_ = 0;
  TReadPosition readPos_;
};

}  // namespace vestrand::fat
