// The drive, folder and file items that browsing, searching and saving work with, whatever the
// file system: FAT (src/fat) and exFAT (src/exfat) implement them.
//
// Ownership: the drive list owns the drives; a drive owns its four top folders; a folder owns the
// items in its Items list. Everything else (tree nodes, list rows, the Searched copies' parents)
// holds plain pointers that stay valid until the drive list is cleared or the folder holding the
// item is cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/engine_settings.h"
#include "disk/file_stream.h"
#include "disk/progress.h"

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

// A modification time as FAT directory records keep it (exFAT time stamps hold the same two words):
// date bits 15-9 year - 1980, 8-5 month, 4-0 day; time bits 15-11 hours, 10-5 minutes, 4-0
// seconds / 2. Date 0: none known.
struct DosDateTime {
  std::uint16_t Date = 0;
  std::uint16_t Time = 0;
};

// What folders and files have in common.
// Where a folder's entries lie: a first cluster, or (a fixed root region) a first sector.
struct FolderPlace {
  std::uint64_t Cluster = 0;
  std::int64_t Sector = 0;
  bool operator==(const FolderPlace&) const = default;
};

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

  // The first cluster of the item's data (a folder's entries); 0 when it has none.
  [[nodiscard]] virtual std::uint32_t FirstClusterNumber() const { return 0; }
  // The last modification its directory entry records; Date 0 when it records none.
  [[nodiscard]] virtual DosDateTime Modified() const { return {}; }

 protected:
  TCustomItem() = default;
  void CopyCommonTo(TCustomItem& destination) const;
};

using ItemList = std::vector<std::unique_ptr<TCustomItem>>;

// The path of folder from its top folder on, as GetPath(nullptr) gives it, but of a folder nested
// deeper than needed only the top folder's name and the last folders, at least keepLast
// characters of them, with "..." between: the cost follows keepLast, not the depth. top is the
// top folder the folder lies below (or is).
[[nodiscard]] std::string PathForDisplay(const TCustomDirectory* folder,
                                         const TCustomDirectory& top, std::size_t keepLast);

class TCustomFile : public TCustomItem {
 public:
  std::uint32_t Size = 0;  // bytes; FAT keeps sizes in 32 bits

  // The file's length in bytes. exFAT files may pass 4 GiB, where Size stops.
  [[nodiscard]] virtual std::uint64_t Length() const { return Size; }

  // The file's data as a read-only stream, its clusters found by mode (the drive's reading modes:
  // 0 is always consecutive clusters from the first one; see the drive for the others). Null when
  // the item has no data on a disk.
  [[nodiscard]] virtual std::unique_ptr<TFileStream> OpenStream(std::uint8_t mode) {
    (void)mode;
    return nullptr;
  }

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

  // Reads the folder's entries into a new Items list. With includeDeleted, deleted folders and
  // files are taken too; with onlyDeleted as well, present files are left out (present folders
  // never are). A folder that is not on a disk (Lost, Searched) gets an empty list.
  virtual void ReadItems(bool includeDeleted, bool onlyDeleted) {
    (void)includeDeleted;
    (void)onlyDeleted;
    Items.emplace();
  }

  // True when the folder's entries hold a sub-folder (deleted ones counted when includeDeleted).
  [[nodiscard]] virtual bool HasSubfoldersOnDisk(bool includeDeleted) {
    (void)includeDeleted;
    return false;
  }

  // Where the folder's entries lie on the disk: two folder items with the same place read the
  // same entries. Empty for folders that are not on a disk (Lost, Searched).
  [[nodiscard]] virtual std::optional<FolderPlace> PlaceOnDisk() const { return std::nullopt; }

  // Calls visit for every item in order, going into sub-folders when recursive (depth first, a
  // folder's items right after it, depth 0 for the folder's own items); a folder that was not
  // read yet is read for the walk and emptied again afterwards. Every folder on the disk is gone
  // into once: a folder met again by another route (its place was walked already, as a crafted or
  // damaged disk can link one folder from many) is visited as an item but not gone into, and
  // counted in metAgain. No recursion: a crafted disk can nest folders as deep as it has clusters.
  // False when visit stopped the walk.
  using ItemVisitor = std::function<bool(TCustomItem&)>;
  using DepthVisitor = std::function<bool(TCustomItem& item, std::size_t depth)>;
  bool WalkItems(const DepthVisitor& visit, bool includeDeleted, bool recursive, bool onlyDeleted,
                 std::uint64_t* metAgain = nullptr);
  bool ForEachItem(const ItemVisitor& visit, bool includeDeleted, bool recursive, bool onlyDeleted,
                   std::uint64_t* metAgain = nullptr);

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
  std::int64_t BootSector = 0;  // absolute sector of the boot sector on Device
  std::int64_t BaseSector = 0;  // absolute sector relative sector numbers count from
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

  // The file system's name as users know it ("FAT16", "exFAT"); empty when not known.
  [[nodiscard]] virtual std::string FileSystemName() const { return {}; }

  // Valid data clusters are 2 to DataClusters() + 1.
  [[nodiscard]] virtual std::uint32_t DataClusters() const { return 0; }
  // Bytes of the data clusters that lie on the device: no file of the volume, and no set of its
  // files saved together, holds more.
  [[nodiscard]] virtual std::uint64_t DataBytes() const { return 0; }

  // The reading mode a file's data is read with unless the user chooses another (see
  // TCustomFile::OpenStream); underDeleted: the file was chosen below Deleted.
  [[nodiscard]] virtual std::uint8_t DefaultReadingMode(const TCustomFile& file,
                                                        bool underDeleted) const {
    (void)file;
    (void)underDeleted;
    return 0;
  }

  // File data sectors that could not be read (or lay past a broken chain) and were delivered as
  // zeros, since the drive was opened.
  [[nodiscard]] virtual std::uint64_t UnreadableDataSectors() const { return 0; }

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
inline constexpr std::uint8_t kCutAtDiskEnd = 8;  // its partition entry ran past the disk's end
}  // namespace drive_flag

}  // namespace vestrand::disk
