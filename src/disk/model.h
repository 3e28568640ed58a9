// The drive, folder and file items that browsing, searching and saving work with, whatever the
// file system. The FAT classes are their only implementations.
//
// Ownership: the drive list owns the drives; a drive owns its four top folders; a folder owns the
// items in its Items list. Everything else (tree nodes, list rows, the Searched copies' parents)
// holds plain pointers that stay valid until the drive list is cleared or the folder holding the
// item is cleared.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/engine_settings.h"

namespace vestrand::disk {

class TDevice;
class TCustomDrive;
class TCustomDirectory;

// Item kinds. Bit value 1 is what marks an item as deleted wherever it is tested.
namespace item_kind {
inline constexpr std::uint8_t kPresent = 0;
inline constexpr std::uint8_t kDeleted = 1;
inline constexpr std::uint8_t kLost = 2;
}  // namespace item_kind

// Condition of a deleted item: how likely its data is still intact.
namespace item_condition {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kGood = 1;
inline constexpr std::uint8_t kPoor = 2;
}  // namespace item_condition

// What folders and files have in common.
class TCustomItem {
 public:
  virtual ~TCustomItem() = default;
  TCustomItem(const TCustomItem&) = delete;
  TCustomItem& operator=(const TCustomItem&) = delete;

  // The name as stored on disk, decoded to UTF-8. A deleted short name's first byte is the deletion
  // mark, not a character: it is kept out of Name and recorded in DeletionMark.
  std::string Name;
  bool DeletionMark = false;
  TCustomDrive* Drive = nullptr;
  std::uint8_t Kind = item_kind::kPresent;
  std::uint8_t Condition = item_condition::kNone;
  TCustomDirectory* Parent = nullptr;

  [[nodiscard]] bool IsDeleted() const { return (Kind & item_kind::kDeleted) != 0; }

  // The name as it is shown, compared, searched and saved: a deletion mark is replaced by the
  // deletion text of the settings; every other name is shown as it stands.
  [[nodiscard]] std::string DisplayName() const;

  // The path below the top folder (which may be null: then from the top folder on), display names
  // joined with "/": for a folder down to and including itself unless it is the top, for a file
  // the folder that holds it (empty when that is the top).
  [[nodiscard]] virtual std::string GetPath(const TCustomDirectory* top) const = 0;

  // Renames the item in memory only; nothing is written to the disk. The new name is the whole
  // name, so a deletion mark goes. Returns true.
  bool Rename(const std::string& newName);

 protected:
  TCustomItem() = default;
  void CopyCommonTo(TCustomItem& destination) const;
};

using ItemList = std::vector<std::unique_ptr<TCustomItem>>;

class TCustomFile : public TCustomItem {
 public:
  std::uint32_t Size = 0;  // bytes; FAT keeps sizes in 32 bits

  [[nodiscard]] std::string GetPath(const TCustomDirectory* top) const override;

  // Copies the common fields; the concrete class copies Size and its own fields too.
  virtual void CopyTo(TCustomFile& destination) const;
};

class TCustomDirectory : public TCustomItem {
 public:
  // The child folders are shown under this folder's node in the current tree.
  bool Expanded = false;
  // The child items; empty optional until the folder has been read. An empty list means the
  // folder was read (or cleared) and holds nothing, so it is not read again.
  std::optional<ItemList> Items;

  // Copies the common fields and Expanded into destination, which then reads its own items on
  // demand: the copy's Items stay unread and its Expanded false, so no list is ever owned twice.
  virtual void CopyTo(TCustomDirectory& destination) const;

  // Frees every child item and leaves an empty but existing list.
  void Clear();

  // True when Items holds a folder.
  [[nodiscard]] bool HasSubfolderItems() const;

  [[nodiscard]] std::string GetPath(const TCustomDirectory* top) const override;
};

class TCustomDrive {
 public:
  virtual ~TCustomDrive() = default;
  TCustomDrive(const TCustomDrive&) = delete;
  TCustomDrive& operator=(const TCustomDrive&) = delete;

  [[nodiscard]] const EngineSettings& Settings() const { return settings_; }

  TDevice* Device = nullptr;  // not owned
  std::string Name;
  std::uint8_t Flags = 0;
  std::int64_t BootSector = 0;   // absolute sector of the boot sector on Device
  std::int64_t BaseSector = 0;   // absolute sector relative sector numbers count from
  std::uint64_t SectorCount = 0;
  std::unique_ptr<TCustomDirectory> RootDir;
  std::unique_ptr<TCustomDirectory> DeletedDir;
  std::unique_ptr<TCustomDirectory> LostDir;
  std::unique_ptr<TCustomDirectory> SearchedDir;

  // Reads count sectors from BaseSector + sector of Device. True on success.
  [[nodiscard]] virtual bool ReadVolumeSectors(std::int64_t sector, std::uint16_t count,
                                               std::span<std::byte> buffer, bool prompt) = 0;
  // Reads and checks the boot sector, works out the geometry and creates the four top folders.
  // True when the geometry could be worked out. Silent suppresses the messages about it.
  virtual bool Open(bool silent) = 0;

 protected:
  explicit TCustomDrive(const EngineSettings& settings) : settings_(settings) {}

 private:
  const EngineSettings& settings_;
};

// Drive flags.
namespace drive_flag {
inline constexpr std::uint8_t kLost = 1;          // not taken from a partition table
inline constexpr std::uint8_t kRebuiltBoot = 2;   // boot sector rebuilt from the disk layout
inline constexpr std::uint8_t kEmptyFat = 4;      // the allocation table looked empty
}  // namespace drive_flag

}  // namespace vestrand::disk
