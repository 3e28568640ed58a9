/*
 * Builds FAT12, FAT16 and FAT32 volumes in one byte vector, along with the directory records and
 * partition tables that go with them. The constructor works out the geometry from the layout,
 * sizes the image and writes the boot sector, the first FAT entries and the label record. Later
 * calls change the same bytes: FAT values go through SetEntry, file data through ClusterOffset,
 * and records through SlotOffsets, which reads a folder's chain back from the FAT. A folder of
 * several clusters therefore has to be chained before records can reach its later clusters.
 */
#include "support/image_builder.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <set>
#include <utility>

namespace vestrand::test {
namespace {

// Boot sector fields, as byte offsets from the start of the volume. The extended block (drive
// number, signature, serial, label, type text) starts at 36 on FAT12/16 and at 64 on FAT32.
constexpr std::size_t kJump = 0, kOemName = 3, kBytesPerSector = 11, kSectorsPerCluster = 13,
                      kReservedSectors = 14, kFatCopies = 16, kRootEntries = 17,
                      kTotalSectors16 = 19, kMedia = 21, kSectorsPerFat16 = 22,
                      kSectorsPerTrack = 24, kHeads = 26, kTotalSectors32 = 32,
                      kSectorsPerFat32 = 36, kRootCluster = 44, kInfoSector = 48,
                      kBackupBootSector = 50, kExtendedFat16 = 36, kExtendedFat32 = 64,
                      kDriveNumber = 0, kExtendedSignature = 2, kSerial = 3, kLabel = 7,
                      kTypeText = 18, kBootSignature = 510;
// FAT32 information sector fields.
constexpr std::size_t kInfoLeadSignature = 0, kInfoStructSignature = 484, kInfoFreeCount = 488,
                      kInfoNextFree = 492, kInfoTrailSignature = 508;
constexpr std::uint16_t kFat32InfoSector = 1;
constexpr std::uint16_t kFat32BackupBoot = 6;  // boot sector copy at 6, information sector at 7
constexpr std::uint32_t kVolumeSerial = 0x20030305;

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

void PutText(std::span<std::byte> bytes, std::size_t offset, std::string_view text,
             std::size_t width) {
  Require(text.size() <= width, "text longer than its field");
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::byte>(i < text.size() ? text[i] : ' ');
  }
}

// Rounds up, so a partly filled unit counts as a whole one: 1503 bytes in 512-byte sectors give
// 2014 / 512 = 3.
std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t divisor) {
  return (value + divisor - 1) / divisor;
}

std::uint32_t Narrow32(std::uint64_t value) {
  Require(value <= UINT32_MAX, "volume too large for 32-bit sector numbers");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Makes the 11-byte field as it is on disk, padded with spaces and without a dot: "A" and "TXT"
// become A, seven spaces, TXT. Case is left as given.
std::string ShortName(std::string_view base, std::string_view extension) {
  Require(base.size() <= 8 && extension.size() <= 3, "short name part too long");
  std::string name(kShortNameSize, ' ');
  name.replace(0, base.size(), base);
  name.replace(8, extension.size(), extension);
  return name;
}

Record ShortRecord(const ShortEntry& entry) {
  using namespace record_field;
  Record record{};
  Require(entry.Name.size() == kShortNameSize, "short name field must be 11 bytes");
  PutText(record, kName, entry.Name, kShortNameSize);
  record[kAttributes] = std::byte{entry.Attributes};
  // The first cluster is split over two 16-bit fields: 0x00012345 is stored as 0x0001 high and
  // 0x2345 low.
  StoreLittleEndian(record, kClusterHigh, static_cast<std::uint16_t>(entry.FirstCluster >> 16));
  StoreLittleEndian(record, kClusterLow, static_cast<std::uint16_t>(entry.FirstCluster & 0xFFFF));
  StoreLittleEndian(record, kTime, entry.Time);
  StoreLittleEndian(record, kDate, entry.Date);
  StoreLittleEndian(record, kSize, entry.Size);
  return record;
}

std::uint8_t ShortNameChecksum(std::string_view shortName) {
  Require(shortName.size() == kShortNameSize, "short name field must be 11 bytes");
  std::uint8_t sum = 0;
  for (const char c : shortName) {
    // Rotates the sum right by one bit, then adds the next byte modulo 256. After "A" the sum is
    // 0x41; a space next makes it 0xA0 + 0x20 = 0xC0. Long name records carry this value to show
    // which short name they belong to.
    sum = static_cast<std::uint8_t>(((sum & 1U) << 7) + (sum >> 1) + static_cast<std::uint8_t>(c));
  }
  return sum;
}

std::vector<Record> LongNameRecords(std::u16string_view name, std::string_view shortName) {
  using namespace record_field;
  const std::size_t count = CeilDiv(name.size(), kCharsPerLongRecord);
  Require(count >= 1 && count <= 63, "a long name needs 1 to 63 records");
  const std::uint8_t checksum = ShortNameChecksum(shortName);
  std::vector<Record> records(count);
  for (std::size_t part = 0; part < count; ++part) {
    // The parts are stored backwards, with the end of the name in the first record. With two
    // records, part 0 goes to records[1] with sequence 1, and part 1 to records[0] with sequence 2
    // and the last-record flag.
    Record& record = records[count - 1 - part];
    const auto sequence = static_cast<std::uint8_t>(part + 1);
    record[kSequence] = std::byte{
        part + 1 == count ? static_cast<std::uint8_t>(sequence | kLastLongRecord) : sequence};
    record[kAttributes] = std::byte{kAttrLongName};
    record[kChecksum] = std::byte{checksum};
    for (std::size_t k = 0; k < kCharsPerLongRecord; ++k) {
      const std::size_t at = part * kCharsPerLongRecord + k;
      // One zero unit ends the name and 0xFFFF fills what is left of the record. A name that fills
      // its last record exactly gets neither.
      const char16_t unit = at < name.size() ? name[at] : at == name.size() ? u'\0' : u'\xFFFF';
      StoreLittleEndian(record, kNameChars[k], static_cast<std::uint16_t>(unit));
    }
  }
  return records;
}

// The long records have to stand directly before their short record, and their checksum is taken
// from entry.Name, so both parts always match.
std::vector<Record> NamedRecords(std::u16string_view longName, const ShortEntry& entry) {
  std::vector<Record> records = LongNameRecords(longName, entry.Name);
  records.push_back(ShortRecord(entry));
  return records;
}

// Only the first byte changes, as in a real deletion: the first character of a short name or the
// sequence number of a long record is lost, while cluster, size and checksum stay.
std::vector<Record> Deleted(std::vector<Record> records) {
  for (Record& record : records)
    record[0] = kDeletedMark;
  return records;
}

// The clusters are stored as given. By FAT convention a parent that is the root folder is written
// as cluster 0, on FAT32 too.
std::vector<Record> DotRecords(std::uint32_t folderCluster, std::uint32_t parentCluster) {
  return {
      ShortRecord(
          {.Name = ShortName("."), .Attributes = kAttrDirectory, .FirstCluster = folderCluster}),
      ShortRecord(
          {.Name = ShortName(".."), .Attributes = kAttrDirectory, .FirstCluster = parentCluster})};
}

FatImage::FatImage(FatLayout layout) : layout_(std::move(layout)) {
  const FatLayout& l = layout_;
  Require(l.Bits == 12 || l.Bits == 16 || Fat32(), "FAT type must be 12, 16 or 32");
  Require(
      l.BytesPerSector >= 512 && l.BytesPerSector <= 4096 && std::has_single_bit(l.BytesPerSector),
      "bytes per sector: 512, 1024, 2048, 4096");
  Require(std::has_single_bit(l.SectorsPerCluster) && l.SectorsPerCluster <= 128,
          "sectors per cluster: a power of two up to 128");
  Require(l.FatCopies >= 1 && l.ClusterCount >= 1 && ReservedSectors() >= 1, "empty layout");
  Require(!Fat32() || (l.RootCluster >= 2 && l.RootCluster <= l.ClusterCount + 1),
          "root cluster outside the volume");
  // Entries 0 and 1 belong to no cluster, hence the two extra. For 1000 clusters on FAT12 with
  // 512-byte sectors, 1002 * 12 bits are 1503 bytes, so each FAT takes 3 sectors.
  const std::uint64_t entries = std::uint64_t{l.ClusterCount} + 2;
  sectorsPerFat_ = Narrow32(CeilDiv(CeilDiv(entries * l.Bits, 8), l.BytesPerSector));
  const std::uint64_t rootSectors =
      Fat32() ? 0 : CeilDiv(std::uint64_t{l.RootEntries} * kRecordSize, l.BytesPerSector);
  // The regions follow each other as reserved sectors, FAT copies, fixed root folder (FAT12/16
  // only) and clusters, so this sum is the sector where cluster 2 begins.
  firstDataSector_ =
      Narrow32(ReservedSectors() + std::uint64_t{l.FatCopies} * sectorsPerFat_ + rootSectors);
  totalSectors_ = Narrow32(firstDataSector_ + std::uint64_t{l.ClusterCount} * l.SectorsPerCluster);
  image_.resize(std::uint64_t{totalSectors_} * l.BytesPerSector);
  WriteBootSector();
  // Entry 0 holds the media byte in its low eight bits, with the upper bits taken from the end
  // mark.
  SetEntry(0, (EndMark() & ~0xFFU) | l.Media);
  SetEntry(1, EndMark());
  if (Fat32()) {
    WriteFat32InfoSectors();
    SetEntry(l.RootCluster, EndMark());
  }
  // "NO NAME" is what the boot sector says when there is no label, so it gets no record in the
  // root. Any other label has already passed the width check in WriteBootSector, so the resize
  // below only pads. On FAT32 the root's FAT entry is set by now.
  if (l.VolumeLabel != "NO NAME") {
    std::string field = l.VolumeLabel;
    field.resize(kShortNameSize, ' ');
    AppendRecords(RootFolder(), {ShortRecord({.Name = field, .Attributes = kAttrVolumeLabel})});
  }
}

void FatImage::WriteBootSector() {
  const FatLayout& l = layout_;
  const bool fat32 = Fat32();
  // The sector count goes into one of two fields and the other stays 0: 65535 sectors still fit
  // the 16-bit field, 65536 need the 32-bit one. FAT32 uses the 32-bit field whatever the size.
  const bool small = !fat32 && totalSectors_ <= UINT16_MAX;
  const std::span<std::byte> boot = image_;
  boot[kJump] = std::byte{0xEB};
  // The jump counts from the byte after its own two: 2 + 0x58 = 90 and 2 + 0x3C = 62, which is
  // where the extended block's type text ends in each layout.
  boot[kJump + 1] = static_cast<std::byte>(fat32 ? 0x58 : 0x3C);  // past the BPB to the boot code
  boot[kJump + 2] = std::byte{0x90};
  PutText(boot, kOemName, "VESTRAND", 8);
  StoreLittleEndian(boot, kBytesPerSector, l.BytesPerSector);
  boot[kSectorsPerCluster] = std::byte{l.SectorsPerCluster};
  StoreLittleEndian(boot, kReservedSectors, ReservedSectors());
  boot[kFatCopies] = std::byte{l.FatCopies};
  StoreLittleEndian(boot, kRootEntries, static_cast<std::uint16_t>(fat32 ? 0 : l.RootEntries));
  StoreLittleEndian(boot, kTotalSectors16, static_cast<std::uint16_t>(small ? totalSectors_ : 0));
  boot[kMedia] = std::byte{l.Media};
  StoreLittleEndian(boot, kSectorsPerFat16, static_cast<std::uint16_t>(fat32 ? 0 : sectorsPerFat_));
  StoreLittleEndian(boot, kSectorsPerTrack, std::uint16_t{32});
  StoreLittleEndian(boot, kHeads, std::uint16_t{64});
  StoreLittleEndian(boot, kTotalSectors32, small ? 0 : totalSectors_);
  if (fat32) {
    StoreLittleEndian(boot, kSectorsPerFat32, sectorsPerFat_);
    StoreLittleEndian(boot, kRootCluster, l.RootCluster);
    // The backup takes sectors 6 and 7, so at least 8 reserved sectors are needed; with fewer the
    // field is 0. WriteFat32InfoSectors tests the same condition before it makes the copy, and the
    // two must agree.
    const bool room = ReservedSectors() > kFat32BackupBoot + 1;
    StoreLittleEndian(boot, kInfoSector,
                      ReservedSectors() > 1 ? kFat32InfoSector : std::uint16_t{0});
    StoreLittleEndian(boot, kBackupBootSector, room ? kFat32BackupBoot : std::uint16_t{0});
  }
  const std::size_t extended = fat32 ? kExtendedFat32 : kExtendedFat16;
  boot[extended + kDriveNumber] = std::byte{0x80};
  boot[extended + kExtendedSignature] = std::byte{0x29};
  StoreLittleEndian(boot, extended + kSerial, kVolumeSerial);
  PutText(boot, extended + kLabel, l.VolumeLabel, kShortNameSize);
  PutText(boot, extended + kTypeText, "FAT" + std::to_string(l.Bits), 8);
  StoreLittleEndian(boot, kBootSignature, std::uint16_t{0xAA55});
}

// The information sector says the free count and next free cluster are unknown, which is true
// whatever a test writes into the FAT afterwards.
void FatImage::WriteFat32InfoSectors() {
  const std::size_t sector = layout_.BytesPerSector;
  const std::span<std::byte> info = std::span(image_).subspan(kFat32InfoSector * sector, sector);
  if (ReservedSectors() > kFat32InfoSector) {
    StoreLittleEndian(info, kInfoLeadSignature, std::uint32_t{0x41615252});
    StoreLittleEndian(info, kInfoStructSignature, std::uint32_t{0x61417272});
    StoreLittleEndian(info, kInfoFreeCount, UINT32_MAX);
    StoreLittleEndian(info, kInfoNextFree, UINT32_MAX);
    StoreLittleEndian(info, kInfoTrailSignature, std::uint32_t{0xAA550000});
  }
  if (ReservedSectors() > kFat32BackupBoot + 1) {
    // Copies sectors 0 and 1 together, so the boot sector and the information sector must be
    // complete by now. Changes a test makes to them later don't reach the backup.
    std::copy_n(image_.begin(), 2 * sector,
                image_.begin() + static_cast<std::ptrdiff_t>(kFat32BackupBoot * sector));
  }
}

// Clusters are numbered from 2, so the last valid one is ClusterCount + 1.
std::uint64_t FatImage::ClusterOffset(std::uint32_t cluster) const {
  if (cluster < 2 || cluster > layout_.ClusterCount + std::uint64_t{1}) {
    throw std::out_of_range("cluster " + std::to_string(cluster) + " is outside the volume");
  }
  return (firstDataSector_ + std::uint64_t{cluster - 2} * layout_.SectorsPerCluster) *
         layout_.BytesPerSector;
}

std::uint64_t FatImage::FatEntryOffset(std::uint32_t cluster, unsigned copy) const {
  if (copy < 1 || copy > layout_.FatCopies) throw std::out_of_range("no such FAT copy");
  const std::uint64_t fatBytes = std::uint64_t{sectorsPerFat_} * layout_.BytesPerSector;
  // On FAT12 the division drops half a byte for odd clusters: cluster 2 starts at byte 3, cluster
  // 3 at 36 / 8 = 4, in the middle of that byte. StoreEntry and Entry pick the right half by the
  // cluster's parity.
  const std::uint64_t inFat = std::uint64_t{cluster} * layout_.Bits / 8;
  // The limit is the size of the FAT, not the cluster count, so entries in the unused tail of its
  // last sector can be reached as well. FAT12 needs two bytes because its entries are accessed as
  // a 16-bit word.
  if (inFat + (layout_.Bits == 12 ? 2 : layout_.Bits / 8) > fatBytes) {
    throw std::out_of_range("FAT entry " + std::to_string(cluster) + " is past the FAT");
  }
  return std::uint64_t{ReservedSectors()} * layout_.BytesPerSector + (copy - 1) * fatBytes + inFat;
}

void FatImage::WriteTo(const std::filesystem::path& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(image_.data()),
             static_cast<std::streamsize>(image_.size()));
  // Flushing here brings out write errors that the stream's destructor would swallow.
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A FAT12 entry is 12 bits of a little-endian 16-bit word: the low bits for an even cluster, the
// high bits for an odd one. The word may straddle a sector boundary; the FAT is contiguous here.
void FatImage::StoreEntry(std::uint64_t at, std::uint32_t cluster, std::uint32_t value) {
  switch (layout_.Bits) {
    case 12: {
      const auto word = LoadLittleEndian<std::uint16_t>(image_, at);
      // The four bits of the neighbouring entry are kept: storing 0xABC for an odd cluster into
      // the word 0x0005 gives 0xABC5, and for an even cluster into 0x5000 gives 0x5ABC.
      const unsigned packed =
          cluster % 2 == 0 ? (word & 0xF000U) | value : (word & 0x000FU) | (value << 4);
      StoreLittleEndian(image_, at, static_cast<std::uint16_t>(packed));
      break;
    }
    case 16:
      StoreLittleEndian(image_, at, static_cast<std::uint16_t>(value));
      break;
    default:
      StoreLittleEndian(image_, at, value);
  }
}

// Writes one copy, counted from 1, or with kAllCopies every one, so a test can make the FATs
// disagree. A value too wide is refused because it would spill into the neighbour on FAT12 and be
// cut short on FAT16.
void FatImage::SetEntry(std::uint32_t cluster, std::uint32_t value, unsigned copy) {
  if (layout_.Bits < 32 && value >= (1U << layout_.Bits)) {
    throw std::invalid_argument("FAT entry value wider than the entry");
  }
  if (copy != kAllCopies) return StoreEntry(FatEntryOffset(cluster, copy), cluster, value);
  for (unsigned each = 1; each <= layout_.FatCopies; ++each) {
    StoreEntry(FatEntryOffset(cluster, each), cluster, value);
  }
}

// On FAT32 the whole 32-bit word is returned, including the four top bits that aren't part of the
// cluster number; whoever follows a chain has to mask them, as SlotOffsets does.
std::uint32_t FatImage::Entry(std::uint32_t cluster, unsigned copy) const {
  const std::uint64_t at = FatEntryOffset(cluster, copy);
  switch (layout_.Bits) {
    case 12: {
      const auto word = LoadLittleEndian<std::uint16_t>(image_, at);
      return cluster % 2 == 0 ? word & 0x0FFFU : unsigned{word} >> 4;
    }
    case 16:
      return LoadLittleEndian<std::uint16_t>(image_, at);
    default:
      return LoadLittleEndian<std::uint32_t>(image_, at);
  }
}

// {5, 9, 7} sets 5 to 9, 9 to 7 and 7 to the end mark; an empty list writes nothing. If a cluster
// is listed twice its later value wins, so a loop has to be closed with SetEntry afterwards.
void FatImage::Chain(const std::vector<std::uint32_t>& clusters, unsigned copy) {
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    SetEntry(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : EndMark(), copy);
  }
}

// Writes one contiguous run, which may go on into the clusters that follow; the FAT is neither
// read nor changed. offset counts bytes from the start of firstCluster.
void FatImage::WriteClusters(std::uint32_t firstCluster, std::span<const std::byte> data,
                             std::size_t offset) {
  const std::uint64_t start = ClusterOffset(firstCluster) + offset;
  if (start + data.size() > image_.size()) throw std::out_of_range("data runs past the volume");
  std::copy(data.begin(), data.end(), image_.begin() + static_cast<std::ptrdiff_t>(start));
}

// Spreads data over the clusters in list order: 5000 bytes with 4096-byte clusters put 4096 in the
// first and 904 in the second, whose remaining bytes stay as they were. The list isn't compared
// with the FAT, so linking it is up to Chain.
void FatImage::WriteAcross(const std::vector<std::uint32_t>& clusters,
                           std::span<const std::byte> data) {
  const std::size_t step = BytesPerCluster();
  if (data.size() > clusters.size() * step) throw std::out_of_range("data longer than the chain");
  for (std::size_t i = 0; i * step < data.size(); ++i) {
    WriteClusters(clusters[i], data.subspan(i * step, std::min(step, data.size() - i * step)));
  }
}

// Gives the image offset of each 32-byte slot of a folder in chain order, so callers can use slot
// numbers even when the clusters are scattered. Folder 0 means the fixed root region of FAT12/16.
std::vector<std::uint64_t> FatImage::SlotOffsets(std::uint32_t folder) const {
  std::vector<std::uint64_t> offsets;
  const auto addRun = [&](std::uint64_t start, std::uint64_t bytes) {
    for (std::uint64_t at = start; at < start + bytes; at += kRecordSize)
      offsets.push_back(at);
  };
  if (folder == 0) {
    Require(!Fat32(), "FAT32 has no fixed root region");
    addRun(std::uint64_t{RootSector()} * layout_.BytesPerSector,
           std::uint64_t{layout_.RootEntries} * kRecordSize);
    return offsets;
  }
  const std::uint32_t mask = Fat32() ? 0x0FFFFFFF : EndMark();
  std::set<std::uint32_t> visited;
  // The walk ends at the first value that is no cluster of the volume, which covers free entries
  // and end marks, or at a cluster already seen, so a chain that loops still gives a finite list
  // with each cluster once.
  for (std::uint32_t cluster = folder;
       cluster >= 2 && cluster <= layout_.ClusterCount + 1 && visited.insert(cluster).second;
       cluster = Entry(cluster) & mask) {
    addRun(ClusterOffset(cluster), BytesPerCluster());
  }
  return offsets;
}

// Starts at the first slot whose first byte is 0, which is where a FAT folder ends; slots of
// deleted records aren't reused. In a full folder the search gives slot = offsets.size(), so
// appending anything throws. The returned slot can be passed to WriteRecord for the same folder.
std::size_t FatImage::AppendRecords(std::uint32_t folder, const std::vector<Record>& records) {
  const std::vector<std::uint64_t> offsets = SlotOffsets(folder);
  const auto isFree = [&](std::uint64_t at) { return image_[at] == std::byte{0}; };
  const auto firstFree = std::find_if(offsets.begin(), offsets.end(), isFree);
  const auto slot = static_cast<std::size_t>(firstFree - offsets.begin());
  if (slot + records.size() > offsets.size()) {
    throw std::runtime_error("folder " + std::to_string(folder) + " has no room for " +
                             std::to_string(records.size()) + " more records");
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::copy(records[i].begin(), records[i].end(),
              image_.begin() + static_cast<std::ptrdiff_t>(offsets[slot + i]));
  }
  return slot;
}

// Replaces whatever the slot holds; a slot past the end of the folder's chain throws through at().
void FatImage::WriteRecord(std::uint32_t folder, std::size_t slot, const Record& record) {
  const std::uint64_t at = SlotOffsets(folder).at(slot);
  std::copy(record.begin(), record.end(), image_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Works in 512-byte sectors, whatever the sector size of the volumes inside. The disk must already
// reach past tableSector, and there is room for four entries: 446 + 16 * 4 = 510, where the
// signature starts. First and Count are stored as given, and the other bytes of each entry keep
// their values.
void WritePartitionTable(std::vector<std::byte>& disk, std::uint64_t tableSector,
                         const std::vector<PartitionTableEntry>& entries) {
  const std::span<std::byte> sector(disk.data() + tableSector * 512, 512);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t entry = 446 + 16 * i;
    sector[entry + 4] = std::byte{entries[i].Type};
    StoreLittleEndian<std::uint32_t>(sector, entry + 8, entries[i].First);
    StoreLittleEndian<std::uint32_t>(sector, entry + 12, entries[i].Count);
  }
  sector[510] = std::byte{0x55};
  sector[511] = std::byte{0xAA};
}

}  // namespace vestrand::test
