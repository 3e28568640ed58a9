#include "disk/model.h"

#include <algorithm>

namespace vestrand::disk {

std::string TCustomItem::DisplayName() const {
  if (!DeletionMark || Drive == nullptr) return Name;
  return Drive->Settings().DeletionText() + Name;
}

bool TCustomItem::Rename(const std::string& newName) {
  Name = newName;
  DeletionMark = false;
  return true;
}

namespace {

// Display names from below top down to folder, joined with "/".
std::string PathDownTo(const TCustomDirectory* folder, const TCustomDirectory* top) {
  std::vector<const TCustomDirectory*> chain;
  for (auto* at = folder; at != nullptr && at != top; at = at->Parent) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->DisplayName();
  }
  return path;
}

}  // namespace

std::string TCustomDirectory::GetPath(const TCustomDirectory* top) const {
  return PathDownTo(this, top);
}

std::string TCustomFile::GetPath(const TCustomDirectory* top) const {
  return PathDownTo(Parent, top);
}

void TCustomItem::CopyCommonTo(TCustomItem& destination) const {
  destination.Name = Name;
  destination.DeletionMark = DeletionMark;
  destination.Drive = Drive;
  destination.Kind = Kind;
  destination.Condition = Condition;
  destination.Parent = Parent;
}

void TCustomFile::CopyTo(TCustomFile& destination) const { CopyCommonTo(destination); }

void TCustomDirectory::CopyTo(TCustomDirectory& destination) const {
  CopyCommonTo(destination);
  destination.Items.reset();
  destination.Expanded = false;
}

void TCustomDirectory::Clear() {
  if (Items) Items->clear();
}

bool TCustomDirectory::ForEachItem(const ItemVisitor& visit, bool includeDeleted, bool recursive,
                                   bool onlyDeleted) {
  // An explicit stack instead of recursion: a crafted disk can nest folders as deep as it has
  // clusters.
  struct Level {
    TCustomDirectory* Folder;
    bool ReadForWalk;
    std::size_t Next;
  };
  const auto enter = [&](std::vector<Level>& levels, TCustomDirectory& folder) {
    const bool readForWalk = !folder.Items.has_value();
    if (readForWalk) folder.ReadItems(includeDeleted, onlyDeleted);
    if (folder.Items) levels.push_back({&folder, readForWalk, 0});
  };
  // Items point at the folder they are in, so the parents of the folder being walked are the
  // whole way up, from below the walk's start too.
  const auto isAncestorOnDisk = [](const TCustomDirectory* at, const TCustomDirectory& folder) {
    for (; at != nullptr; at = at->Parent) {
      if (at->SameFolderOnDisk(folder)) return true;
    }
    return false;
  };
  std::vector<Level> levels;
  enter(levels, *this);
  bool result = true;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (!result || level.Next >= level.Folder->Items->size()) {
      if (level.ReadForWalk) level.Folder->Items.reset();
      levels.pop_back();
      continue;
    }
    TCustomItem& item = *(*level.Folder->Items)[level.Next++];
    result = visit(item);
    auto* folder = dynamic_cast<TCustomDirectory*>(&item);
    if (result && recursive && folder != nullptr && !isAncestorOnDisk(level.Folder, *folder)) {
      enter(levels, *folder);
    }
  }
  return result;
}

bool TCustomDirectory::HasSubfolderItems() const {
  return Items && std::any_of(Items->begin(), Items->end(), [](const auto& item) {
           return dynamic_cast<const TCustomDirectory*>(item.get()) != nullptr;
         });
}

}  // namespace vestrand::disk
