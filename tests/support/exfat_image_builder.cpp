/*
 * Builds a small exFAT volume in memory for tests to read. The constructor fixes the layout, with
 * the cluster heap right after the FAT copies, and writes both boot regions, the bitmap, the
 * up-case table and the root folder. After that, Allocate hands out clusters, WriteClusters and
 * WriteAcross fill them, and EntrySet with Append enters them in a folder; AddFile and AddFolder
 * join these steps. FAT, bitmap and folder entries are written separately, so a test can set each
 * on its own.
 */
#include "support/exfat_image_builder.h"

#include <stdexcept>

#include "support/image_builder.h"

namespace vestrand::test {
namespace {

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

// Counts up to the first power of two not below value: 512 gives 9, while 12 stops at 16 and is
// refused, as is 0.
std::uint32_t Shift(std::uint32_t value) {
  std::uint32_t shift = 0;
  while ((1u << shift) < value)
    ++shift;
  Require((1u << shift) == value, "not a power of two");
  return shift;
}

std::uint32_t Rotate32(std::uint32_t sum, std::byte b) {
  return ((sum >> 1) | (sum << 31)) + std::to_integer<std::uint32_t>(b);
}

// The up-case table: units 0 to 60h as they are, a-z as A-Z, the rest as they are.
std::vector<std::byte> SmallUpcaseTable() {
  // FFFFh followed by a count stands for that many units that map to themselves. The first run
  // covers 61h = 97 units, the 26 capitals stand for 61h to 7Ah, and the last run covers the 65413
  // units from 7Bh on, together 65536. Stored this way the table takes 30 units, or 60 bytes.
  std::vector<std::uint16_t> units = {0xFFFF, 0x61};
  for (std::uint16_t c = 'A'; c <= 'Z'; ++c)
    units.push_back(c);
  units.push_back(0xFFFF);
  units.push_back(static_cast<std::uint16_t>(0x10000 - 0x7B));
  std::vector<std::byte> bytes(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    StoreLittleEndian<std::uint16_t>(bytes, 2 * i, units[i]);
  return bytes;
}

std::uint32_t TableChecksum(std::span<const std::byte> bytes) {
  std::uint32_t sum = 0;
  for (const std::byte b : bytes)
    sum = Rotate32(sum, b);
  return sum;
}

}  // namespace

ExFatImage::ExFatImage(ExFatLayout layout) : layout_(std::move(layout)) {
  Shift(layout_.BytesPerSector);
  Shift(layout_.SectorsPerCluster);
  Require(layout_.ClusterCount >= 8, "too few clusters");
  // The FAT has four bytes for each cluster and for the two entries before them: 1000 clusters
  // take 4008 bytes, which is 8 sectors of 512.
  const std::uint64_t fatBytes = (std::uint64_t{layout_.ClusterCount} + 2) * 4;
  fatLength_ =
      static_cast<std::uint32_t>((fatBytes + layout_.BytesPerSector - 1) / layout_.BytesPerSector);
  heapOffset_ = FatOffset() + fatLength_ * layout_.NumberOfFats;
  const std::uint64_t sectors =
      heapOffset_ + std::uint64_t{layout_.ClusterCount} * layout_.SectorsPerCluster;
  // The zeros matter: they read as free FAT entries, free clusters in the bitmap and the end of a
  // folder. The writes below need the image at its full size.
  image_.assign(sectors * layout_.BytesPerSector, std::byte{0});
  WriteBootRegion(false);
  WriteBootRegion(true);
  SetFat(0, 0xFFFFFFF8);
  SetFat(1, 0xFFFFFFFF);

  // The bitmap, the up-case table and the root folder, one cluster each.
  const std::uint64_t bitmapBytes = (layout_.ClusterCount + 7) / 8;
  Require(bitmapBytes <= BytesPerCluster(), "bitmap larger than a cluster");
  const auto upcase = SmallUpcaseTable();
  for (const std::uint32_t cluster : {BitmapCluster(), UpcaseCluster(), RootCluster()}) {
    Chain({cluster});
    MarkUsed(cluster);
  }
  WriteClusters(UpcaseCluster(), upcase);
  ExFatEntry label{}, bitmap{}, table{};
  label[0] = std::byte{0x83};
  label[1] = static_cast<std::byte>(layout_.Label.size());
  for (std::size_t i = 0; i < layout_.Label.size() && i < 11; ++i) {
    StoreLittleEndian<std::uint16_t>(label, 2 + 2 * i, layout_.Label[i]);
  }
  bitmap[0] = std::byte{0x81};
  StoreLittleEndian<std::uint32_t>(bitmap, 20, BitmapCluster());
  StoreLittleEndian<std::uint64_t>(bitmap, 24, bitmapBytes);
  table[0] = std::byte{0x82};
  StoreLittleEndian<std::uint32_t>(table, 4, TableChecksum(upcase));
  StoreLittleEndian<std::uint32_t>(table, 20, UpcaseCluster());
  StoreLittleEndian<std::uint64_t>(table, 24, upcase.size());
  Append(RootCluster(), {label, bitmap, table});
}

std::uint64_t ExFatImage::ClusterOffset(std::uint32_t cluster) const {
  Require(cluster >= 2 && cluster <= std::uint64_t{layout_.ClusterCount} + 1, "no such cluster");
  // Clusters count from 2. With the heap at sector 128 and 8 sectors a cluster, cluster 5 starts
  // at sector 128 + 3 * 8 = 152.
  return (heapOffset_ + std::uint64_t{cluster - 2} * layout_.SectorsPerCluster) *
         layout_.BytesPerSector;
}

std::uint64_t ExFatImage::BootField(std::size_t offset, bool backup) const {
  // The backup region starts at sector 12, right after the main one: with 512-byte sectors field
  // 100 of the backup is at 6244.
  return (backup ? 12ull * layout_.BytesPerSector : 0) + offset;
}

void ExFatImage::WriteBootRegion(bool backup) {
  const std::span<std::byte> region =
      std::span(image_).subspan(BootField(0, backup), 12ull * layout_.BytesPerSector);
  const std::uint8_t start[] = {0xEB, 0x76, 0x90, 'E', 'X', 'F', 'A', 'T', ' ', ' ', ' '};
  for (std::size_t i = 0; i < sizeof start; ++i)
    region[i] = std::byte{start[i]};
  const std::uint64_t volumeSectors = image_.size() / layout_.BytesPerSector;
  StoreLittleEndian<std::uint64_t>(region, 72, volumeSectors);
  StoreLittleEndian<std::uint32_t>(region, 80, FatOffset());
  StoreLittleEndian<std::uint32_t>(region, 84, fatLength_);
  StoreLittleEndian<std::uint32_t>(region, 88, heapOffset_);
  StoreLittleEndian<std::uint32_t>(region, 92, layout_.ClusterCount);
  StoreLittleEndian<std::uint32_t>(region, 96, RootCluster());
  StoreLittleEndian<std::uint32_t>(region, 100, 0x20030305);
  StoreLittleEndian<std::uint16_t>(region, 104, 0x0100);
  region[108] = static_cast<std::byte>(Shift(layout_.BytesPerSector));
  region[109] = static_cast<std::byte>(Shift(layout_.SectorsPerCluster));
  region[110] = static_cast<std::byte>(layout_.NumberOfFats);
  region[111] = std::byte{0x80};
  StoreLittleEndian<std::uint16_t>(region, 510, 0xAA55);
  // Sectors 1 to 8 carry their signature in their last four bytes; with 512-byte sectors that is
  // offset 1020 for sector 1.
  for (std::size_t sector = 1; sector <= 8; ++sector) {
    StoreLittleEndian<std::uint32_t>(region, (sector + 1) * layout_.BytesPerSector - 4, 0xAA550000);
  }
  RewriteBootChecksum(backup);
}

void ExFatImage::RewriteBootChecksum(bool backup) {
  const std::span<std::byte> region =
      std::span(image_).subspan(BootField(0, backup), 12ull * layout_.BytesPerSector);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 11ull * layout_.BytesPerSector; ++i) {
    // The volume flags (106 and 107) and the percentage in use (112) may change while a volume is
    // in use, so exFAT leaves them out of the sum.
    if (i == 106 || i == 107 || i == 112) continue;
    sum = Rotate32(sum, region[i]);
  }
  for (std::size_t at = 11ull * layout_.BytesPerSector; at < region.size(); at += 4) {
    StoreLittleEndian<std::uint32_t>(region, at, sum);
  }
}

void ExFatImage::SetFat(std::uint32_t cluster, std::uint32_t value) {
  Require(cluster <= std::uint64_t{layout_.ClusterCount} + 1, "FAT entry out of range");
  for (std::uint32_t copy = 0; copy < layout_.NumberOfFats; ++copy) {
    const std::uint64_t at =
        (FatOffset() + std::uint64_t{copy} * fatLength_) * layout_.BytesPerSector + 4ull * cluster;
    StoreLittleEndian<std::uint32_t>(image_, at, value);
  }
}

// For the clusters 5, 9, 7 this writes 9 at entry 5, 7 at entry 9 and the end mark at entry 7. The
// bitmap is not touched; MarkUsed does that.
void ExFatImage::Chain(const std::vector<std::uint32_t>& clusters) {
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    SetFat(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : 0xFFFFFFFF);
  }
}

void ExFatImage::MarkUsed(std::uint32_t cluster, bool used) {
  // Cluster 2 is bit 0, so cluster 12 is bit 10, which is mask 4 in byte 1.
  const std::uint64_t bit = std::uint64_t{cluster} - 2;
  std::byte& byte = image_[ClusterOffset(BitmapCluster()) + bit / 8];
  const std::byte mask{static_cast<std::uint8_t>(1u << (bit % 8))};
  byte = used ? (byte | mask) : (byte & ~mask);
}

// Takes the next clusters in a row and does not go back, so clusters freed with MarkUsed are not
// given out again. The FAT is left alone; a caller that wants a chain writes it with Chain.
std::uint32_t ExFatImage::Allocate(std::uint32_t count) {
  Require(std::uint64_t{next_} + count <= std::uint64_t{layout_.ClusterCount} + 2, "volume full");
  const std::uint32_t first = next_;
  for (std::uint32_t i = 0; i < count; ++i)
    MarkUsed(first + i);
  next_ += count;
  return first;
}

void ExFatImage::WriteClusters(std::uint32_t first, std::span<const std::byte> data) {
  const std::uint64_t at = ClusterOffset(first);
  Require(at + data.size() <= image_.size(), "data past the volume");
  std::copy(data.begin(), data.end(), image_.begin() + static_cast<std::ptrdiff_t>(at));
}

void ExFatImage::WriteAcross(const std::vector<std::uint32_t>& clusters,
                             std::span<const std::byte> data) {
  for (std::size_t i = 0; i < clusters.size() && !data.empty(); ++i) {
    const std::size_t piece = std::min<std::size_t>(data.size(), BytesPerCluster());
    WriteClusters(clusters[i], data.first(piece));
    data = data.subspan(piece);
  }
}

std::vector<ExFatEntry> ExFatImage::EntrySet(const ExFatFileSpec& spec) {
  // A name entry holds 15 units: a name of 20 needs 2 entries, so the set has 4 and its second
  // byte says 3, the entries after the first.
  const std::size_t nameEntries = (spec.Name.size() + 14) / 15;
  std::vector<ExFatEntry> set(2 + nameEntries);
  ExFatEntry& file = set[0];
  file[0] = std::byte{0x85};
  file[1] = static_cast<std::byte>(set.size() - 1);
  StoreLittleEndian<std::uint16_t>(file, 4, spec.Folder ? 0x10 : 0x20);
  for (const std::size_t stamp : {8u, 12u, 16u}) {
    StoreLittleEndian<std::uint32_t>(file, stamp, spec.Modified);
  }
  ExFatEntry& stream = set[1];
  stream[0] = std::byte{0xC0};
  // Bit 0 says clusters may be allocated; bit 1 says they lie in a row and the FAT is not to be
  // followed.
  stream[1] = std::byte{static_cast<std::uint8_t>(0x01 | (spec.NoFatChain ? 0x02 : 0))};
  stream[3] = static_cast<std::byte>(spec.Name.size());
  StoreLittleEndian<std::uint64_t>(stream, 8, spec.ValidDataLength.value_or(spec.DataLength));
  StoreLittleEndian<std::uint32_t>(stream, 20, spec.FirstCluster);
  StoreLittleEndian<std::uint64_t>(stream, 24, spec.DataLength);
  for (std::size_t i = 0; i < nameEntries; ++i) {
    ExFatEntry& name = set[2 + i];
    name[0] = std::byte{0xC1};
    for (std::size_t u = 0; u < 15 && 15 * i + u < spec.Name.size(); ++u) {
      StoreLittleEndian<std::uint16_t>(name, 2 + 2 * u, spec.Name[15 * i + u]);
    }
  }
  // Sealed before the types are changed: deleting only clears the top bit, 85h to 05h, and leaves
  // the checksum of the live set in place.
  Reseal(set);
  if (spec.Deleted) {
    for (ExFatEntry& e : set)
      e[0] &= std::byte{0x7F};
  }
  return set;
}

void ExFatImage::Reseal(std::vector<ExFatEntry>& set) {
  std::uint16_t sum = 0;
  for (std::size_t n = 0; n < set.size(); ++n) {
    for (std::size_t i = 0; i < 32; ++i) {
      if (n == 0 && (i == 2 || i == 3)) continue;
      sum = static_cast<std::uint16_t>(((sum >> 1) | (sum << 15)) +
                                       std::to_integer<std::uint16_t>(set[n][i]));
    }
  }
  StoreLittleEndian<std::uint16_t>(set.front(), 2, sum);
}

std::vector<std::uint64_t> ExFatImage::SlotOffsets(std::uint32_t folder) const {
  std::vector<std::uint64_t> slots;
  std::vector<bool> seen(std::size_t{layout_.ClusterCount} + 2, false);
  // Follows the FAT from the folder's first cluster and stops at a number outside the heap, such
  // as the end mark or the 0 of a folder without a chain; seen ends a chain that loops back.
  for (std::uint32_t cluster = folder;
       cluster >= 2 && cluster <= layout_.ClusterCount + 1 && !seen[cluster];) {
    seen[cluster] = true;
    for (std::uint64_t at = 0; at < BytesPerCluster(); at += 32) {
      slots.push_back(ClusterOffset(cluster) + at);
    }
    cluster = LoadLittleEndian<std::uint32_t>(
        image_, FatOffset() * std::uint64_t{layout_.BytesPerSector} + 4ull * cluster);
  }
  return slots;
}

std::size_t ExFatImage::Append(std::uint32_t folder, const std::vector<ExFatEntry>& entries) {
  const auto slots = SlotOffsets(folder);
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    // Only a zero type byte counts as free; a deleted entry, such as one of type 05h, is passed
    // over and stays readable.
    if (image_[slots[slot]] != std::byte{0}) continue;
    Require(slot + entries.size() <= slots.size(), "folder full");
    for (std::size_t i = 0; i < entries.size(); ++i)
      WriteEntry(folder, slot + i, entries[i]);
    return slot;
  }
  throw std::runtime_error("folder full");
}

void ExFatImage::WriteEntry(std::uint32_t folder, std::size_t slot, const ExFatEntry& entry) {
  const auto slots = SlotOffsets(folder);
  Require(slot < slots.size(), "no such slot");
  std::copy(entry.begin(), entry.end(), image_.begin() + static_cast<std::ptrdiff_t>(slots[slot]));
}

std::uint32_t ExFatImage::AddFile(std::uint32_t folder, std::u16string name,
                                  std::span<const std::byte> data, bool deleted) {
  // Rounded up, and at least one: 4097 bytes in clusters of 4096 take 2, and an empty file still
  // gets 1.
  const auto clusters = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, (data.size() + BytesPerCluster() - 1) / BytesPerCluster()));
  const std::uint32_t first = Allocate(clusters);
  WriteClusters(first, data);
  // Only the bitmap bits are cleared. The data stays, and next_ has moved on, so files added later
  // do not overwrite it.
  if (deleted) {
    for (std::uint32_t i = 0; i < clusters; ++i)
      MarkUsed(first + i, false);
  }
  // Allocate gives clusters in a row, so the entry set is marked as having no FAT chain and no FAT
  // entries are written.
  Append(folder,
         EntrySet({std::move(name), false, first, data.size(), std::nullopt, true, deleted}));
  return first;
}

std::uint32_t ExFatImage::AddFolder(std::uint32_t folder, std::u16string name, bool deleted) {
  const std::uint32_t first = Allocate(1);
  if (deleted) MarkUsed(first, false);
  Append(folder,
         EntrySet({std::move(name), true, first, BytesPerCluster(), std::nullopt, true, deleted}));
  return first;
}

}  // namespace vestrand::test
