/*
 * Turns a path typed by the user into an item of a drive, and an item back into a path. FindItem
 * splits the path, matches the first part to one of the drive's top folders and goes down one
 * folder for each further part. Folders are read on the way, when they are first needed.
 * LocateItem wraps it for commands, printing the error and setting the exit status.
 */
#include "cli/item_paths.h"

#include <vector>

#include "cli/opened_disks.h"
#include "disk/helpers.h"
#include "exfat/exfat_drive.h"

namespace vestrand::cli {
namespace {

// Empty parts are dropped, so "/Root//DOS/" gives "Root" and "DOS". The parts are views into path
// and are valid only as long as its text is.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

disk::TCustomDirectory* TopFolder(disk::TCustomDrive& drive, std::string_view name) {
  for (disk::TCustomDirectory* top : {drive.RootDir.get(), drive.DeletedDir.get(),
                                      drive.LostDir.get(), drive.SearchedDir.get()}) {
    // A drive need not have all four folders, so null ones are passed over; case does not matter,
    // so "root" finds Root.
    if (top != nullptr && disk::FoldCase(top->Name) == disk::FoldCase(name)) return top;
  }
  return nullptr;
}

// The item of that name: the one shown exactly so, or else one whose name differs only in case,
// since FAT and exFAT names are compared without regard to case: on exFAT by the volume's up-case
// table, which knows the cases of every script.
disk::TCustomItem* Child(disk::TCustomDirectory& folder, std::string_view name,
                         bool includeDeleted) {
  EnsureRead(folder, includeDeleted);
  if (!folder.Items) return nullptr;
  // The exact name is looked for through the whole folder first: with both "a.txt" and "A.TXT"
  // there, each can still be reached. In the looser searches below, the first match wins.
  for (const auto& item : *folder.Items) {
    if (item->DisplayName() == name) return item.get();
  }
  if (const auto* exDrive = dynamic_cast<const exfat::TExFATdrive*>(folder.Drive)) {
    for (const auto& item : *folder.Items) {
      if (exDrive->Upcase().SameName(std::string_view(item->DisplayName()), name)) {
        return item.get();
      }
    }
    return nullptr;
  }
  const std::string folded = disk::FoldCase(name);
  for (const auto& item : *folder.Items) {
    if (disk::FoldCase(item->DisplayName()) == folded) return item.get();
  }
  return nullptr;
}

}  // namespace

bool ItemLocation::IncludeDeleted() const {
  // Compares the folder itself, not its name, so it holds just for paths that start in the drive's
  // Deleted folder.
  return Top != nullptr && Top == Top->Drive->DeletedDir.get();
}

void EnsureRead(disk::TCustomDirectory& folder, bool includeDeleted) {
  // A folder already read is left as it is, so includeDeleted has an effect only on the first
  // read.
  if (!folder.Items) folder.ReadItems(includeDeleted, true);
}

ItemLocation FindItem(disk::TCustomDrive& drive, std::string_view path, std::string& error) {
  const auto parts = Split(path);
  ItemLocation location;
  location.Top = parts.empty() ? nullptr : TopFolder(drive, parts.front());
  if (location.Top == nullptr) {
    error = "'" + std::string(path) + "' does not start with Root, Deleted, Lost or Searched";
    return location;
  }
  // A path of one part, such as "Root", skips the loop and gives the top folder itself.
  disk::TCustomItem* item = location.Top;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto* folder = dynamic_cast<disk::TCustomDirectory*>(item);
    // A file in the middle of a path is not a folder and cannot be entered, so it ends as "no
    // item", like a name that is not there.
    item = folder == nullptr ? nullptr : Child(*folder, parts[i], location.IncludeDeleted());
    if (item == nullptr) {
      error = "no item '" + std::string(path) + "' on this drive";
      return location;
    }
  }
  location.Item = item;
  return location;
}

ItemLocation LocateItem(disk::TCustomDrive& drive, std::string_view path, int& failure) {
  std::string error;
  ItemLocation location = FindItem(drive, path, error);
  location.Drive = &drive;
  // failure is written only on an error; the caller's value stays otherwise.
  if (location.Item == nullptr) {
    PrintError(error);
    failure = kExitBadInput;
  }
  return location;
}

std::string ShownPathOf(const disk::TCustomDirectory& top, const disk::TCustomItem& item) {
  constexpr std::size_t kShownPathLength = 200;
  if (const auto* folder = dynamic_cast<const disk::TCustomDirectory*>(&item)) {
    return disk::PathForDisplay(folder, top, kShownPathLength);
  }
  // The length limit covers the folder part; a file's own name is added whole, so the result can
  // be longer.
  return disk::PathForDisplay(item.Parent, top, kShownPathLength) + "/" + item.DisplayName();
}

std::string PathOf(const disk::TCustomDirectory& top, const disk::TCustomItem& item) {
  if (&item == &top) return top.Name;
  const std::string below = item.GetPath(&top);
  if (dynamic_cast<const disk::TCustomDirectory*>(&item) != nullptr) return top.Name + "/" + below;
  // For a file, below holds just the folders between top and it: "DOS" gives "Root/DOS/A.TXT". It
  // is empty for a file directly in top, and leaving out its slash gives "Root/A.TXT", not
  // "Root//A.TXT".
  return top.Name + "/" + (below.empty() ? "" : below + "/") + item.DisplayName();
}

}  // namespace vestrand::cli
