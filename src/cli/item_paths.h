// Items of a drive addressed by path: a top folder ("Root", "Deleted", "Lost", "Searched") and
// the display names below it, separated by "/", e.g. "Deleted/DOCS/_LD.TXT".
#pragma once

#include <string>
#include <string_view>

#include "disk/model.h"

namespace vestrand::cli {

struct ItemLocation {
  disk::TCustomDrive* Drive = nullptr;
  disk::TCustomDirectory* Top = nullptr;
  disk::TCustomItem* Item = nullptr;  // the top folder itself for a path of one part
  // Folders below Deleted are read with their deleted entries.
  [[nodiscard]] bool IncludeDeleted() const;
};

// Finds the item; folders on the way are read as the file list reads them. When names repeat in
// a folder, the first item wins. Empty Item with a message in error when nothing is found.
[[nodiscard]] ItemLocation FindItem(disk::TCustomDrive& drive, std::string_view path,
                                    std::string& error);

// FindItem for the command line: prints why when nothing is found and sets failure to the exit
// status; the location then has no Item.
[[nodiscard]] ItemLocation LocateItem(disk::TCustomDrive& drive, std::string_view path,
                                      int& failure);

// Reads a folder's items if they have not been read yet, as the file list does.
void EnsureRead(disk::TCustomDirectory& folder, bool includeDeleted);

// The item's path from its top folder, as FindItem takes it.
[[nodiscard]] std::string PathOf(const disk::TCustomDirectory& top, const disk::TCustomItem& item);

// The same for people: of an item nested deeper than a line holds, the top folder and the last
// folders with "..." between (it costs no more for a deep item than for a shallow one).
[[nodiscard]] std::string ShownPathOf(const disk::TCustomDirectory& top,
                                      const disk::TCustomItem& item);

}  // namespace vestrand::cli
