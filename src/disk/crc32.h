// CRC-32 as GUID partition tables, zip and Ethernet use it: the reflected polynomial 0xEDB88320,
// starting from all ones and inverted at the end. The table is built at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vestrand::disk {

inline constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t value = 0; value < table.size(); ++value) {
    std::uint32_t crc = value;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
    table[value] = crc;
  }
  return table;
}();

// The CRC of bytes; with previous, the CRC of some earlier bytes, the CRC of those followed by
// these, so a long stretch can be checked piece by piece.
[[nodiscard]] constexpr std::uint32_t Crc32(std::span<const std::byte> bytes,
                                            std::uint32_t previous = 0) {
  std::uint32_t crc = ~previous;
  for (const std::byte b : bytes) {
    crc = kCrc32Table[(crc ^ std::to_integer<std::uint32_t>(b)) & 0xFFU] ^ (crc >> 8);
  }
  return ~crc;
}

// The standard check value: the CRC of the ASCII digits "123456789".
static_assert([] {
  constexpr std::array<std::byte, 9> digits{std::byte{'1'}, std::byte{'2'}, std::byte{'3'},
                                            std::byte{'4'}, std::byte{'5'}, std::byte{'6'},
                                            std::byte{'7'}, std::byte{'8'}, std::byte{'9'}};
  return Crc32(digits) == 0xCBF43926U;
}());

}  // namespace vestrand::disk
