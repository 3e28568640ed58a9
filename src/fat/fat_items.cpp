#include "fat/fat_items.h"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <new>
#include <vector>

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
      record, drive.Geometry().ClusterCount,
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
  // A first cluster outside the volume cannot hold the data, whatever the table says; one whose
  // entry cannot be read is not known to be free.
  const auto entry =
      drive.IsDataCluster(firstCluster) ? drive.ReadFatEntry(firstCluster, 0) : std::nullopt;
  const bool free = entry && drive.Classify(*entry) == FatEntryClass::Free;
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
  if (inLostTree_) return *inLostTree_;
  std::vector<const TFATDirectory*> unknown;
  const disk::TCustomDirectory* at = this;
  std::optional<bool> answer;
  while (!answer) {
    const auto* folder = dynamic_cast<const TFATDirectory*>(at);
    if (folder != nullptr && folder->inLostTree_) {
      answer = folder->inLostTree_;
    } else {
      if (folder != nullptr) unknown.push_back(folder);
      if (at->Parent == nullptr) answer = Drive != nullptr && at == Drive->LostDir.get();
      at = at->Parent;
    }
  }
  for (const TFATDirectory* folder : unknown)
    folder->inLostTree_ = answer;
  return *answer;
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
          fmt::format("{}: {} entries turned away, their values cannot be real", GetPath(nullptr),
                      turnedAway),
          2);
    }
  } catch (const std::bad_alloc&) {
    Items.reset();  // the folder stays unread
  }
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
