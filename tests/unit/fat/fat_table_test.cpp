// The allocation table decoder: entry classes, where each width keeps an entry, entries decoded
// from table bytes, and entries read through a sector reader that may fail.
#include "fat/fat_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace vestrand::fat {
namespace {

constexpr std::uint32_t kSectorBytes = 512;

// Table bytes written entry by entry the way FAT code stores them: FAT12 entries packed two into
// three bytes (the odd one in the high nibble of the middle byte and the byte after it).
class TableBytes {
 public:
  TableBytes(FatType type, std::size_t bytes) : type_(type), bytes_(bytes) {}

  void Set(std::uint32_t cluster, std::uint32_t value) {
    switch (type_) {
      case FatType::Fat12: {
        const std::size_t at = cluster * 3 / 2;
        if ((cluster & 1) == 0) {
          Put(at, value & 0xFF);
          Put(at + 1, (Get(at + 1) & 0xF0) | (value >> 8 & 0x0F));
        } else {
          Put(at, (Get(at) & 0x0F) | (value << 4 & 0xF0));
          Put(at + 1, value >> 4 & 0xFF);
        }
        break;
      }
      case FatType::Fat16:
        for (std::size_t i = 0; i < 2; ++i)
          Put(2 * std::size_t{cluster} + i, value >> (8 * i) & 0xFF);
        break;
      case FatType::Fat32:
        for (std::size_t i = 0; i < 4; ++i)
          Put(4 * std::size_t{cluster} + i, value >> (8 * i) & 0xFF);
        break;
      case FatType::Unknown:
        break;
    }
  }
  [[nodiscard]] std::span<const std::byte> Bytes() const { return bytes_; }

 private:
  void Put(std::size_t at, std::uint32_t value) { bytes_.at(at) = static_cast<std::byte>(value); }
  [[nodiscard]] std::uint32_t Get(std::size_t at) const {
    return std::to_integer<std::uint32_t>(bytes_.at(at));
  }

  FatType type_;
  std::vector<std::byte> bytes_;
};

TEST(FatTable, EntriesAreClassedByTheThresholdsOfTheirWidth) {
  struct Case {
    FatType Type;
    std::uint32_t Value;
    FatEntryClass Class;
  };
  const Case cases[] = {
      {FatType::Fat12, 0, FatEntryClass::Free},
      {FatType::Fat12, 1, FatEntryClass::Next},
      {FatType::Fat12, 0xFF0, FatEntryClass::Next},
      {FatType::Fat12, 0xFF1, FatEntryClass::Bad},
      {FatType::Fat12, 0xFF7, FatEntryClass::Bad},
      {FatType::Fat12, 0xFF8, FatEntryClass::End},
      {FatType::Fat12, 0xFFF, FatEntryClass::End},
      {FatType::Fat16, 0xFF8, FatEntryClass::Next},
      {FatType::Fat16, 0xFFF0, FatEntryClass::Next},
      {FatType::Fat16, 0xFFF7, FatEntryClass::Bad},
      {FatType::Fat16, 0xFFF8, FatEntryClass::End},
      {FatType::Fat32, 0xFFF8, FatEntryClass::Next},
      {FatType::Fat32, 0x0FFFFFF0, FatEntryClass::Next},
      {FatType::Fat32, 0x0FFFFFF7, FatEntryClass::Bad},
      {FatType::Fat32, 0x0FFFFFFF, FatEntryClass::End},
      {FatType::Unknown, 0, FatEntryClass::Free},
      {FatType::Unknown, 0xFFFF, FatEntryClass::Next},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(ClassifyFATEntry(c.Type, c.Value), c.Class);
  }
}

TEST(FatTable, EachWidthKeepsItsEntriesWhereFatCodeWritesThem) {
  struct Case {
    FatType Type;
    std::uint32_t Cluster;
    std::uint64_t Offset;
  };
  // FAT12 entry 341 starts at the last byte of a 512-byte sector and ends in the next one.
  const Case cases[] = {{FatType::Fat12, 2, 3},     {FatType::Fat12, 3, 4},
                        {FatType::Fat12, 340, 510}, {FatType::Fat12, 341, 511},
                        {FatType::Fat16, 300, 600}, {FatType::Fat32, 300, 1200},
                        {FatType::Unknown, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cluster);
    EXPECT_EQ(FatEntryOffset(c.Type, c.Cluster), c.Offset);
  }
  EXPECT_EQ(FatEntriesIn(512, FatType::Fat12), 341u);
  EXPECT_EQ(FatEntriesIn(3 * 512, FatType::Fat12), 1024u);
  EXPECT_EQ(FatEntriesIn(512, FatType::Fat16), 256u);
  EXPECT_EQ(FatEntriesIn(512, FatType::Fat32), 128u);
  EXPECT_EQ(FatEntriesIn(512, FatType::Unknown), 0u);
}

TEST(FatTable, EntriesDecodeFromTableBytesOfEveryWidth) {
  struct Case {
    FatType Type;
    std::map<std::uint32_t, std::uint32_t> Written;  // cluster -> value stored
    std::map<std::uint32_t, std::uint32_t> Read;     // cluster -> value decoded
  };
  const Case cases[] = {
      // Neighbours of both parities, so a nibble taken from the wrong entry shows.
      {FatType::Fat12,
       {{2, 0xABC}, {3, 0x123}, {4, 0xFF7}, {5, 0xFFF}, {340, 0x456}, {341, 0x789}},
       {{2, 0xABC}, {3, 0x123}, {4, 0xFF7}, {5, 0xFFF}, {340, 0x456}, {341, 0x789}}},
      {FatType::Fat16,
       {{2, 0xFFF8}, {3, 0x0004}, {255, 0x1234}},
       {{2, 0xFFF8}, {3, 4}, {255, 0x1234}}},
      // The four high bits of a FAT32 entry are reserved: they are no part of its value.
      {FatType::Fat32,
       {{2, 0xF0000065}, {3, 0x0FFFFFFF}, {127, 0x0ABCDEF1}},
       {{2, 0x65}, {3, 0x0FFFFFFF}, {127, 0x0ABCDEF1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    TableBytes table(c.Type, 3 * kSectorBytes);
    for (const auto& [cluster, value] : c.Written)
      table.Set(cluster, value);
    for (const auto& [cluster, value] : c.Read) {
      SCOPED_TRACE(cluster);
      EXPECT_EQ(DecodeFATEntry(table.Bytes(), cluster, c.Type), value);
    }
    EXPECT_EQ(DecodeFATEntry(table.Bytes(), 10, c.Type), 0u) << "an entry never written is free";
  }
}

// A volume's tables held in memory: the reserved sector, then two copies of SectorsPerFAT
// sectors. Sectors in Failing fail to read; those in Zeroed come as zeros after a read error.
struct MemoryTables {
  FatTableGeometry Geometry;
  std::vector<std::byte> Sectors;
  std::set<std::int64_t> Failing;
  std::set<std::int64_t> Zeroed;
  std::vector<std::int64_t> Reads;

  explicit MemoryTables(FatTableGeometry geometry)
      : Geometry(geometry),
        Sectors((geometry.ReservedSectors + 2u * geometry.SectorsPerFAT) * kSectorBytes) {}

  void Set(unsigned copy, std::uint32_t cluster, std::uint32_t value) {
    const std::size_t start =
        (Geometry.ReservedSectors + std::size_t{copy} * Geometry.SectorsPerFAT) * kSectorBytes;
    TableBytes table(Geometry.Type, std::size_t{Geometry.SectorsPerFAT} * kSectorBytes);
    table.Set(cluster, value);
    // Merge the one entry's bytes into the copy (the rest of TableBytes is zeros).
    const auto bytes = table.Bytes();
    const std::uint64_t at = FatEntryOffset(Geometry.Type, cluster);
    for (std::uint64_t i = at; i < at + 4 && i < bytes.size(); ++i)
      Sectors[start + i] |= bytes[i];
  }

  FatTableReader Reader() {
    return FatTableReader([this](std::int64_t sector, std::span<std::byte> buffer) {
      Reads.push_back(sector);
      if (Failing.contains(sector)) return TableSectorRead::Failed;
      const bool zeroed = Zeroed.contains(sector);
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] =
            zeroed ? std::byte{0} : Sectors.at(static_cast<std::size_t>(sector) * kSectorBytes + i);
      }
      return zeroed ? TableSectorRead::ZeroFilled : TableSectorRead::Read;
    });
  }
};

FatTableGeometry Geometry(FatType type, std::uint32_t clusters) {
  const std::uint64_t bytes = FatEntryOffset(type, std::uint64_t{clusters} + 2) + 4;
  return {type, kSectorBytes, 1,
          static_cast<std::uint32_t>((bytes + kSectorBytes - 1) / kSectorBytes), clusters};
}

TEST(FatTable, EntriesOfEachCopyAreReadThroughTheSectorReader) {
  struct Case {
    FatType Type;
    std::uint32_t Clusters;
    std::uint32_t Cluster;
    std::uint32_t Value;
  };
  // FAT12 cluster 341 is odd and starts at byte 511: its entry spans two sectors.
  for (const Case c :
       {Case{FatType::Fat12, 4000, 341, 0xABC}, Case{FatType::Fat12, 4000, 340, 0x123},
        Case{FatType::Fat12, 4000, 4001, 0xFF7}, Case{FatType::Fat16, 5000, 300, 0xFFF8},
        Case{FatType::Fat32, 3000, 300, 0x0ABCDEF1}}) {
    SCOPED_TRACE(c.Cluster);
    MemoryTables tables(Geometry(c.Type, c.Clusters));
    tables.Set(0, c.Cluster, c.Value);
    tables.Set(1, c.Cluster, 5);
    FatTableReader reader = tables.Reader();
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, c.Cluster, 0), c.Value);
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, c.Cluster, 1), 5u) << "only the named copy";
    const std::uint32_t neighbour = (c.Cluster & 1) != 0 ? c.Cluster - 1 : c.Cluster + 1;
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, neighbour, 0), 0u) << "its neighbour is free";
  }
}

TEST(FatTable, ClustersWithoutAnEntryAndVolumesWithoutATypeAreUnknown) {
  MemoryTables tables(Geometry(FatType::Fat16, 5000));
  tables.Set(0, 5001, 7);
  FatTableReader reader = tables.Reader();
  for (const std::uint32_t cluster : {0u, 1u, 5002u, 0xFFFFFFFFu}) {
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, cluster, 0), std::nullopt) << cluster;
  }
  EXPECT_EQ(reader.ReadEntry(tables.Geometry, 5001, 0), 7u) << "the last cluster has one";
  FatTableGeometry untyped = tables.Geometry;
  untyped.Type = FatType::Unknown;
  EXPECT_EQ(reader.ReadEntry(untyped, 5001, 0), std::nullopt);
}

TEST(FatTable, AnEntryWhoseSectorCannotBeReadIsUnknownNeverFree) {
  struct Case {
    const char* Name;
    FatType Type;
    std::uint32_t Cluster;
    bool Zeroed;          // the sector comes as zeros after a read error, else it fails
    std::int64_t Broken;  // relative sector
  };
  // The second table sector (relative sector 2) holds FAT16 entries 256-511 and the second half
  // of FAT12 entry 341.
  const Case cases[] = {
      {"failed", FatType::Fat16, 300, false, 2},
      {"zeros after an error", FatType::Fat16, 300, true, 2},
      {"FAT12 entry across the boundary, second half failed", FatType::Fat12, 341, false, 2},
      {"FAT12 entry across the boundary, second half zeros", FatType::Fat12, 341, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MemoryTables tables(Geometry(c.Type, 4000));
    tables.Set(0, c.Cluster, 0);  // free on the disk: only a read tells that
    tables.Set(0, 100, 0x42);     // in the first sector, which reads
    (c.Zeroed ? tables.Zeroed : tables.Failing).insert(c.Broken);
    FatTableReader reader = tables.Reader();
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, c.Cluster, 0), std::nullopt);
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, c.Cluster, 0), std::nullopt) << "asked again";
    EXPECT_EQ(reader.ReadEntry(tables.Geometry, 100, 0), 0x42u) << "other sectors still read";
    // Once the disk answers, the entry is read (a failed read is never kept).
    if (!c.Zeroed) {
      tables.Failing.clear();
      EXPECT_EQ(reader.ReadEntry(tables.Geometry, c.Cluster, 0), 0u);
    }
  }
}

TEST(FatTable, AWalkThroughOneSectorReadsItOnce) {
  MemoryTables tables(Geometry(FatType::Fat16, 5000));
  FatTableReader reader = tables.Reader();
  for (std::uint32_t cluster = 2; cluster < 256; ++cluster)
    (void)reader.ReadEntry(tables.Geometry, cluster, 0);
  EXPECT_EQ(tables.Reads, std::vector<std::int64_t>{1});
  reader.Forget();
  (void)reader.ReadEntry(tables.Geometry, 2, 0);
  EXPECT_EQ(tables.Reads.size(), 2u) << "forgotten: read again";
}

}  // namespace
}  // namespace vestrand::fat
