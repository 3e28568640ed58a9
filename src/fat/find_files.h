// Finding files and folders of a drive (FAT or exFAT) by name.
//
// A search walks the drive's top folders Deleted, Lost and Root, in that order, depth first, and
// puts an independent copy of every item whose display name matches the pattern into Searched
// (emptied first). Under Deleted only deleted items count as hits: its folders are read with
// deleted files only, and of its folders only the deleted ones are taken; under Lost and Root
// every matching item is a hit. Folders are searched into whether they match or not, and a
// folder that was read only for the search is emptied again when its walk ends, so the search
// does not keep the drive's whole tree in memory.
//
// The search reports through the progress logic it is given: line 1 is the folder being searched
// (shortened to 30 characters), line 2 the number of hits so far. It lets the platform process
// messages after every folder and after every hit, and stops when the progress is cancelled: the
// walk of the current top folder ends at the next item, and each later top folder ends after its
// first item. The hits found until then stay in Searched.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "disk/model.h"
#include "disk/progress.h"
#include "fat/fat_items.h"

namespace vestrand::fat {

// The mask as the user typed it, made into the pattern a search uses: an empty mask becomes "*"
// (everything), and a mask without a "." anywhere is wrapped in "*" on both sides, so that it
// finds every name that contains it. A mask with a dot is used as it stands.
[[nodiscard]] std::string NormaliseFindMask(std::string_view typed);

// True when the display name matches the pattern: "?" stands for one character, "*" for any run
// of characters, and the letters a-z and A-Z are taken as equal (no other character changes case).
[[nodiscard]] bool MatchesFindPattern(std::string_view displayName, std::string_view pattern);
// The same on a drive of the file system: an exFAT volume takes two characters as equal where
// its up-case table maps them to the same one (the way it compares names itself).
[[nodiscard]] bool MatchesFindPattern(const disk::TCustomDrive& drive, std::string_view displayName,
                                      std::string_view pattern);

// Called for every hit with its display name and its copy in Searched (owned by Searched, valid
// until Searched is cleared).
using FindHitSink = std::function<void(const std::string& displayName, disk::TCustomItem& copy)>;

struct FindReport {
  std::size_t Hits = 0;
  bool Cancelled = false;  // the progress was cancelled: the walk stopped early
};

// One search of one drive. The drive, the progress and the sink must outlive it.
class FindSearch {
 public:
  // pattern is used as given (see NormaliseFindMask for what the find dialog makes of a mask).
  FindSearch(disk::TCustomDrive& drive, std::string pattern, disk::TStatusDialog& progress,
             FindHitSink onHit = {});

  // Empties Searched, then walks Deleted, Lost and Root. Does not show or hide the progress.
  FindReport FindFiles();

  // Decides about one item of the walk; underDeleted tells that the walk is below Deleted.
  // False when the walk is to stop (the progress was cancelled).
  bool VisitForFind(disk::TCustomItem& item, bool underDeleted);

  [[nodiscard]] const std::string& Pattern() const { return pattern_; }
  [[nodiscard]] std::size_t Hits() const { return hits_; }

 private:
  void Walk(disk::TCustomDirectory* top, bool underDeleted);
  void ShowScanning(const disk::TCustomItem& item);
  void AddHit(const disk::TCustomItem& found);

  disk::TCustomDrive& drive_;
  std::string pattern_;
  disk::TStatusDialog& progress_;
  FindHitSink onHit_;
  std::size_t hits_ = 0;
  const disk::TCustomDirectory* top_ = nullptr;  // the top folder being searched
};

// Runs one search: see FindSearch::FindFiles.
FindReport FindFiles(disk::TCustomDrive& drive, std::string_view pattern,
                     disk::TStatusDialog& progress, const FindHitSink& onHit = {});

}  // namespace vestrand::fat
