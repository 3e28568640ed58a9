// The rows of the item list: the texts and picture a folder or file item is shown with, and the
// order of two rows by a column.
//
// A row points at its item without owning it; the item belongs to its folder, which belongs to
// its drive. Rows must be dropped before the folder holding their items is cleared or the drive
// list is emptied.
#pragma once

#include <QString>
#include <array>

#include "disk/model.h"

namespace vestrand::ui {

// The six columns of the list.
enum class Column { Name = 0, Size = 1, Modified = 2, Cluster = 3, Condition = 4, Type = 5 };
inline constexpr int kColumnCount = 6;

// The captions, the same in every interface language, and the widths.
[[nodiscard]] QString ColumnCaption(int column);
[[nodiscard]] int ColumnWidth(int column);

struct ItemRow {
  disk::TCustomItem* Item = nullptr;  // not owned
  std::array<QString, kColumnCount> Texts;
  int Picture = 0;  // index into the item pictures

  [[nodiscard]] bool IsFolder() const;
  [[nodiscard]] QString& TextOf(Column column) { return Texts[static_cast<std::size_t>(column)]; }
  [[nodiscard]] const QString& TextOf(Column column) const {
    return Texts[static_cast<std::size_t>(column)];
  }
};

// The row of an item: its display name, size (files only), modification date, first cluster,
// condition ("good" or "poor" for a deleted item) and type name.
[[nodiscard]] ItemRow MakeRow(disk::TCustomItem& item);

// The tooltip of a deleted or lost file: its condition with the reason ("good: first cluster
// free, verified") and, unless it verified, what its content check said. Empty for others.
[[nodiscard]] QString ConditionToolTip(disk::TCustomItem& item);

// Rewrites the texts that change when the item is renamed or its values are edited: the name,
// the size and the first cluster.
void UpdateListItem(ItemRow& row);

// Negative, zero or positive: folders come before files; rows of one kind compare by the column's
// text (the name, condition and type in the locale's case-sensitive order), number (size and
// cluster) or date (day, month and year; a text that holds no valid date is equal to every other).
// A column beyond the six compares equal.
[[nodiscard]] int CompareItems(const ItemRow& row1, const ItemRow& row2, int column);

// Two texts in the locale's case-sensitive order.
[[nodiscard]] int CompareTexts(const QString& text1, const QString& text2);

}  // namespace vestrand::ui
