// GUID partition tables. A disk whose master boot record holds a protective entry (type 0xEE)
// keeps its partitions in a GPT: a header in sector 1 that points at an array of entries, and a
// backup header, usually in the disk's last sector, that points at a backup array. Both headers
// and both arrays carry CRC-32s. All sector numbers count the device's logical sectors (512 or
// 4096 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "disk/device.h"

namespace vestrand::disk::partitions {

// One used entry of a partition array: its first and last sector (inclusive) and its type GUID
// in the order the bytes lie on the disk (the first three fields little-endian).
struct GptPartition {
  std::uint64_t FirstSector = 0;
  std::uint64_t LastSector = 0;
  std::array<std::byte, 16> Type{};

  bool operator==(const GptPartition&) const = default;
};

// The partitions of a GPT disk in entry order, from the primary header and array when both are
// intact, else from the backup header (at the primary's alternate sector or the disk's last
// sector) and its own array. nullopt when neither header with its array is valid. Entries with an
// all-zero type are unused; entries that end before they start or start past the end of the disk
// describe nothing readable and are left out too. Reads without the read-error prompt and never
// allocates more than one header sector and a bounded entry array (1 MiB) whatever the disk says.
[[nodiscard]] std::optional<std::vector<GptPartition>> ReadGptPartitions(disk::TDevice& device);

// True when the bytes at byteOffset of the device open with a GPT header's signature "EFI PART"
// (its fields unchecked): where a disk's partitions were kept, or which sector size wrote them.
// Reads without the read-error prompt.
[[nodiscard]] bool HasGptSignatureAt(TDevice& device, std::uint64_t byteOffset);

// The type GUID of basic data partitions (FAT, exFAT and NTFS volumes), as tools write it.
inline constexpr std::string_view kBasicDataTypeText = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";

}  // namespace vestrand::disk::partitions
