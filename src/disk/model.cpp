/*
 * Gives items of a folder tree their display names, paths and copies, and walks the tree depth
 * first. Paths are built by climbing the Parent links and then reversing what was gathered. An
 * unset Items means a folder has not been read, so the walk fills it through ReadItems and unsets
 * it again afterwards, while folders already loaded keep their items.
 */
#include "disk/model.h"

#include <algorithm>
#include <unordered_set>

namespace vestrand::disk {

std::string TCustomItem::DisplayName() const {
  if (!DeletionMark || Drive == nullptr) return Name;
  return Drive->Settings().DeletionText() + Name;
}

// Changes only the fields in memory; with the mark cleared, DisplayName no longer adds the
// deletion text.
bool TCustomItem::Rename(const std::string& newName) {
  Name = newName;
  DeletionMark = false;
  return true;
}

namespace {

// Display names from below top down to folder, joined with "/".
std::string PathDownTo(const TCustomDirectory* folder, const TCustomDirectory* top) {
  std::vector<const TCustomDirectory*> chain;
  for (auto* at = folder; at != nullptr && at != top; at = at->Parent)
    chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->DisplayName();
  }
  return path;
}

}  // namespace

std::string PathForDisplay(const TCustomDirectory* folder, const TCustomDirectory& top,
                           std::size_t keepLast) {
  std::vector<const TCustomDirectory*> tail;
  std::size_t length = 0;
  const TCustomDirectory* at = folder;
  // The length is tested before a name is added, so names stay whole and the last may overshoot
  // keepLast. With keepLast 3 and folders a/bb/ccc below top, "ccc" brings length to 4 and the
  // climb stops, giving top's name and "/.../ccc".
  for (; at != nullptr && at != &top && length <= keepLast; at = at->Parent) {
    tail.push_back(at);
    length += at->DisplayName().size() + 1;
  }
  std::string path = top.DisplayName();
  if (at != &top) path += "/...";
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->DisplayName();
  }
  return path;
}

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

void TCustomFile::CopyTo(TCustomFile& destination) const {
  CopyCommonTo(destination);
}

void TCustomDirectory::CopyTo(TCustomDirectory& destination) const {
  CopyCommonTo(destination);
  // The copy starts as unread rather than sharing or duplicating child items.
  destination.Items.reset();
  destination.Expanded = false;
}

void TCustomDirectory::Clear() {
  // Items stays set but empty, so a later walk does not read the folder again.
  if (Items) Items->clear();
}

bool TCustomDirectory::WalkItems(const DepthVisitor& visit, bool includeDeleted, bool recursive,
                                 bool onlyDeleted, std::uint64_t* metAgain) {
  struct Level {
    TCustomDirectory* Folder;
    bool ReadForWalk;
    std::size_t Next;
  };
  struct PlaceHash {
    std::size_t operator()(const FolderPlace& place) const {
      // Multiplying first keeps places with equal cluster and sector, such as 5/5 and 9/9, from
      // all hashing to 0.
      return std::hash<std::uint64_t>{}(place.Cluster * 0x9E3779B97F4A7C15ULL ^
                                        static_cast<std::uint64_t>(place.Sector));
    }
  };
  std::unordered_set<FolderPlace, PlaceHash> walked;
  const auto enter = [&](std::vector<Level>& levels, TCustomDirectory& folder) {
    // A folder without a place cannot be recognised again and is always entered.
    if (const auto place = folder.PlaceOnDisk(); place && !walked.insert(*place).second) {
      if (metAgain != nullptr) ++*metAgain;
      return;
    }
    const bool readForWalk = !folder.Items.has_value();
    // The two flags act only here; a folder already loaded is visited as it stands.
    if (readForWalk) folder.ReadItems(includeDeleted, onlyDeleted);
    if (folder.Items) levels.push_back({&folder, readForWalk, 0});
  };
  // The folders above this one are walked already: a sub-folder that leads back to one of them
  // is not gone into again.
  for (const TCustomDirectory* above = Parent; above != nullptr; above = above->Parent) {
    if (const auto place = above->PlaceOnDisk()) walked.insert(*place);
  }
  std::vector<Level> levels;
  enter(levels, *this);
  bool result = true;
  while (!levels.empty()) {
    Level& level = levels.back();
    // After visit returns false the loop still unwinds every level, so items read for the walk are
    // released.
    if (!result || level.Next >= level.Folder->Items->size()) {
      // Destroys these items, so a visitor must not keep references to them.
      if (level.ReadForWalk) level.Folder->Items.reset();
      levels.pop_back();
      continue;
    }
    TCustomItem& item = *(*level.Folder->Items)[level.Next++];
    result = visit(item, levels.size() - 1);
    auto* folder = dynamic_cast<TCustomDirectory*>(&item);
    // Entering may reallocate levels, so the level reference must not be used after this.
    if (result && recursive && folder != nullptr) enter(levels, *folder);
  }
  return result;
}

bool TCustomDirectory::ForEachItem(const ItemVisitor& visit, bool includeDeleted, bool recursive,
                                   bool onlyDeleted, std::uint64_t* metAgain) {
  return WalkItems([&visit](TCustomItem& item, std::size_t) { return visit(item); }, includeDeleted,
                   recursive, onlyDeleted, metAgain);
}

bool TCustomDirectory::HasSubfolderItems() const {
  return Items && std::any_of(Items->begin(), Items->end(), [](const auto& item) {
           return dynamic_cast<const TCustomDirectory*>(item.get()) != nullptr;
         });
}

}  // namespace vestrand::disk
