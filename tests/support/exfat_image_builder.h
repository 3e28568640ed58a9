// Builds exFAT volume images in memory, byte by byte, for the cases that mkfs.exfat and the FUSE
// driver cannot make: a valid data length short of the size, chains that loop, entry sets with
// wrong counts, checksums or name lengths, a bitmap or up-case table out of range, damaged boot
// regions, files larger than 4 GiB by their entries.
//
// An ExFatImage starts as a freshly formatted volume: main and backup boot regions with their
// checksum sectors, one FAT (or two), the allocation bitmap in cluster 2, a small up-case table
// (a-z to A-Z) after it, and the root folder after that, each with its FAT chain and bitmap bits,
// the root holding the bitmap, up-case and label entries. Clusters are handed out from a cursor
// after the root folder. Errors in a test's use of the builder throw, so the test fails loudly.
// The checksums are computed here on their own, not by the program's code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vestrand::test {

using ExFatEntry = std::array<std::byte, 32>;

struct ExFatLayout {
  std::uint32_t BytesPerSector = 512;  // 512 to 4096
  std::uint32_t SectorsPerCluster = 8;
  std::uint32_t ClusterCount = 1024;
  std::uint8_t NumberOfFats = 1;
  std::u16string Label = u"BUILT";
};

// What an entry set says. Modified is a time stamp: date in the high word, time in the low one.
struct ExFatFileSpec {
  std::u16string Name = {};
  bool Folder = false;
  std::uint32_t FirstCluster = 0;
  std::uint64_t DataLength = 0;
  std::optional<std::uint64_t> ValidDataLength = std::nullopt;  // unset: DataLength
  bool NoFatChain = true;
  bool Deleted = false;
  std::uint32_t Modified = 0x2E654E00;  // 2003-03-05 09:48:00
};

class ExFatImage {
 public:
  explicit ExFatImage(ExFatLayout layout);

  [[nodiscard]] const ExFatLayout& Layout() const { return layout_; }
  [[nodiscard]] std::vector<std::byte>& Image() { return image_; }
  [[nodiscard]] std::uint32_t BytesPerCluster() const {
    return layout_.BytesPerSector * layout_.SectorsPerCluster;
  }
  [[nodiscard]] std::uint32_t FatOffset() const { return 24; }
  [[nodiscard]] std::uint32_t FatLength() const { return fatLength_; }
  [[nodiscard]] std::uint32_t HeapOffset() const { return heapOffset_; }
  [[nodiscard]] std::uint32_t BitmapCluster() const { return 2; }
  [[nodiscard]] std::uint32_t UpcaseCluster() const { return 3; }
  [[nodiscard]] std::uint32_t RootCluster() const { return 4; }
  [[nodiscard]] std::uint64_t ClusterOffset(std::uint32_t cluster) const;
  // Byte offset of sector n of the boot region (backup: the second region).
  [[nodiscard]] std::uint64_t BootField(std::size_t offset, bool backup = false) const;

  // The boot region's checksum sector written again after a test changed the region.
  void RewriteBootChecksum(bool backup = false);

  // FAT entries in every FAT copy, and bitmap bits.
  void SetFat(std::uint32_t cluster, std::uint32_t value);
  void Chain(const std::vector<std::uint32_t>& clusters);  // links them, the last one ended
  void MarkUsed(std::uint32_t cluster, bool used = true);
  // count consecutive clusters from the cursor, marked in use.
  std::uint32_t Allocate(std::uint32_t count);

  void WriteClusters(std::uint32_t first, std::span<const std::byte> data);
  void WriteAcross(const std::vector<std::uint32_t>& clusters, std::span<const std::byte> data);

  // The entries of a set, its checksum filled in; a deleted set's types lose their in-use bit.
  [[nodiscard]] static std::vector<ExFatEntry> EntrySet(const ExFatFileSpec& spec);
  // The set checksum in the file entry computed again over the entries as they are (a set a test
  // changed, which is then sound but for what the test made of it).
  static void Reseal(std::vector<ExFatEntry>& set);
  // Writes entries into folder (its first cluster) at the first slot whose type is 0, following
  // the folder's FAT chain; returns that slot. Throws when the folder has no room.
  std::size_t Append(std::uint32_t folder, const std::vector<ExFatEntry>& entries);
  void WriteEntry(std::uint32_t folder, std::size_t slot, const ExFatEntry& entry);

  // A file of data in a run of new clusters (its clusters marked in use unless deleted) with its
  // entry set in folder. Returns the first cluster.
  std::uint32_t AddFile(std::uint32_t folder, std::u16string name, std::span<const std::byte> data,
                        bool deleted = false);
  // A new empty folder of one cluster in folder; returns its cluster.
  std::uint32_t AddFolder(std::uint32_t folder, std::u16string name, bool deleted = false);

 private:
  [[nodiscard]] std::vector<std::uint64_t> SlotOffsets(std::uint32_t folder) const;
  void WriteBootRegion(bool backup);

  ExFatLayout layout_;
  std::uint32_t fatLength_ = 0;
  std::uint32_t heapOffset_ = 0;
  std::uint32_t next_ = 5;  // the cluster Allocate hands out next
  std::vector<std::byte> image_;
};

}  // namespace vestrand::test
