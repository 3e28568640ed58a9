// Master boot records: the four-entry partition table in a disk's first sector, and the chain of
// extended boot records that holds the logical partitions of an extended partition. All sector
// numbers count the device's logical sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "disk/device.h"

namespace vestrand::disk::partitions {

// Partition types of the entries this engine reads.
namespace mbr_type {
constexpr std::uint8_t kFat12 = 0x01;
constexpr std::uint8_t kSmallFat16 = 0x04;  // FAT16 below 32 MiB
constexpr std::uint8_t kFat16 = 0x06;
constexpr std::uint8_t kFat32 = 0x0B;
constexpr std::uint8_t kFat32Lba = 0x0C;
constexpr std::uint8_t kFat16Lba = 0x0E;
// The type exFAT shares with NTFS and other installable file systems: the volume's boot sector
// tells them apart.
constexpr std::uint8_t kInstallableFileSystem = 0x07;
constexpr std::uint8_t kExtended = 0x05;
constexpr std::uint8_t kExtendedLba = 0x0F;
constexpr std::uint8_t kGptProtective = 0xEE;
}  // namespace mbr_type

[[nodiscard]] bool IsFatPartitionType(std::uint8_t type);
[[nodiscard]] bool IsExtendedPartitionType(std::uint8_t type);

// One partition of the table or of an extended boot record, with its first sector counted from the
// disk's start (the links of the chain are already resolved).
struct MbrPartition {
  std::uint8_t Type = 0;
  std::uint64_t FirstSector = 0;
  std::uint32_t SectorCount = 0;

  bool operator==(const MbrPartition&) const = default;
};

// Every entry that is not empty and not an extended partition, from the table at tableSector
// and the extended boot records it leads to, depth first in entry order: the entries of a table,
// then the logical partitions of each extended partition it points to. Links in the master boot
// record count from the disk's start, those in an extended boot record from the start of the
// outermost extended partition. A table met twice is not read again (a chain that loops ends),
// one that cannot be read is passed over; reads go without the read-error prompt.
[[nodiscard]] std::vector<MbrPartition> ReadMbrPartitions(TDevice& device,
                                                          std::uint64_t tableSector = 0);

// True when mbr, the first sector of a disk, ends with the boot signature 0x55 0xAA and one of its
// four partition entries has the protective type 0xEE: the disk's partitions are in a GPT.
[[nodiscard]] bool HasProtectiveMbr(std::span<const std::byte> mbr);

}  // namespace vestrand::disk::partitions
