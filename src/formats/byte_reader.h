// Reads a ByteSource for the format walks: little pieces at any offset (headers, lengths), and
// long stretches searched or checksummed piece by piece, through one window of kWindowSize bytes.
// Everything past End() is out of reach: End() is the source's size, or less when the walk is
// given a limit or the source answers short before its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "formats/byte_source.h"

namespace vestrand::formats {

class ByteReader {
 public:
  static constexpr std::size_t kWindowSize = 128 * 1024;

  // Reads source up to limit bytes (or its size, whichever is smaller). The source is the
  // caller's and must outlive the reader.
  ByteReader(ByteSource& source, std::uint64_t limit);
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  [[nodiscard]] std::uint64_t End() const { return end_; }
  // True when the count bytes at offset all lie before End(). Never overflows.
  [[nodiscard]] bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= end_ && count <= end_ - offset;
  }

  // The count bytes at offset (count at most kWindowSize), valid until the next call; empty when
  // they do not all lie before End().
  [[nodiscard]] std::span<const std::byte> Bytes(std::uint64_t offset, std::size_t count);

  [[nodiscard]] std::optional<std::uint8_t> U8(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint16_t> U16Le(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint32_t> U32Le(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint64_t> U64Le(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint16_t> U16Be(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint32_t> U32Be(std::uint64_t offset);
  [[nodiscard]] std::optional<std::uint64_t> U64Be(std::uint64_t offset);

  // True when text stands at offset.
  [[nodiscard]] bool Matches(std::uint64_t offset, std::string_view text);
  // The first byte from offset on that differs from text, or End() when the bytes end first;
  // nullopt when text stands there whole.
  [[nodiscard]] std::optional<std::uint64_t> Mismatch(std::uint64_t offset, std::string_view text);
  // True when the count bytes at a and at b are the same (both before End()).
  [[nodiscard]] bool SameBytes(std::uint64_t a, std::uint64_t b, std::uint64_t count);

  // The first position in [from, to) where text begins and ends before to (and End()).
  [[nodiscard]] std::optional<std::uint64_t> Find(std::string_view text, std::uint64_t from,
                                                  std::uint64_t to);
  // The last such position.
  [[nodiscard]] std::optional<std::uint64_t> FindLast(std::string_view text, std::uint64_t from,
                                                      std::uint64_t to);
  // The CRC-32 (as zip and PNG use it) of the count bytes at offset; nullopt when they do not all
  // lie before End().
  [[nodiscard]] std::optional<std::uint32_t> Crc32Of(std::uint64_t offset, std::uint64_t count);

 private:
  // Makes the count bytes at offset available in the window, reading at least readAhead bytes
  // when it has to read; false when they do not all lie before End().
  [[nodiscard]] bool Load(std::uint64_t offset, std::size_t count, std::size_t readAhead);
  [[nodiscard]] std::span<const std::byte> Loaded(std::uint64_t offset, std::size_t count) const;

  ByteSource& source_;
  std::uint64_t end_;
  std::unique_ptr<std::byte[]> window_;  // kWindowSize bytes
  std::uint64_t windowStart_ = 0;
  std::size_t windowLength_ = 0;
};

}  // namespace vestrand::formats
