// One 32-byte directory record, read-only, with the fields the engine looks at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "disk/little_endian.h"
#include "fat/fat_format.h"

namespace vestrand::fat {

struct DirectoryRecord {
  std::array<std::byte, record::kSize> Bytes{};

  [[nodiscard]] std::span<const std::byte> View() const { return Bytes; }
  [[nodiscard]] std::byte FirstByte() const { return Bytes[record::kName]; }
  [[nodiscard]] bool IsEndOfFolder() const { return FirstByte() == record::kEndOfFolder; }
  [[nodiscard]] bool IsDeleted() const { return FirstByte() == record::kDeletedMark; }
  [[nodiscard]] std::uint8_t Attributes() const { return disk::Load8(View(), record::kAttributes); }
  [[nodiscard]] bool IsLongName() const { return Attributes() == record::kLongName; }
  [[nodiscard]] bool IsFolder() const { return (Attributes() & record::kDirectory) != 0; }
  // Neither a folder nor a volume label (long-name records carry the label bit too).
  [[nodiscard]] bool IsFile() const {
    return (Attributes() & (record::kDirectory | record::kVolumeLabel)) == 0;
  }
  [[nodiscard]] std::uint32_t FirstCluster() const {
    return static_cast<std::uint32_t>(disk::Load16(View(), record::kFirstClusterHigh)) << 16 |
           disk::Load16(View(), record::kFirstClusterLow);
  }
  [[nodiscard]] std::uint16_t Time() const { return disk::Load16(View(), record::kTime); }
  [[nodiscard]] std::uint16_t Date() const { return disk::Load16(View(), record::kDate); }
  [[nodiscard]] std::uint16_t CreationTime() const {
    return disk::Load16(View(), record::kCreationTime);
  }
  [[nodiscard]] std::uint16_t CreationDate() const {
    return disk::Load16(View(), record::kCreationDate);
  }
  [[nodiscard]] std::uint32_t FileSize() const { return disk::Load32(View(), record::kFileSize); }

  // A volume label as FAT writes it: the label bit without being a long-name record, no cluster,
  // and a first byte that is a letter (or another value with bit 0x40).
  [[nodiscard]] bool IsVolumeLabelEntry() const {
    return !IsLongName() && (Attributes() & record::kVolumeLabel) != 0 && FirstCluster() == 0 &&
           (std::to_integer<std::uint8_t>(FirstByte()) & 0x40) != 0;
  }

  // Long-name records.
  [[nodiscard]] std::uint8_t Sequence() const { return disk::Load8(View(), long_name::kSequence); }
  [[nodiscard]] std::uint8_t Checksum() const { return disk::Load8(View(), long_name::kChecksum); }
  // The checksum that the long-name records of this short record carry.
  [[nodiscard]] std::uint8_t ShortNameChecksum() const {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < record::kNameLength; ++i) {
      sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) +
                                      std::to_integer<std::uint8_t>(Bytes[record::kName + i]));
    }
    return sum;
  }
  [[nodiscard]] std::uint16_t LongNameCluster() const {
    return disk::Load16(View(), long_name::kFirstCluster);
  }
};

}  // namespace vestrand::fat
