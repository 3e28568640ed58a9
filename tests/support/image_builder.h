// Builds FAT12, FAT16 and FAT32 volume images in memory, byte by byte, for the cases that mkfs.fat
// and mtools cannot make: cluster counts right at the FAT type bounds (4084/4085, 65524/65525)
// with any type field, FAT12 entries that straddle a sector boundary, crafted or looping chains,
// FAT copies that disagree, long-name sequences of any length, deleted records and full folders.
//
// A FatImage starts as a freshly formatted volume: boot sector (and on FAT32 an information
// sector and a backup boot sector when the reserved area has room), media byte in FAT entry 0,
// end marks in entry 1 and, on FAT32, in the root folder's cluster. Everything else is zero until
// a test writes it. Errors in a test's use of the builder (a value that does not fit, a cluster
// outside the volume, a folder with no room left) throw, so the test fails loudly.
//
// Folders are named by their first cluster; folder 0 is the fixed root region of FAT12/16, as a
// directory record names it. RootFolder() gives the right number for either kind of volume.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::test {

template <std::unsigned_integral T>
void StoreLittleEndian(std::span<std::byte> bytes, std::size_t offset, T value) {
  if (offset + sizeof(T) > bytes.size()) throw std::out_of_range("little-endian store past end");
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[offset + i] = static_cast<std::byte>((std::uint64_t{value} >> (8 * i)) & 0xFFU);
  }
}

template <std::unsigned_integral T>
[[nodiscard]] T LoadLittleEndian(std::span<const std::byte> bytes, std::size_t offset) {
  if (offset + sizeof(T) > bytes.size()) throw std::out_of_range("little-endian load past end");
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) {
    value = static_cast<T>((value << 8) | std::to_integer<T>(bytes[offset + i]));
  }
  return value;
}

// Directory record fields (32 bytes).
namespace record_field {
inline constexpr std::size_t kName = 0, kAttributes = 11, kClusterHigh = 20, kTime = 22, kDate = 24,
                             kClusterLow = 26, kSize = 28;
// Long-name records: sequence byte, checksum, and where the 13 UTF-16 characters go.
inline constexpr std::size_t kSequence = 0, kChecksum = 13;
inline constexpr std::array<std::size_t, 13> kNameChars = {1,  3,  5,  7,  9,  14, 16,
                                                           18, 20, 22, 24, 28, 30};
}  // namespace record_field

inline constexpr std::size_t kRecordSize = 32;
inline constexpr std::size_t kShortNameSize = 11;
inline constexpr std::size_t kCharsPerLongRecord = 13;
inline constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                              kAttrVolumeLabel = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20,
                              kAttrLongName = 0x0F;
inline constexpr std::byte kDeletedMark{0xE5};
inline constexpr std::uint8_t kLastLongRecord = 0x40;

[[nodiscard]] constexpr std::uint16_t DosTime(unsigned hours, unsigned minutes, unsigned seconds) {
  return static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}
[[nodiscard]] constexpr std::uint16_t DosDate(unsigned year, unsigned month, unsigned day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

using Record = std::array<std::byte, kRecordSize>;

// The 11-byte name field: base padded to 8 and extension padded to 3 with blanks, bytes as
// given (no case change, no checks for characters DOS forbids). Throws when a part is too long.
[[nodiscard]] std::string ShortName(std::string_view base, std::string_view extension = "");

// What a short (8.3) directory record holds. Name is the raw 11-byte field (see ShortName).
struct ShortEntry {
  std::string Name;
  std::uint8_t Attributes = kAttrArchive;
  std::uint32_t FirstCluster = 0;  // split into the high and low words
  std::uint32_t Size = 0;
  std::uint16_t Time = DosTime(14, 0, 0);
  std::uint16_t Date = DosDate(2003, 3, 5);
};

[[nodiscard]] Record ShortRecord(const ShortEntry& entry);

// The checksum a long-name record keeps of the 11-byte short name that follows it.
[[nodiscard]] std::uint8_t ShortNameChecksum(std::string_view shortName);

// The long-name records for name, in disk order: the record with the last part (sequence number
// count | 0x40) first, the record with characters 1-13 (sequence 1) last. 13 UTF-16 units per
// record; a name that does not fill its last record is ended by 0x0000 and padded with 0xFFFF.
// Any number of records up to 63 (a 819-unit name), beyond the 20 that real FAT code writes.
[[nodiscard]] std::vector<Record> LongNameRecords(std::u16string_view name,
                                                  std::string_view shortName);

// The long-name records for longName followed by the short record of entry.
[[nodiscard]] std::vector<Record> NamedRecords(std::u16string_view longName,
                                               const ShortEntry& entry);

// The records with their first byte set to the deletion mark, as DOS leaves a deleted entry
// (every long-name record and the short record).
[[nodiscard]] std::vector<Record> Deleted(std::vector<Record> records);

// The "." and ".." records that open a sub-folder; parentCluster is 0 when the parent is the
// root folder (on FAT32 too).
[[nodiscard]] std::vector<Record> DotRecords(std::uint32_t folderCluster,
                                             std::uint32_t parentCluster);

// The shape of a volume. The builder sizes the FATs and the volume so that (total sectors -
// first data sector) / sectors per cluster is exactly ClusterCount, whatever Bits says.
struct FatLayout {
  unsigned Bits = 16;  // 12, 16 or 32: entry width, type text and boot sector layout
  std::uint16_t BytesPerSector = 512;            // 512, 1024, 2048 or 4096
  std::uint8_t SectorsPerCluster = 4;            // a power of two, 1 to 128
  std::optional<std::uint16_t> ReservedSectors;  // unset: 1 on FAT12/16, 32 on FAT32
  std::uint8_t FatCopies = 2;
  std::uint16_t RootEntries = 512;  // FAT12/16; FAT32 writes 0
  std::uint32_t RootCluster = 2;    // FAT32 only
  // Padded to 11 with blanks. Any label but "NO NAME" also gets its volume-label record in the
  // root folder's first slot, as format programs write it.
  std::string VolumeLabel = "NO NAME";
  std::uint32_t ClusterCount = 5000;
  std::uint8_t Media = 0xF8;
};

class FatImage {
 public:
  static constexpr unsigned kAllCopies = 0;  // FAT copies are numbered from 1

  explicit FatImage(FatLayout layout);  // throws std::invalid_argument on an impossible layout

  [[nodiscard]] const FatLayout& Layout() const { return layout_; }
  [[nodiscard]] std::uint16_t ReservedSectors() const {
    return layout_.ReservedSectors.value_or(layout_.Bits == 32 ? 32 : 1);
  }
  [[nodiscard]] std::uint32_t SectorsPerFat() const { return sectorsPerFat_; }
  // First sector of the fixed root region (FAT12/16).
  [[nodiscard]] std::uint32_t RootSector() const {
    return ReservedSectors() + layout_.FatCopies * sectorsPerFat_;
  }
  [[nodiscard]] std::uint32_t FirstDataSector() const { return firstDataSector_; }
  [[nodiscard]] std::uint32_t TotalSectors() const { return totalSectors_; }
  [[nodiscard]] std::uint32_t BytesPerCluster() const {
    return std::uint32_t{layout_.BytesPerSector} * layout_.SectorsPerCluster;
  }
  // 0 (the fixed root region) or the FAT32 root cluster.
  [[nodiscard]] std::uint32_t RootFolder() const { return Fat32() ? layout_.RootCluster : 0; }
  // 0xFFF, 0xFFFF or 0x0FFFFFFF; 0xFF7, 0xFFF7 or 0x0FFFFFF7.
  [[nodiscard]] std::uint32_t EndMark() const {
    return Fat32() ? 0x0FFFFFFF : (1U << layout_.Bits) - 1;
  }
  [[nodiscard]] std::uint32_t BadMark() const { return EndMark() - 8; }
  [[nodiscard]] std::uint64_t ClusterOffset(std::uint32_t cluster) const;  // 2..ClusterCount+1
  // Byte offset of the first byte holding cluster's entry in a FAT copy.
  [[nodiscard]] std::uint64_t FatEntryOffset(std::uint32_t cluster, unsigned copy = 1) const;

  [[nodiscard]] const std::vector<std::byte>& Image() const { return image_; }
  [[nodiscard]] std::span<std::byte> Bytes() { return image_; }  // for patching any field
  void WriteTo(const std::filesystem::path& path) const;         // throws on failure

  // FAT entries. Values are stored as given (FAT32: all 32 bits, so tests can set the four
  // reserved high bits); a value wider than the entry throws. Entries past ClusterCount + 1 up
  // to the end of the FAT sectors can be written too.
  void SetEntry(std::uint32_t cluster, std::uint32_t value, unsigned copy = kAllCopies);
  [[nodiscard]] std::uint32_t Entry(std::uint32_t cluster, unsigned copy = 1) const;
  // Links each cluster to the next and ends the last with EndMark().
  void Chain(const std::vector<std::uint32_t>& clusters, unsigned copy = kAllCopies);
  void MarkFree(std::uint32_t cluster, unsigned copy = kAllCopies) { SetEntry(cluster, 0, copy); }
  void MarkBad(std::uint32_t cluster, unsigned copy = kAllCopies) {
    SetEntry(cluster, BadMark(), copy);
  }

  // Cluster data. WriteClusters starts offset bytes into firstCluster and runs on into the
  // clusters that follow it on the disk; WriteAcross spreads data over the listed clusters in
  // order, as a file's chain holds it.
  void WriteClusters(std::uint32_t firstCluster, std::span<const std::byte> data,
                     std::size_t offset = 0);
  void WriteAcross(const std::vector<std::uint32_t>& clusters, std::span<const std::byte> data);

  // Folder records. A folder's slots are its records in order, following its chain in FAT copy
  // 1 (each cluster once). AppendRecords writes at the first slot whose first byte is 0 and
  // returns that slot; it throws std::runtime_error when the folder has no room for them all.
  std::size_t AppendRecords(std::uint32_t folder, const std::vector<Record>& records);
  void WriteRecord(std::uint32_t folder, std::size_t slot, const Record& record);

 private:
  [[nodiscard]] bool Fat32() const { return layout_.Bits == 32; }
  void WriteBootSector();
  void WriteFat32InfoSectors();
  void StoreEntry(std::uint64_t at, std::uint32_t cluster, std::uint32_t value);
  [[nodiscard]] std::vector<std::uint64_t> SlotOffsets(std::uint32_t folder) const;

  FatLayout layout_;
  std::uint32_t sectorsPerFat_ = 0;
  std::uint32_t firstDataSector_ = 0;
  std::uint32_t totalSectors_ = 0;
  std::vector<std::byte> image_;
};

// One entry of a partition table as WritePartitionTable writes it: the first sector counts from
// the table's own sector (or from the outermost extended partition for a link).
struct PartitionTableEntry {
  std::uint8_t Type;
  std::uint32_t First;
  std::uint32_t Count;
};

// Writes a partition table (entries 1 to 4) and the boot signature into the 512-byte sector at
// tableSector of a disk image.
void WritePartitionTable(std::vector<std::byte>& disk, std::uint64_t tableSector,
                         const std::vector<PartitionTableEntry>& entries);

}  // namespace vestrand::test
