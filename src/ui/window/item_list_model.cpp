/*
 * Turns the items of one folder into table rows that Qt views read, sort and edit in place. Fill
 * builds a snapshot of row texts and hands it to Sort, so data answers from stored strings and
 * asks the item itself only for the tooltip. After an item changes, its row stays stale until
 * RefreshRow rewrites it. Rows are addressed by position, so whatever replaces or reorders them
 * must tell the views through a reset or a layout change.
 */
#include "ui/window/item_list_model.h"

#include <algorithm>
#include <numeric>

#include "ui/window/thumbnails.h"

namespace vestrand::ui {

ItemListModel::ItemListModel(QObject* parent) : QAbstractTableModel(parent) {
  for (int i = 0; i < kPictureCount; ++i)
    pictures_[static_cast<std::size_t>(i)] = ItemPicture(i);
}

void ItemListModel::Fill(disk::TCustomDirectory& folder, bool includeDeleted, int sortColumn,
                         bool ascending) {
  // A null Items means the folder was not read yet. A listing that exists, even an empty one, is
  // reused as it is, and includeDeleted then has no effect.
  if (!folder.Items) folder.ReadItems(includeDeleted, true);
  std::vector<ItemRow> rows;
  if (folder.Items) {
    rows.reserve(folder.Items->size());
    for (const auto& item : *folder.Items)
      rows.push_back(MakeRow(*item));
  }
  // One reset for the whole refill: views repaint once.
  beginResetModel();
  // The old rows stay in place until here, so the model remains consistent while the folder is
  // being read.
  rows_ = std::move(rows);
  endResetModel();
  Sort(sortColumn, ascending);
}

void ItemListModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ItemListModel::Sort(int sortColumn, bool ascending) {
  const auto before = [&](std::size_t a, std::size_t b) {
    const ItemRow& row1 = rows_[a];
    const ItemRow& row2 = rows_[b];
    if (row1.Item == nullptr || row2.Item == nullptr || row1.Item->Parent == nullptr) return false;
    const int order = CompareItems(row1, row2, sortColumn);
    // Descending order flips the sign of the whole comparison, so files then come before folders,
    // while rows that compare equal keep their relative order in both directions.
    return ascending ? order < 0 : order > 0;
  };
  // Positions are sorted instead of rows, because the persistent indexes below need to know where
  // each row went.
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), before);

  // Must precede both the move of the rows and the call to persistentIndexList: selection models
  // answer this signal by storing their selection as persistent indexes, which then have to be
  // remapped too.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<ItemRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> newRowOf(rows_.size());
  for (std::size_t position = 0; position < order.size(); ++position) {
    sorted.push_back(std::move(rows_[order[position]]));
    // The inverse of order: rows C, A, B sorted by name give order {1, 2, 0} and newRowOf {2, 0,
    // 1}, so an index on C moves from row 0 to row 2.
    newRowOf[order[position]] = static_cast<int>(position);
  }
  rows_ = std::move(sorted);
  const QModelIndexList persistent = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent) {
    moved.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
  }
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

disk::TCustomItem* ItemListModel::ItemAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<std::size_t>(row)].Item;
}

void ItemListModel::RefreshRow(int row) {
  if (ItemAt(row) == nullptr) return;
  UpdateListItem(rows_[static_cast<std::size_t>(row)]);
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || ItemAt(index.row()) == nullptr) return {};
  const ItemRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return row.Texts[static_cast<std::size_t>(index.column())];
    case Qt::DecorationRole:
      if (index.column() != static_cast<int>(Column::Name)) return {};
      if (thumbnails_ != nullptr && thumbnails_->Enabled()) {
        if (const QPixmap* thumbnail = thumbnails_->Find(row.Item)) return *thumbnail;
      }
      return pictures_[static_cast<std::size_t>(row.Picture)];
    case Qt::ToolTipRole:
      return ConditionToolTip(*row.Item);
    default:
      return {};
  }
}

void ItemListModel::ThumbnailChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex name = index(row, static_cast<int>(Column::Name));
  emit dataChanged(name, name, {Qt::DecorationRole});
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ColumnCaption(section);
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == static_cast<int>(Column::Name)) {
    flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  disk::TCustomItem* item = ItemAt(index);
  if (role != Qt::EditRole || item == nullptr || index.column() != 0 || !renameHandler_) {
    return false;
  }
  // The handler may show a message box, during which the list can be refilled: the row is
  // looked up again afterwards.
  const bool renamed = renameHandler_(*item, value.toString());
  const int row = index.row();
  // Only the address is compared, so the item is not touched if the list changed meanwhile. After
  // a refused edit this refresh puts the old name back.
  if (ItemAt(row) == item) RefreshRow(row);
  return renamed;
}

}  // namespace vestrand::ui
