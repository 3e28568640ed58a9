// Every text the engine shows a user, in one catalogue with stable ids.
//
// The engine never picks words of its own: it names a text by its id and gives the values that go
// into it, and the wording chosen by the program around it turns that into a string. The desktop
// program uses the window's own wording (the fixed texts its dialogs show, some of them Chinese in
// every interface language); the command-line tool uses plain English.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::disk {

enum class TextId : std::uint8_t {
  // Saving
  SaveCaption,         // the progress window's caption
  SavePreparing,       // its first line before the first file
  SaveFileLine,        // {0}: the file being written
  FileExists,          // {0}: the destination file; asks whether to replace it
  FolderExists,        // {0}: the folder's name; asks whether to replace its files
  NotEnoughSpace,      // {0}: the file, {1}: the target's drive
  CannotReadSource,    // {0}: the device, {1}: first cluster, {2}: size
  CannotWriteTarget,   // {0}: the destination file
  CannotCreateFolder,  // {0}: the destination folder
  TargetTooSmall,  // {0}: bytes to save, {1}: bytes free, {2}: the target; asks whether to go on
  TargetOnExaminedDisk,  // {0}: the target folder, {1}: why; asks whether to save there all the
                         // same
  BeyondTheDisk,         // {0}: bytes to save, {1}: bytes the volume holds
  // The progress window's estimate
  TimeLeftSeconds,  // {0}: seconds
  TimeLeftMinutes,  // {0}: minutes
  // The lost data scan
  LostDataCaption,
  ScanningFolderCluster,  // {0}: cluster
  ScanningFolderSector,   // {0}: sector
  ScanningSector,         // {0}: sector
  ScanningCluster,        // {0}: cluster
  LostFoldersFound,       // {0}: count
  LostFilesFound,         // {0}: count
  // The lost drive search
  DriveSearchCaption,
  DriveSearchSector,  // {0}: sector, {1}: the last sector of the range
  DrivesFound,        // {0}: count
  // Boot sectors that do not add up
  BadBootParameters,
  BootClusterTooLarge,      // {0}: bytes per cluster
  BootRootClusterPastEnd,   // {0}: the root folder's cluster
  BootRootClusterBelowTwo,  // {0}: the root folder's cluster
  // Why a deleted or lost file's condition is what it is, and what its content check said
  ReasonFirstClusterFree,
  ReasonFirstClusterInUse,    // {0}: cluster
  ReasonFirstClusterInUseBy,  // {0}: cluster, {1}: the path of the item that holds it
  ReasonClustersInUseBy,      // {0}: first cluster, {1}: last cluster, {2}: path
  ReasonReassembled,          // the rest was found in free clusters after the break
  CheckVerified,
  CheckBrokenAt,  // {0}: byte
  CheckNotChecked,
};

// Whose words: the desktop program's windows, or plain English for a terminal.
enum class Wording : std::uint8_t { Window, English };

// The text with its values put in ({0}, {1}, ... in the order given).
[[nodiscard]] std::string TextOf(Wording wording, TextId id,
                                 const std::vector<std::string>& values = {});

}  // namespace vestrand::disk
