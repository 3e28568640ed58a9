// Little-endian loads from on-disk structures, by byte offset. Every on-disk layout is parsed with
// these and named offsets, never by casting a packed struct onto a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vestrand::disk {

[[nodiscard]] inline std::uint8_t Load8(std::span<const std::byte> bytes, std::size_t offset) {
  return std::to_integer<std::uint8_t>(bytes[offset]);
}

[[nodiscard]] inline std::uint16_t Load16(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(Load8(bytes, offset) | Load8(bytes, offset + 1) << 8);
}

[[nodiscard]] inline std::uint32_t Load32(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(Load16(bytes, offset)) |
         static_cast<std::uint32_t>(Load16(bytes, offset + 2)) << 16;
}

[[nodiscard]] inline std::uint64_t Load64(std::span<const std::byte> bytes, std::size_t offset) {
  return Load32(bytes, offset) | std::uint64_t{Load32(bytes, offset + 4)} << 32;
}

}  // namespace vestrand::disk
