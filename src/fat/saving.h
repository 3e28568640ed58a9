// Saving items: copying chosen files and folders of a FAT drive into a folder on another drive.
//
// One save operation takes the items the user chose, the target folder, the chain mode and
// whether the items were chosen under Deleted (then only deleted files are saved, with the folder
// structure around them). It asks before replacing what exists, refuses a file that does not fit
// on the target, reports through the progress dialog and stops when it is cancelled, deleting the
// file it was writing. Names from the disk are made safe before they become file names, so nothing
// is ever written outside the target folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk/progress.h"
#include "fat/fat_items.h"

namespace vestrand::fat {

struct SaveOptions {
  std::filesystem::path Target;
  std::uint8_t FatMode = kConsecutiveClusters;
  // The items were chosen under Deleted: save only deleted files, keep the folders around them.
  bool DeletedMode = false;
  // Give saved files the modification time their directory entries hold.
  bool KeepModificationTime = false;
};

struct SaveReport {
  std::uint64_t FilesSaved = 0;
  std::uint64_t ItemsKept = 0;          // existing files or folders the user chose not to replace
  std::uint64_t FilesFailed = 0;        // could not be read or written
  std::uint64_t UnreadableSectors = 0;  // saved as zeros
  bool OutOfSpace = false;
  bool Cancelled = false;

  // True when everything chosen was saved as it is on the disk.
  [[nodiscard]] bool Complete() const {
    return ItemsKept == 0 && FilesFailed == 0 && UnreadableSectors == 0 && !OutOfSpace &&
           !Cancelled;
  }
};

// The file system the target folder lies on; tests stand in for it.
struct TargetVolume {
  std::function<std::uint64_t(const std::filesystem::path&)> FreeBytes;
  std::function<bool(const std::filesystem::path&)> IsNetwork;
  // The volume the target folder really lies on.
  [[nodiscard]] static TargetVolume System();
};

// A name from the disk as a file name: "/" and NUL become U+FFFD, and "", "." and ".." are
// replaced, so the name always stays one entry inside its folder.
[[nodiscard]] std::string SafeFileName(const std::string& name);

class SaveOperation {
 public:
  SaveOperation(TFATdrive& drive, SaveOptions options, disk::TStatusDialog& progress,
                TargetVolume volume = TargetVolume::System());

  // Saves the items in order, each file into the target folder and each folder with everything
  // below it. Returns what happened.
  SaveReport SaveSelected(const std::vector<disk::TCustomItem*>& items);

  // false: stop the whole save.
  bool SaveFile(TFATFile& file, const std::filesystem::path& target);
  bool SaveFolder(TFATDirectory& folder, const std::filesystem::path& target,
                  bool includeDeleted, bool onlyDeleted, bool recursive);
  // Writes the file's data into target; a file that cannot be completed is deleted again.
  void SaveTo(TFATFile& file, const std::filesystem::path& target);

 private:
  [[nodiscard]] std::uint64_t TotalSize(const std::vector<disk::TCustomItem*>& items);
  [[nodiscard]] bool CopyData(TFATFile& file, class TargetFile& output);
  void Tell(disk::MessageIcon icon, const char* caption, std::string text,
            disk::MessageTopic topic, std::string subject);
  [[nodiscard]] bool PrepareFolder(TFATDirectory& folder, const std::filesystem::path& destination);
  [[nodiscard]] std::uint64_t UnreadableSoFar() const;
  // The free-space test: the target's file system has room for size more bytes.
  [[nodiscard]] bool HasRoomFor(const std::filesystem::path& target, std::uint64_t size);

  TFATdrive& drive_;
  SaveOptions options_;
  disk::TStatusDialog& progress_;
  TargetVolume volume_;
  disk::Prompts& prompts_;
  bool replaceAllFiles_ = false;
  bool replaceAllFolders_ = false;
  SaveReport report_;
  std::vector<std::byte> buffer_;
  std::optional<bool> network_;            // the target is on a network file system
  std::optional<std::uint64_t> freeBytes_;  // free bytes when last asked
  std::uint64_t written_ = 0;              // bytes written since then
};

}  // namespace vestrand::fat
