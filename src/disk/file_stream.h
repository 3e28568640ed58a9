// A file's data as a read-only stream of bytes, whatever the file system holds it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vestrand::disk {

enum class StreamOrigin { Begin, Current, End };

// Read copies from Position on and moves Position by what it copied; a reader stops where Read
// returns 0 (the end, or data that cannot be read at all). Seek moves Position from the start,
// the current place or the end; reads from outside 0 to Size deliver nothing. A stream refers to
// its drive without owning it.
class TFileStream {
 public:
  TFileStream() = default;
  virtual ~TFileStream() = default;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Bytes copied into buffer; 0 at the end or when the data cannot be read.
  [[nodiscard]] virtual std::size_t Read(std::span<std::byte> buffer) = 0;
  // The new Position.
  virtual std::int64_t Seek(std::int64_t offset, StreamOrigin origin) = 0;
  [[nodiscard]] virtual std::int64_t Position() const = 0;
  [[nodiscard]] virtual std::uint64_t Size() const = 0;
};

}  // namespace vestrand::disk
