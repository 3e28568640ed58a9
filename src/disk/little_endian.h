// Little-endian loads from on-disk structures, by byte offset (and stores, for the boot records
// rebuilt in memory). Every on-disk layout is parsed with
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

// The low 16 or 32 bits of value at offset.
inline void Store16(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value) {
  bytes[offset] = static_cast<std::byte>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::byte>((value >> 8) & 0xFF);
}

inline void Store32(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value) {
  Store16(bytes, offset, value & 0xFFFF);
  Store16(bytes, offset + 2, (value >> 16) & 0xFFFF);
}

}  // namespace vestrand::disk
