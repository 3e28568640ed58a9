// The allocation table: the one place its entries are decoded. What an entry's value means (its
// class), where a cluster's entry lies in a table of each width, decoding an entry out of table
// bytes in hand (the lost drive search looks at raw sectors), and reading an entry of a volume's
// FAT copy through a sector reader, where an entry whose sector cannot be read is unknown, never
// free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "fat/fat_format.h"

namespace vestrand::fat {

// Classes of allocation table entries. Bit values, compared for equality only.
enum class FatEntryClass : std::uint8_t { Next = 1, Free = 2, Bad = 4, End = 8 };

// Free (0), Next (1 up to the last link value), Bad or End, by the thresholds of the FAT type;
// for an undetermined type only Free and Next. FAT32 values are expected masked to 28 bits.
[[nodiscard]] FatEntryClass ClassifyFATEntry(FatType type, std::uint32_t value);

// The byte of a table where the entry of cluster starts: 1.5 bytes an entry on FAT12 (an odd
// entry shares its first byte with the even one before it), 2 on FAT16, 4 on FAT32; 0 for an
// undetermined type.
[[nodiscard]] std::uint64_t FatEntryOffset(FatType type, std::uint64_t cluster);

// How many whole entries bytes of table hold, counted from an entry at its start; 0 for an
// undetermined type.
[[nodiscard]] std::uint64_t FatEntriesIn(std::uint64_t bytes, FatType type);

// Entry index of table bytes that start with an entry (on FAT12, an even one: at a multiple of
// three bytes); FAT32 entries masked to their 28 bits. The entry must lie inside table (index <
// FatEntriesIn(table.size(), type)); 0 for an undetermined type.
[[nodiscard]] std::uint32_t DecodeFATEntry(std::span<const std::byte> table, std::size_t index,
                                           FatType type);

// Where a volume's allocation tables lie, in relative sectors of the volume.
struct FatTableGeometry {
  FatType Type = FatType::Unknown;
  std::uint32_t BytesPerSector = 0;
  std::uint32_t ReservedSectors = 0;  // the first copy starts here
  std::uint32_t SectorsPerFAT = 0;    // each copy's length; copy n starts n copies further on
  std::uint32_t ClusterCount = 0;     // entries 2 to ClusterCount + 1 describe clusters
};

// What reading one table sector gave.
enum class TableSectorRead : std::uint8_t {
  Read,        // the sector's bytes
  Failed,      // nothing
  ZeroFilled,  // zeros in place of a sector that failed (the user chose Ignore): unknown bytes
};

// Reads entries of a volume's FAT copies through a sector reader, one table sector (two where a
// FAT12 entry spans a sector boundary) kept from one call to the next, so a walk along a chain
// reads each table sector once. Owns its cache; the reader is called for the sectors it lacks.
class FatTableReader {
 public:
  // Reads the relative sector into a buffer of one sector.
  using SectorReader = std::function<TableSectorRead(std::int64_t, std::span<std::byte>)>;

  explicit FatTableReader(SectorReader reader) : reader_(std::move(reader)) {}

  // The entry of cluster in the 0-based FAT copy; empty when it is not known: the type is
  // undetermined, the cluster has no entry (outside 2 to ClusterCount + 1), or a sector holding
  // it could not be read or came as zeros after a read error.
  [[nodiscard]] std::optional<std::uint32_t> ReadEntry(const FatTableGeometry& table,
                                                       std::uint32_t cluster,
                                                       std::uint32_t copyIndex);
  // The next read asks the reader again (the volume's geometry changed).
  void Forget() { cached_.reset(); }

 private:
  // Brings the relative sector into the first half of the cache; false when it is not known.
  [[nodiscard]] bool Load(std::int64_t sector, std::uint32_t bytesPerSector);

  SectorReader reader_;
  std::vector<std::byte> bytes_;  // two sectors
  std::optional<std::int64_t> cached_;
  bool cachedZeros_ = false;  // the cached sector came as zeros after a read error
};

}  // namespace vestrand::fat
