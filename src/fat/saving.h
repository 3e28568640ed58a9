// Saving items: copying chosen files and folders of a drive (FAT or exFAT) into a folder on
// another drive.
//
// One save operation takes the items the user chose, the target folder, the chain mode and
// whether the items were chosen under Deleted (then only deleted files are saved, with the folder
// structure around them). Folders that exist in the target are saved into (their files merged);
// it asks before replacing a file that exists, refuses a file that does not fit on the target,
// reports through the progress dialog and stops when it is cancelled or the user aborts at a read
// error, deleting the file it was writing. A file whose data ends before its size (its chain
// ends) is saved with what there is and counted as short. Names from the disk are made safe before
// they become file names, so nothing is ever written outside the target folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk/engine_context.h"
#include "disk/model.h"
#include "disk/progress.h"
#include "fat/fat_items.h"
#include "fat/save_names.h"
#include "fat/target_file.h"
#include "fat/target_tree.h"

namespace vestrand::fat {

struct SaveOptions {
  std::filesystem::path Target;
  std::uint8_t FatMode = kConsecutiveClusters;
  // The items were chosen under Deleted: save only deleted files, keep the folders around them.
  bool DeletedMode = false;
  // Give saved files the modification time their directory entries hold.
  bool KeepModificationTime = false;
  // Read each file in the mode its drive chooses for it (DefaultReadingMode) instead of FatMode:
  // a deleted FAT file around the clusters others own, a lost file found by its signature the
  // same way, a file listed in a lost folder along its chain, another file system's file as its
  // drive reads it.
  bool ModePerFile = false;
  // Told of every file saved whole or short, with the path it was saved as and the reading
  // mode it was read in.
  std::function<void(disk::TCustomFile& file, const std::filesystem::path& saved,
                     std::uint8_t mode)>
      FileSaved{};
};

struct SaveReport {
  std::uint64_t FilesSaved = 0;    // short ones included
  std::uint64_t ItemsKept = 0;     // existing files the user chose not to replace
  std::uint64_t FilesFailed = 0;   // could not be read or written
  std::uint64_t FilesShort = 0;    // saved, but their data ends before their size
  std::uint64_t BytesMissing = 0;  // what those files lack
  // Deleted files left out of a read around other owners: another file holds their first
  // cluster and the bytes there do not start a file of their type.
  std::uint64_t FilesOverwritten = 0;
  std::uint64_t UnreadableSectors = 0;  // saved as zeros
  bool OutOfSpace = false;  // a file did not fit, or all of them would not and nothing was saved
  bool Cancelled = false;
  bool Aborted = false;  // the user answered Abort at a read error; the file then read is gone
  bool BeyondTheDisk = false;         // stopped: the files claimed more than the volume holds
  bool OnExaminedDisk = false;        // not started: the target lies on the disk being examined
  std::uint64_t NamesChanged = 0;     // saved under another name: too long, or given twice
  std::uint64_t FoldersMetAgain = 0;  // reached again by another route, not saved twice
  std::uint64_t FoldersMovedUp = 0;   // nested too deep for the target, saved at its top

  // True when everything chosen was saved as it is on the disk.
  [[nodiscard]] bool Complete() const {
    return ItemsKept == 0 && FilesFailed == 0 && FilesShort == 0 && FilesOverwritten == 0 &&
           UnreadableSectors == 0 && !OutOfSpace && !Cancelled && !Aborted && !BeyondTheDisk &&
           !OnExaminedDisk;
  }
  SaveReport& operator+=(const SaveReport& part);
};

// The file system the target folder lies on; tests stand in for it.
struct TargetVolume {
  std::function<std::uint64_t(const std::filesystem::path&)> FreeBytes;
  std::function<bool(const std::filesystem::path&)> IsNetwork;
  // Why saving into the folder would write to the disk being examined (a device node or an image
  // file), or nothing; may be empty (then nothing is checked).
  std::function<std::optional<std::string>(const std::string& examined,
                                           const std::filesystem::path& folder)>
      OnExaminedDisk;
  // The volume the target folder really lies on.
  [[nodiscard]] static TargetVolume System();
};

class SaveOperation {
 public:
  SaveOperation(TFATdrive& drive, SaveOptions options, disk::TStatusDialog& progress,
                TargetVolume volume = TargetVolume::System())
      : SaveOperation(drive, drive.Context(), std::move(options), progress, std::move(volume)) {}
  // A drive of any file system; context is the one the drive was made with.
  SaveOperation(disk::TCustomDrive& drive, disk::EngineContext& context, SaveOptions options,
                disk::TStatusDialog& progress, TargetVolume volume = TargetVolume::System());

  // Saves the items in order, each file into the target folder and each folder with everything
  // below it. Returns what happened.
  SaveReport SaveSelected(const std::vector<disk::TCustomItem*>& items);

 private:
  // Each saves into the folder at a level of tree_. false: stop the whole save.
  bool SaveFile(disk::TCustomFile& file, std::size_t level);
  bool SaveFolder(disk::TCustomDirectory& folder);
  // Writes the file's data into the file name at a level of tree_; a file that cannot be
  // completed is deleted again.
  void SaveTo(disk::TCustomFile& file, std::size_t level, const std::string& name);
  // Adds the level a folder's items go into, below level: the folder created or found there (at
  // the target's top when nesting makes its path too long), or missing when it cannot be made.
  void PlaceFolder(disk::TCustomDirectory& folder, std::size_t level);
  // Before anything is written: true unless the target lies on the disk being examined and the
  // user chose not to save there.
  [[nodiscard]] bool TargetApartFromDisk();
  // What the items will write, and the room that takes on the target (each file in whole blocks).
  struct SaveSizes {
    std::uint64_t Bytes = 0;
    std::uint64_t Room = 0;
  };
  [[nodiscard]] SaveSizes TotalSize(const std::vector<disk::TCustomItem*>& items);
  // Before anything is written: true when the target has room for total bytes, or the user chose
  // to save as much as fits.
  [[nodiscard]] bool RoomForAll(std::uint64_t total);
  // Copies the file's data into output; the bytes its size claims beyond where its data ends. None
  // when the copy is incomplete for another reason (a failed read or write, a cancel, an abort).
  [[nodiscard]] std::optional<std::uint64_t> CopyData(disk::TCustomFile& file, TargetFile& output);
  // CopyData along a FAT file's chain, or through the stream of another file system's file.
  [[nodiscard]] std::optional<std::uint64_t> CopyChain(TFATFile& file, TargetFile& output);
  [[nodiscard]] std::optional<std::uint64_t> CopyStream(disk::TCustomFile& file,
                                                        TargetFile& output);
  // Writes a block copied and moves the progress bar; false when the target refused it.
  [[nodiscard]] bool WriteBlock(std::span<const std::byte> block, TargetFile& output);
  // The bytes of the file that lie on the volume's clusters (its size, never more).
  [[nodiscard]] std::uint64_t ReadableLength(const disk::TCustomFile& file) const;
  [[nodiscard]] std::string Text(disk::TextId id,
                                 const std::vector<std::string>& values = {}) const;
  // The reading mode the file is read in.
  [[nodiscard]] std::uint8_t ModeOf(const disk::TCustomFile& file) const;
  // A deleted file read around other owners whose first cluster another file holds, and whose
  // format says the bytes there do not start it: nothing it would give is its own.
  [[nodiscard]] bool StartIsOverwritten(disk::TCustomFile& file) const;
  void Tell(disk::MessageIcon icon, const char* caption, disk::TextId id,
            const std::vector<std::string>& values);
  [[nodiscard]] disk::ReplaceAnswer AskReplace(disk::TextId id, const std::string& value);
  // Makes the folder name at a level of tree_, or agrees to save into the one there; false when
  // neither.
  [[nodiscard]] bool PrepareFolder(disk::TCustomDirectory& folder, std::size_t level,
                                   const std::string& name);
  // Counts the files below a folder that could not be created as failed.
  void CountUnsaved(disk::TCustomDirectory& folder);
  [[nodiscard]] std::uint64_t UnreadableSoFar() const;
  // The free-space test: the target's file system has room for size more bytes.
  [[nodiscard]] bool HasRoomFor(std::uint64_t size);

  disk::TCustomDrive& drive_;
  disk::EngineContext& context_;
  SaveOptions options_;
  disk::TStatusDialog& progress_;
  TargetVolume volume_;
  disk::Prompts& prompts_;
  bool replaceAllFiles_ = false;
  bool replaceAllFolders_ = false;
  SaveReport report_;
  TargetTree tree_;
  std::vector<std::byte> buffer_;
  std::optional<bool> network_;             // the target is on a network file system
  std::optional<std::uint64_t> freeBytes_;  // free bytes when last asked
  std::uint64_t written_ = 0;               // bytes written since then
  std::uint64_t abortsBefore_ = 0;          // the device's aborted reads when the save began
  std::uint64_t savedBytes_ = 0;            // bytes of all files saved so far
};

}  // namespace vestrand::fat
