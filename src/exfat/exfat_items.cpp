/*
 * Builds a folder's child items from the entry sets its clusters hold. FolderReader turns a
 * folder's place into a reader with the right cluster order and length, ForEachSet parses the sets
 * from it, and ItemOf makes each one a file or folder item. Deleted items are also rated against
 * the allocation bitmap, and a deleted folder is listed only if its first entries still parse.
 * Nothing here goes below the folder being read: each child keeps its first cluster and layout,
 * from which it is read later in its turn.
 */
#include "exfat/exfat_items.h"

#include <new>
#include <vector>

#include "disk/helpers.h"
#include "exfat/exfat_stream.h"

namespace vestrand::exfat {
namespace {

std::string Utf8Of(const std::u16string& name) {
  const std::vector<std::uint16_t> units(name.begin(), name.end());
  return disk::WideCharsToString(units);
}

// Fills what files and folders share. The caller adds the lengths, since a folder's is optional
// and a file has a valid length as well. The parent must already have its Drive, which the item
// takes over and the rating below reads through.
template <typename Item>
std::unique_ptr<Item> ItemOf(const EntrySet& set, TExFATDirectory& parent) {
  auto item = std::make_unique<Item>();
  item->Name = Utf8Of(set.Name);
  item->Drive = parent.Drive;
  item->Parent = &parent;
  item->FirstCluster = set.FirstCluster;
  item->NoFatChain = set.NoFatChain();
  item->Attributes = set.Attributes;
  item->ModifiedAt = set.Modified;
  if (set.Deleted) {
    item->Kind = disk::item_kind::kDeleted;
    item->Condition =
        ConditionOf(parent.ExDrive(), set.FirstCluster, set.DataLength, set.NoFatChain());
  }
  return item;
}

}  // namespace

bool StillReadsAsFolder(TExFATdrive& drive, const EntrySet& set) {
  DirectoryReader reader =
      FolderReader(drive, {set.FirstCluster, set.DataLength, set.NoFatChain()});
  const DirectoryEntry* first = reader.Peek();
  if (first == nullptr) return false;
  // A zero type byte ends the directory, so this is a folder without entries, not a failed one.
  if ((*first)[0] == std::byte{0}) return true;
  // Deleted sets are accepted too, because the entries of a deleted folder may be deleted
  // themselves. The run of 19 entries is the longest set: one file entry and 18 secondaries.
  return ParseEntrySet(reader.PeekRun(std::size_t{1} + file_entry::kMostSecondaries), true,
                       drive.ClusterCount)
      .has_value();
}

std::uint8_t ConditionOf(const TExFATdrive& drive, std::uint32_t firstCluster, std::uint64_t length,
                         bool noFatChain) {
  const std::uint64_t clusterBytes = drive.Layout.BytesPerCluster;
  if (!drive.HasBitmap() || length == 0 || clusterBytes == 0) return disk::item_condition::kPoor;
  // A single run is rounded up to whole clusters: 10000 bytes in 4096-byte clusters from cluster 5
  // checks 5, 6 and 7. For a chain only the first cluster is known from the entry itself, so only
  // that one is checked.
  const std::uint64_t clusters = noFatChain ? (length + clusterBytes - 1) / clusterBytes : 1;
  for (std::uint64_t n = 0; n < clusters; ++n) {
    // The sum is 64 bits wide so that a run near the top of the range cannot wrap to a low cluster
    // number. The range check must come before the cast below.
    const std::uint64_t cluster = std::uint64_t{firstCluster} + n;
    if (!drive.IsDataCluster(cluster) ||
        drive.UseOf(static_cast<std::uint32_t>(cluster)) != ClusterUse::Free) {
      return disk::item_condition::kPoor;
    }
  }
  return disk::item_condition::kGood;
}

void TExFATDirectory::CopyTo(disk::TCustomDirectory& destination) const {
  disk::TCustomDirectory::CopyTo(destination);
  if (auto* folder = dynamic_cast<TExFATDirectory*>(&destination)) {
    folder->FirstCluster = FirstCluster;
    folder->DataLength = DataLength;
    folder->NoFatChain = NoFatChain;
    folder->Extent = Extent;
    folder->Attributes = Attributes;
    folder->ModifiedAt = ModifiedAt;
  }
}

void TExFATFile::CopyTo(disk::TCustomFile& destination) const {
  disk::TCustomFile::CopyTo(destination);
  destination.Size = Size;
  if (auto* file = dynamic_cast<TExFATFile*>(&destination)) {
    file->FirstCluster = FirstCluster;
    file->DataLength = DataLength;
    file->ValidDataLength = ValidDataLength;
    file->NoFatChain = NoFatChain;
    file->Attributes = Attributes;
    file->ModifiedAt = ModifiedAt;
  }
}

std::unique_ptr<disk::TFileStream> TExFATFile::OpenStream(std::uint8_t mode) {
  // The stream gets DataLength, not Size, which is capped at 32 bits.
  return std::make_unique<TExFATStream>(ExDrive(), FirstCluster, DataLength, ValidDataLength,
                                        OrderFor(mode, NoFatChain));
}

DirectoryReader FolderReader(TExFATdrive& drive, const FolderPlace& place) {
  switch (place.Extent) {
    case FolderExtent::None:
      // A length of zero gives the reader no entries to deliver.
      return {drive, 0, ClusterOrder::Consecutive, 0};
    case FolderExtent::LostRun:
      return {drive, place.FirstCluster, ClusterOrder::Consecutive, std::nullopt, true};
    case FolderExtent::Recorded:
      break;
  }
  // The root folder has no length: its FAT chain says where it goes. A deleted folder is read
  // along its recorded clusters too: its entries are where it left them.
  if (!place.DataLength) return {drive, place.FirstCluster, ClusterOrder::Chain, std::nullopt};
  return {drive, place.FirstCluster, OrderFor(reading_mode::kAsRecorded, place.NoFatChain),
          place.DataLength};
}

void TExFATDirectory::ReadItems(bool includeDeleted, bool onlyDeleted) {
  // The list exists before the checks, so a folder with no place on the disk counts as read and
  // empty rather than unread.
  Items.emplace();
  if (Extent == FolderExtent::None || !ExDrive().IsOpen()) return;
  try {
    DirectoryReader reader = FolderReader(ExDrive(), Place());
    ForEachSet(ExDrive(), reader, includeDeleted, [&](const EntrySet& set) {
      if (set.IsFolder()) {
        if (set.Deleted && !StillReadsAsFolder(ExDrive(), set)) return true;
        auto folder = ItemOf<TExFATDirectory>(set, *this);
        folder->DataLength = set.DataLength;
        // Leaves out a file only when just deleted items are wanted and this one is not deleted.
        // Folders are not filtered this way, so live ones stay in the list even then.
        Items->push_back(std::move(folder));
      } else if (!includeDeleted || (set.Deleted && onlyDeleted) || !onlyDeleted) {
        auto file = ItemOf<TExFATFile>(set, *this);
        file->DataLength = set.DataLength;
        file->ValidDataLength = set.ValidDataLength;
        // Size has 32 bits, so a file of 5368709120 bytes shows 4294967295 here; Length() gives
        // the full value.
        file->Size = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(set.DataLength, std::numeric_limits<std::uint32_t>::max()));
        Items->push_back(std::move(file));
      }
      return true;
    });
  } catch (const std::bad_alloc&) {
    Items.reset();  // the folder stays unread
  }
}

bool TExFATDirectory::HasSubfoldersOnDisk(bool includeDeleted) {
  if (Extent == FolderExtent::None || !ExDrive().IsOpen()) return false;
  DirectoryReader reader = FolderReader(ExDrive(), Place());
  bool found = false;
  ForEachSet(ExDrive(), reader, includeDeleted, [&](const EntrySet& set) {
    found = set.IsFolder();
    // Returning false ends the scan at the first folder found.
    return !found;
  });
  return found;
}

bool TExFATDirectory::SameFolderOnDisk(const disk::TCustomDirectory& folder) const {
  const auto* other = dynamic_cast<const TExFATDirectory*>(&folder);
  // The first cluster identifies a folder. One that is not on the disk matches nothing, not even
  // itself.
  return other != nullptr && other->Extent != FolderExtent::None && Extent != FolderExtent::None &&
         other->FirstCluster == FirstCluster;
}

}  // namespace vestrand::exfat
