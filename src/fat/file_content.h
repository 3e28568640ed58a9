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

  // Bytes copied into buffer; 0 at the end, where the data ends before the size (see
  // MissingBytes) or when the user aborted at a read error (see Aborted).
  [[nodiscard]] std::size_t Read(std::span<std::byte> buffer);
  // Moves Position; the read position follows when the new place lies inside the file.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);

  [[nodiscard]] std::int64_t Position() const { return position_; }
  [[nodiscard]] std::uint32_t Size() const { return size_; }
  // Bytes of the size that the file's data does not reach (its chain ended first).
  [[nodiscard]] std::uint32_t MissingBytes() const { return readPos_.MissingBytes(); }
  // Why the data ended, when it ended before the size.
  [[nodiscard]] ChainEnd End() const { return readPos_.End; }
  // The last read stopped because the user answered Abort at a read error.
  [[nodiscard]] bool Aborted() const { return aborted_; }

 private:
  TFATdrive& drive_;
  std::uint8_t fatMode_;
  std::uint32_t size_;
  std::int64_t position_ = 0;
  TReadPosition readPos_;
  bool aborted_ = false;
};

}  // namespace vestrand::fat
