// Arranging what the lost data scan found into a named tree.
//
// The scan lists each lost folder it finds at the top of Lost, in the order found. Many of them
// belong inside another:
// - a folder found before its parent (at a lower cluster) is listed in the parent's records under
//   its own name, and is shown there;
// - a later piece of a folder whose chain is gone (a "fragment": folder records without dot
//   entries) belongs to the folder its sub-folders' ".." entries name, or to the old root folder
//   when they name cluster 0. A piece without sub-folders is matched to a folder whose clusters
//   were full and all of whose files lie before the piece (FAT takes a folder's next cluster when
//   it is full and the next file is written), the one filled first where several could be.
// Pieces join their folder (the drive remembers them, so the folder reads on into them). A file
// found by its signature inside a file that a folder lists is not a lost file of its own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vestrand::fat {
class TFATdrive;
}  // namespace vestrand::fat

namespace vestrand::recovery {

// What the scan learnt while walking the folders it found.
struct LostScanFindings {
  // Bit n: cluster n holds data of a file that some folder lists.
  std::vector<bool> ListedClusters;
  // The first cluster of a lost folder walked from the top of Lost, and the first cluster of a
  // folder that its tree lists by name.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> FolderReferences;
  // The clusters a walk read of one lost folder (or piece), one after another from its first.
  struct FolderRun {
    std::uint32_t Folder = 0;            // the folder's (or piece's) first cluster
    std::uint32_t Last = 0;              // the run's last cluster
    std::uint32_t HighestData = 0;       // the highest first cluster its records name
    std::uint32_t AfterHighestData = 0;  // the cluster after that item's data, read as consecutive
    bool Full = false;                   // no free record ended it: the folder may go on elsewhere
  };
  std::vector<FolderRun> FolderRuns;
};

// Rearranges the drive's Lost folder (its top items only; nothing is read again but the records
// of fragments and their sub-folders' ".." entries).
void ArrangeLostTree(fat::TFATdrive& drive, const LostScanFindings& findings);

}  // namespace vestrand::recovery
