// The folders and files of an exFAT drive's item tree, read lazily from their folders' entry
// sets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "disk/model.h"
#include "exfat/directory_reader.h"
#include "exfat/exfat_drive.h"
#include "exfat/exfat_format.h"

namespace vestrand::exfat {

// Where a folder's entries lie.
enum class FolderExtent : std::uint8_t {
  Recorded,  // the length and layout its entry set records (the root folder: its FAT chain)
  LostRun,   // found by the lost data scan: consecutive clusters while they are filled with entries
  None,      // not on the disk (Lost, Searched)
};

// Where a folder's entries are, as much as its reader needs.
struct FolderPlace {
  std::uint32_t FirstCluster = 0;
  std::optional<std::uint64_t> DataLength;  // none: the root folder, or a lost folder
  bool NoFatChain = false;
  FolderExtent Extent = FolderExtent::Recorded;
};

// A reader over the entries of the folder at place.
[[nodiscard]] DirectoryReader FolderReader(TExFATdrive& drive, const FolderPlace& place);

class TExFATDirectory final : public disk::TCustomDirectory {
 public:
  std::uint32_t FirstCluster = 0;
  // Bytes of entries; empty for the root folder and lost folders, which have no recorded length.
  std::optional<std::uint64_t> DataLength;
  bool NoFatChain = false;
  FolderExtent Extent = FolderExtent::Recorded;
  std::uint16_t Attributes = 0;
  disk::DosDateTime ModifiedAt;

  [[nodiscard]] TExFATdrive& ExDrive() const { return static_cast<TExFATdrive&>(*Drive); }

  void CopyTo(disk::TCustomDirectory& destination) const override;
  [[nodiscard]] std::uint32_t FirstClusterNumber() const override { return FirstCluster; }
  [[nodiscard]] disk::DosDateTime Modified() const override { return ModifiedAt; }
  void ReadItems(bool includeDeleted, bool onlyDeleted) override;
  [[nodiscard]] bool HasSubfoldersOnDisk(bool includeDeleted) override;
  [[nodiscard]] bool SameFolderOnDisk(const disk::TCustomDirectory& folder) const override;

  [[nodiscard]] FolderPlace Place() const { return {FirstCluster, DataLength, NoFatChain, Extent}; }

  // Calls take for every sound entry set of the folder, in order (deleted ones too when
  // includeDeleted), until the end-of-directory entry or the end of the folder. Entries that open
  // no sound set are passed over one by one, so a damaged set costs only itself.
  template <typename Take>
  static void ForEachSet(TExFATdrive& drive, DirectoryReader& reader, bool includeDeleted,
                         Take take);
};

class TExFATFile final : public disk::TCustomFile {
 public:
  std::uint32_t FirstCluster = 0;
  std::uint64_t DataLength = 0;
  std::uint64_t ValidDataLength = 0;  // bytes past it read as zeros
  bool NoFatChain = false;
  std::uint16_t Attributes = 0;
  disk::DosDateTime ModifiedAt;

  [[nodiscard]] TExFATdrive& ExDrive() const { return static_cast<TExFATdrive&>(*Drive); }

  void CopyTo(disk::TCustomFile& destination) const override;
  [[nodiscard]] std::uint32_t FirstClusterNumber() const override { return FirstCluster; }
  [[nodiscard]] disk::DosDateTime Modified() const override { return ModifiedAt; }
  [[nodiscard]] std::uint64_t Length() const override { return DataLength; }
  [[nodiscard]] std::unique_ptr<disk::TFileStream> OpenStream(std::uint8_t mode) override;
};

// A deleted item's condition: good while every cluster it recorded as its own (its one run, or
// the first cluster of a chain) is free in the allocation bitmap; poor without a bitmap, without
// data, or when one is in use again.
[[nodiscard]] std::uint8_t ConditionOf(const TExFATdrive& drive, std::uint32_t firstCluster,
                                       std::uint64_t length, bool noFatChain);

// A deleted folder is listed only while its first cluster still reads as a folder: empty, or
// opening a sound entry set. Otherwise it would list whatever the cluster holds now.
[[nodiscard]] bool StillReadsAsFolder(TExFATdrive& drive, const EntrySet& set);

template <typename Take>
void TExFATDirectory::ForEachSet(TExFATdrive& drive, DirectoryReader& reader, bool includeDeleted,
                                 Take take) {
  for (const DirectoryEntry* e = reader.Peek(); e != nullptr && (*e)[0] != std::byte{0};
       e = reader.Peek()) {
    if (!OpensSet(*e, includeDeleted)) {
      reader.Skip();
      continue;
    }
    const auto run = reader.PeekRun(std::size_t{1} + file_entry::kMostSecondaries);
    const auto set = ParseEntrySet(run, includeDeleted, drive.ClusterCount);
    if (!set) {
      reader.Skip();
      continue;
    }
    reader.Skip(set->EntryCount);
    if (!take(*set)) return;
  }
}

}  // namespace vestrand::exfat
