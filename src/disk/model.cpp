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

bool TCustomDirectory::HasSubfolderItems() const {
  return Items && std::any_of(Items->begin(), Items->end(), [](const auto& item) {
           return dynamic_cast<const TCustomDirectory*>(item.get()) != nullptr;
         });
}

}  // namespace vestrand::disk
