/*
 * Maps UTF-16 units to upper case for comparing and hashing names. A table starts with a built-in
 * mapping of a to z, or Decode expands the compressed one stored on a volume. Comparison, hashing
 * and conversion all go unit by unit through the same map, so they agree on which names are equal.
 * UTF-8 names are converted to UTF-16 first.
 */
#include "exfat/upcase_table.h"

#include "disk/helpers.h"
#include "disk/little_endian.h"
#include "exfat/exfat_format.h"

namespace vestrand::exfat {
namespace {

constexpr std::size_t kUnits = 0x10000;
constexpr std::uint16_t kIdentityRun = 0xFFFF;

// UTF-16 units of a UTF-8 name, characters past U+FFFF as surrogate pairs.
std::u16string Utf16Of(std::string_view name) {
  std::u16string units;
  for (const char32_t c : disk::DecodeUtf8(name)) {
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
      const char32_t above = c - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    }
  }
  return units;
}

}  // namespace

UpcaseTable::UpcaseTable() : map_(kUnits) {
  for (std::size_t unit = 0; unit < kUnits; ++unit)
    map_[unit] = static_cast<char16_t>(unit);
  for (char16_t unit = u'a'; unit <= u'z'; ++unit) {
    map_[unit] = static_cast<char16_t>(unit - u'a' + u'A');
  }
}

// Runs over the bytes as stored, before identity runs are expanded.
std::uint32_t UpcaseTable::Checksum(std::span<const std::byte> stored) {
  std::uint32_t checksum = 0;
  for (const std::byte b : stored) {
    checksum = AddToChecksum32(checksum, std::to_integer<std::uint8_t>(b));
  }
  return checksum;
}

std::optional<UpcaseTable> UpcaseTable::Decode(std::span<const std::byte> stored,
                                               std::optional<std::uint32_t> checksum) {
  if (stored.size() % 2 != 0 || stored.empty()) return std::nullopt;
  if (checksum && Checksum(stored) != *checksum) return std::nullopt;
  UpcaseTable table;
  // Clears the built-in a to z mapping, so that units the stored table skips or does not reach map
  // to themselves.
  for (std::size_t unit = 0; unit < kUnits; ++unit)
    table.map_[unit] = static_cast<char16_t>(unit);
  std::size_t next = 0;  // the unit whose upper case comes next
  for (std::size_t at = 0; at + 1 < stored.size() && next < kUnits; at += 2) {
    const std::uint16_t value = disk::Load16(stored, at);
    // FFFF and a count skip that many units: FFFF 0061 0041 passes over 97 units, then maps a to
    // A. An FFFF in the last place has no count and is taken as a plain value. A count that leads
    // past the last unit ends the loop.
    if (value == kIdentityRun && at + 3 < stored.size()) {
      next += disk::Load16(stored, at + 2);  // those units stay as they are
      at += 2;
      continue;
    }
    table.map_[next++] = static_cast<char16_t>(value);
  }
  table.fromVolume_ = true;
  return table;
}

std::u16string UpcaseTable::Upcase(std::u16string_view name) const {
  std::u16string result(name);
  for (char16_t& unit : result)
    unit = Map(unit);
  return result;
}

std::uint16_t UpcaseTable::NameHash(std::u16string_view name) const {
  std::uint16_t hash = 0;
  for (const char16_t unit : name) {
    const char16_t upper = Map(unit);
    // The low byte goes first, as the units lie on the disk. Hashing the upper case gives names
    // that differ only in case the same hash.
    hash = AddToChecksum16(hash, static_cast<std::uint8_t>(upper & 0xFFu));
    hash = AddToChecksum16(hash, static_cast<std::uint8_t>(upper >> 8));
  }
  return hash;
}

bool UpcaseTable::SameName(std::string_view a, std::string_view b) const {
  return SameName(Utf16Of(a), Utf16Of(b));
}

std::string UpcaseTable::UpcaseUtf8(std::string_view name) const {
  const std::u16string upper = Upcase(Utf16Of(name));
  const std::vector<std::uint16_t> units(upper.begin(), upper.end());
  return disk::WideCharsToString(units);
}

bool UpcaseTable::SameName(std::u16string_view a, std::u16string_view b) const {
  // Mapping replaces one unit by one unit, so names of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Map(a[i]) != Map(b[i])) return false;
  }
  return true;
}

}  // namespace vestrand::exfat
