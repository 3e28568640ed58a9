#include "fat/fat_table.h"

#include "disk/little_endian.h"

namespace vestrand::fat {
namespace {

constexpr std::uint32_t kFat32EntryMask = 0x0FFFFFFF;

// The first value of the bad range for each type; everything above the bad range ends a chain.
struct Thresholds {
  std::uint32_t FirstBad;
  std::uint32_t FirstEnd;
};

constexpr Thresholds ThresholdsOf(FatType type) {
  switch (type) {
    case FatType::Fat12:
      return {0xFF1, 0xFF8};
    case FatType::Fat16:
      return {0xFFF1, 0xFFF8};
    case FatType::Fat32:
      return {0x0FFFFFF1, 0x0FFFFFF8};
    case FatType::Unknown:
      break;
  }
  return {0, 0};
}

// The entry number index, whose bytes start at offset of bytes. A FAT12 entry is the low 12 bits
// (even entries) or the high 12 bits (odd ones) of the 16 bits there.
std::uint32_t EntryAt(std::span<const std::byte> bytes, std::size_t offset, FatType type,
                      std::uint64_t index) {
  switch (type) {
    case FatType::Fat12: {
      const std::uint16_t pair = disk::Load16(bytes, offset);
      return (index & 1) != 0 ? pair >> 4 : pair & 0xFFFu;
    }
    case FatType::Fat16:
      return disk::Load16(bytes, offset);
    case FatType::Fat32:
      return disk::Load32(bytes, offset) & kFat32EntryMask;
    case FatType::Unknown:
      break;
  }
  return 0;
}

}  // namespace

FatEntryClass ClassifyFATEntry(FatType type, std::uint32_t value) {
  if (value == 0) return FatEntryClass::Free;
  if (type == FatType::Unknown) return FatEntryClass::Next;
  const Thresholds limits = ThresholdsOf(type);
  if (value >= limits.FirstEnd) return FatEntryClass::End;
  if (value >= limits.FirstBad) return FatEntryClass::Bad;
  return FatEntryClass::Next;
}

std::uint64_t FatEntryOffset(FatType type, std::uint64_t cluster) {
  switch (type) {
    case FatType::Fat12:
      return cluster + cluster / 2;
    case FatType::Fat16:
      return 2 * cluster;
    case FatType::Fat32:
      return 4 * cluster;
    case FatType::Unknown:
      break;
  }
  return 0;
}

std::uint64_t FatEntriesIn(std::uint64_t bytes, FatType type) {
  switch (type) {
    case FatType::Fat12:
      return bytes * 2 / 3;
    case FatType::Fat16:
      return bytes / 2;
    case FatType::Fat32:
      return bytes / 4;
    case FatType::Unknown:
      break;
  }
  return 0;
}

std::uint32_t DecodeFATEntry(std::span<const std::byte> table, std::size_t index, FatType type) {
  return EntryAt(table, static_cast<std::size_t>(FatEntryOffset(type, index)), type, index);
}

bool FatTableReader::Load(std::int64_t sector, std::uint32_t bytesPerSector) {
  if (bytes_.size() < 2 * std::size_t{bytesPerSector}) {
    bytes_.assign(2 * std::size_t{bytesPerSector}, std::byte{0});
    cached_.reset();
  }
  if (cached_ != sector) {
    const TableSectorRead read = reader_(sector, std::span(bytes_).first(bytesPerSector));
    if (read == TableSectorRead::Failed) {
      cached_.reset();  // never serve a failed read as if it held the sector
      return false;
    }
    cached_ = sector;
    cachedZeros_ = read == TableSectorRead::ZeroFilled;
  }
  // A table sector read as zeros after a read error tells nothing: its entries are unknown, not
  // free.
  return !cachedZeros_;
}

std::optional<std::uint32_t> FatTableReader::ReadEntry(const FatTableGeometry& table,
                                                       std::uint32_t cluster,
                                                       std::uint32_t copyIndex) {
  if (table.Type == FatType::Unknown || table.BytesPerSector == 0 || cluster < 2 ||
      cluster > std::uint64_t{table.ClusterCount} + 1) {
    return std::nullopt;
  }
  const std::uint64_t offset = FatEntryOffset(table.Type, cluster);
  const auto sector = static_cast<std::int64_t>(offset / table.BytesPerSector +
                                                std::uint64_t{copyIndex} * table.SectorsPerFAT +
                                                table.ReservedSectors);
  const auto position = static_cast<std::size_t>(offset % table.BytesPerSector);
  if (!Load(sector, table.BytesPerSector)) return std::nullopt;
  // A 12-bit entry at the last byte of a sector continues in the next one.
  if (table.Type == FatType::Fat12 && position == table.BytesPerSector - 1 &&
      reader_(sector + 1, std::span(bytes_).subspan(table.BytesPerSector, table.BytesPerSector)) !=
          TableSectorRead::Read) {
    return std::nullopt;
  }
  return EntryAt(bytes_, position, table.Type, cluster);
}

}  // namespace vestrand::fat
