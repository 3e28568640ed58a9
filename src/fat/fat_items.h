// The folders and files of a FAT drive's item tree, read lazily from their folder records.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "disk/model.h"
#include "fat/fat_drive.h"

namespace vestrand::fat {

class TFATDirectory final : public disk::TCustomDirectory {
 public:
  // First cluster of the folder's records; 0 for the fixed root region of FAT12/16 (then
  // FirstSector) and for folders that are not on disk (Lost, Searched).
  std::uint32_t FirstCluster = 0;
  std::int64_t FirstSector = 0;
  std::uint16_t Time = 0;
  std::uint16_t Date = 0;

  [[nodiscard]] TFATdrive& FatDrive() const { return static_cast<TFATdrive&>(*Drive); }

  void CopyTo(disk::TCustomDirectory& destination) const override;
  [[nodiscard]] std::uint32_t FirstClusterNumber() const override { return FirstCluster; }
  [[nodiscard]] disk::DosDateTime Modified() const override { return {Date, Time}; }
  [[nodiscard]] std::optional<disk::FolderPlace> PlaceOnDisk() const override;

  // Reads the folder's records into a new Items list. With includeDeleted, deleted folders that
  // still start with "." and ".." and deleted files are taken too; with onlyDeleted as well,
  // present files are left out (present folders never are). Folders found by the lost data scan
  // (and everything below them) are read with their deleted entries, present and deleted files
  // alike: a quick format often follows a deletion. Only records whose values could be real
  // become items; the others are counted in the debug trace.
  void ReadItems(bool includeDeleted, bool onlyDeleted) override;

  // True when the folder's records hold a sub-folder (deleted ones counted when includeDeleted,
  // without looking at their first cluster). Stops at the first one.
  [[nodiscard]] bool HasSubfoldersOnDisk(bool includeDeleted) override;

  // The folder's records start here.
  [[nodiscard]] DirectoryCursor Cursor() const;

  // True when the folder is Lost or lies below it. Remembered per folder (and filled in for the
  // folders above it), so deep trees do not walk to their top for every folder.
  [[nodiscard]] bool IsInLostTree() const;

 private:
  mutable std::optional<bool> inLostTree_;

  // Adds the item a record describes, if it is one; false when its values cannot be real.
  bool AddItem(const EntryName& name, const DirectoryRecord& record, bool includeDeleted,
               bool onlyDeleted);
};

class TFATFile final : public disk::TCustomFile {
 public:
  std::uint8_t Attributes = 0;
  std::uint32_t FirstCluster = 0;
  std::uint16_t Time = 0;
  std::uint16_t Date = 0;

  [[nodiscard]] TFATdrive& FatDrive() const { return static_cast<TFATdrive&>(*Drive); }

  void CopyTo(disk::TCustomFile& destination) const override;
  [[nodiscard]] std::uint32_t FirstClusterNumber() const override { return FirstCluster; }
  [[nodiscard]] disk::DosDateTime Modified() const override { return {Date, Time}; }
  [[nodiscard]] std::unique_ptr<disk::TFileStream> OpenStream(std::uint8_t mode) override;
};

// A deleted item's condition: good while its first cluster is still free in FAT copy 1.
[[nodiscard]] std::uint8_t ConditionOf(TFATdrive& drive, std::uint32_t firstCluster);

}  // namespace vestrand::fat
