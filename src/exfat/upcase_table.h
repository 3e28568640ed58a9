// The up-case table of an exFAT volume: which upper-case character each UTF-16 unit stands for
// when names are compared (exFAT compares names without regard to case, by this table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::exfat {

class UpcaseTable {
 public:
  // A table that maps a-z to A-Z and leaves everything else alone, for volumes whose own table
  // cannot be read.
  UpcaseTable();

  // Decodes a table as stored: UTF-16 units, the upper case of unit 0, 1, 2 and so on, where a
  // unit FFFF followed by a count n stands for n units that map to themselves. Units the table
  // does not reach map to themselves. Empty when checksum is given and differs from the
  // table's, or when the bytes are no whole number of units.
  [[nodiscard]] static std::optional<UpcaseTable> Decode(std::span<const std::byte> stored,
                                                         std::optional<std::uint32_t> checksum);

  // The table checksum: the boot checksum's rotate-and-add over every byte.
  [[nodiscard]] static std::uint32_t Checksum(std::span<const std::byte> stored);

  [[nodiscard]] char16_t Map(char16_t unit) const { return map_[unit]; }
  [[nodiscard]] std::u16string Upcase(std::u16string_view name) const;
  // The name hash a stream extension entry keeps of its up-cased name.
  [[nodiscard]] std::uint16_t NameHash(std::u16string_view name) const;
  // True for names that differ at most in case, as the volume compares them.
  [[nodiscard]] bool SameName(std::u16string_view a, std::u16string_view b) const;
  // The same for names in UTF-8, as items show them.
  [[nodiscard]] bool SameName(std::string_view a, std::string_view b) const;
  // A UTF-8 name with every unit up-cased: names that are the same name give the same text.
  [[nodiscard]] std::string UpcaseUtf8(std::string_view name) const;

  // True when the table came from the volume rather than the a-z fallback.
  [[nodiscard]] bool FromVolume() const { return fromVolume_; }

 private:
  std::vector<char16_t> map_;
  bool fromVolume_ = false;
};

}  // namespace vestrand::exfat
