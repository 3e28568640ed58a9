#include "disk/model.h"

#include <algorithm>

namespace vestrand::disk {

void TCustomItem::CopyCommonTo(TCustomItem& destination) const {
  destination.Name = Name;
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
