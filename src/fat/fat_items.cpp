#include "fat/fat_items.h"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <new>

namespace vestrand::fat {
namespace {

bool IsDotEntry(const EntryName& name) {
  return !name.DeletionMark && (name.Text == "." || name.Text == "..");
}

// A live entry of a folder read along its chain is what the file system wrote: a size larger
// than the volume is damage to that one entry, and its data still ends with its chain. Deleted
// entries and the records of lost folders may be file data read as records: there such a size
// shows they cannot be real.
bool IsPlausibleItem(const TFATdrive& drive, const DirectoryRecord& record, bool boundSize) {
  return TFATAnalyser::IsPlausibleItemRecord(
      record, drive.ClusterCount,
      boundSize ? drive.DataBytes() : std::numeric_limits<std::uint64_t>::max());
}

template <typename Item>
std::unique_ptr<Item> ItemOf(const EntryName& name, const DirectoryRecord& record,
                             TFATDirectory& parent) {
  auto item = std::make_unique<Item>();
  item->Name = name.Text;
  item->DeletionMark = name.DeletionMark;
  item->Drive = parent.Drive;
  item->Parent = &parent;
  item->FirstCluster = record.FirstCluster();
  item->Time = record.Time();
  item->Date = record.Date();
  if (record.IsDeleted()) {
    item->Kind = disk::item_kind::kDeleted;
    item->Condition = ConditionOf(parent.FatDrive(), item->FirstCluster);
  }
  return item;
}

}  // namespace

std::uint8_t ConditionOf(TFATdrive& drive, std::uint32_t firstCluster) {
  // A first cluster outside the volume cannot hold the data, whatever the table says.
  const bool free = drive.IsDataCluster(firstCluster) &&
                    drive.Classify(drive.GetFAT(firstCluster, 0)) == FatEntryClass::Free;
  return free ? disk::item_condition::kGood : disk::item_condition::kPoor;
}

void TFATDirectory::CopyTo(disk::TCustomDirectory& destination) const {
  disk::TCustomDirectory::CopyTo(destination);
  if (auto* folder = dynamic_cast<TFATDirectory*>(&destination)) {
    folder->FirstCluster = FirstCluster;
    folder->FirstSector = FirstSector;
    folder->Time = Time;
    folder->Date = Date;
  }
}

void TFATFile::CopyTo(disk::TCustomFile& destination) const {
  disk::TCustomFile::CopyTo(destination);
  destination.Size = Size;
  if (auto* file = dynamic_cast<TFATFile*>(&destination)) {
    file->Attributes = Attributes;
    file->FirstCluster = FirstCluster;
    file->Time = Time;
    file->Date = Date;
  }
}

DirectoryCursor TFATDirectory::Cursor() const {
  DirectoryCursor cursor;
  cursor.Cluster = FirstCluster;
  cursor.Sector = FirstSector;
  cursor.Continuations = FatDrive().FolderPiecesOf(FirstCluster);
  return cursor;
}

bool TFATDirectory::AddItem(const EntryName& name, const DirectoryRecord& record,
                            bool includeDeleted, bool onlyDeleted) {
  const bool deleted = record.IsDeleted();
  if (record.IsFolder()) {
    if (IsDotEntry(name)) return true;
    if (!IsPlausibleItem(FatDrive(), record, true)) return false;
    // A deleted folder whose first cluster holds something else now would list that as records.
    if (deleted && !TFATAnalyser::IsDirectoryStart(FatDrive(), record.FirstCluster(), 0)) {
      return true;
    }
    Items->push_back(ItemOf<TFATDirectory>(name, record, *this));
  } else if (record.IsFile()) {
    const bool taken = !includeDeleted || (deleted && onlyDeleted) || !onlyDeleted;
    if (!taken) return true;
    if (!IsPlausibleItem(FatDrive(), record, deleted || IsInLostTree())) return false;
    auto file = ItemOf<TFATFile>(name, record, *this);
    file->Attributes = record.Attributes();
    file->Size = record.FileSize();
    Items->push_back(std::move(file));
  }
  return true;
}

bool TFATDirectory::IsInLostTree() const {
  const disk::TCustomDirectory* top = this;
  while (top->Parent != nullptr) top = top->Parent;
  return Drive != nullptr && top == Drive->LostDir.get();
}

void TFATDirectory::ReadItems(bool includeDeleted, bool onlyDeleted) {
  if (IsInLostTree()) {
    includeDeleted = true;
    onlyDeleted = false;
  }
  Items.emplace();
  try {
    DirectoryCursor cursor = Cursor();
    EntryName name;
    DirectoryRecord record;
    std::size_t turnedAway = 0;
    while (FatDrive().GetNextEntry(cursor, includeDeleted, name, record)) {
      if (!AddItem(name, record, includeDeleted, onlyDeleted)) ++turnedAway;
    }
    if (turnedAway > 0) {
      FatDrive().Context().trace.DebugOut(
          fmt::format("{}: {} entries turned away, their values cannot be real",
                      GetPath(nullptr), turnedAway),
          2);
    }
  } catch (const std::bad_alloc&) {
    Items.reset();  // the folder stays unread
  }
}

bool TFATDirectory::IsOnPathToRoot(const TFATDirectory& folder) const {
  for (const disk::TCustomDirectory* at = this; at != nullptr; at = at->Parent) {
    const auto* ancestor = dynamic_cast<const TFATDirectory*>(at);
    if (ancestor != nullptr && ancestor->FirstCluster == folder.FirstCluster &&
        ancestor->FirstSector == folder.FirstSector) {
      return true;
    }
  }
  return false;
}

bool TFATDirectory::ForEachItem(const ItemVisitor& visit, bool includeDeleted, bool recursive,
                                bool onlyDeleted) {
  const bool readForWalk = !Items.has_value();
  if (readForWalk) {
    ReadItems(includeDeleted, onlyDeleted);
    if (!Items) return true;
  }
  bool result = true;
  for (const auto& item : *Items) {
    result = visit(*item);
    if (!result) break;
    auto* folder = dynamic_cast<TFATDirectory*>(item.get());
    if (recursive && folder != nullptr && !IsOnPathToRoot(*folder)) {
      result = folder->ForEachItem(visit, includeDeleted, recursive, onlyDeleted);
      if (!result) break;
    }
  }
  if (readForWalk) Items.reset();
  return result;
}

bool TFATDirectory::HasSubfoldersOnDisk(bool includeDeleted) {
  DirectoryCursor cursor = Cursor();
  EntryName name;
  DirectoryRecord record;
  while (FatDrive().GetNextEntry(cursor, includeDeleted, name, record)) {
    if (record.IsFolder() && !IsDotEntry(name) && IsPlausibleItem(FatDrive(), record, true))
      return true;
  }
  return false;
}

}  // namespace vestrand::fat
