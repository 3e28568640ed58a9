#include "disk/partitions/mbr.h"

#include <algorithm>
#include <array>
#include <set>

#include "disk/little_endian.h"

namespace vestrand::disk::partitions {
namespace {

// The table: four 16-byte entries from byte 446 of the sector, the boot signature at 510.
constexpr std::size_t kTableSize = 512;
constexpr std::size_t kFirstEntry = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryCount = 4;
constexpr std::size_t kEntryType = 4;
constexpr std::size_t kEntryFirstSector = 8;
constexpr std::size_t kEntrySectorCount = 12;
constexpr std::size_t kBootSignature = 510;

// An entry as it lies in its table: the first sector counts from the table's own base.
struct TableEntry {
  std::uint8_t Type;
  std::uint32_t FirstSector;
  std::uint32_t SectorCount;
};

std::array<TableEntry, kEntryCount> EntriesOf(std::span<const std::byte> table) {
  std::array<TableEntry, kEntryCount> entries{};
  for (std::size_t i = 0; i < kEntryCount; ++i) {
    const std::size_t at = kFirstEntry + i * kEntrySize;
    entries[i] = {Load8(table, at + kEntryType), Load32(table, at + kEntryFirstSector),
                  Load32(table, at + kEntrySectorCount)};
  }
  return entries;
}

}  // namespace

bool IsFatPartitionType(std::uint8_t type) {
  switch (type) {
    case mbr_type::kFat12:
    case mbr_type::kSmallFat16:
    case mbr_type::kFat16:
    case mbr_type::kFat32:
    case mbr_type::kFat32Lba:
    case mbr_type::kFat16Lba:
      return true;
    default:
      return false;
  }
}

bool IsExtendedPartitionType(std::uint8_t type) {
  return type == mbr_type::kExtended || type == mbr_type::kExtendedLba;
}

std::vector<MbrPartition> ReadMbrPartitions(TDevice& device, std::uint64_t tableSector) {
  // Depth first in entry order, with a stack of our own rather than recursion, so a long chain
  // of extended boot records cannot exhaust the call stack.
  struct Table {
    std::uint64_t Sector;
    std::uint64_t ExtendedBase;  // 0 for the master boot record
  };
  std::vector<MbrPartition> partitions;
  std::vector<Table> pending{{tableSector, 0}};
  std::set<std::uint64_t> visited;
  std::vector<std::byte> buffer(device.BytesPerSector);
  while (!pending.empty()) {
    const Table table = pending.back();
    pending.pop_back();
    if (!visited.insert(table.Sector).second) continue;
    if (buffer.size() < kFirstEntry + kEntryCount * kEntrySize ||
        !device.ReadSectors(static_cast<std::int64_t>(table.Sector), 1, buffer, false)) {
      continue;
    }
    const auto entries = EntriesOf(buffer);
    for (const TableEntry& entry : entries) {
      if (entry.Type != 0 && !IsExtendedPartitionType(entry.Type)) {
        partitions.push_back({entry.Type, table.Sector + entry.FirstSector, entry.SectorCount});
      }
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (!IsExtendedPartitionType(it->Type)) continue;
      if (table.ExtendedBase == 0) {
        pending.push_back({it->FirstSector, it->FirstSector});
      } else {
        pending.push_back({table.ExtendedBase + it->FirstSector, table.ExtendedBase});
      }
    }
  }
  return partitions;
}

bool HasProtectiveMbr(std::span<const std::byte> mbr) {
  if (mbr.size() < kTableSize || mbr[kBootSignature] != std::byte{0x55} ||
      mbr[kBootSignature + 1] != std::byte{0xAA}) {
    return false;
  }
  const auto entries = EntriesOf(mbr);
  return std::any_of(entries.begin(), entries.end(), [](const TableEntry& entry) {
    return entry.Type == mbr_type::kGptProtective;
  });
}

}  // namespace vestrand::disk::partitions
