// The item list's model: one row per item of the folder shown, with the six columns of the list,
// the item pictures, inline renaming of the name column and the list's own ordering.
//
// Rows hold plain pointers to items that their folder owns. The model must be emptied (Clear)
// before that folder's items are freed: before a lost data scan empties Lost, and before a rescan
// frees the drives.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <functional>
#include <vector>

#include "disk/model.h"
#include "ui/window/item_rows.h"
#include "ui/window/pictures.h"

namespace vestrand::ui {

class ThumbnailMaker;

class ItemListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Called when a name was edited in place: true when the item took the new name, false when the
  // edit is refused (then the row shows the old name again).
  using RenameHandler = std::function<bool(disk::TCustomItem& item, const QString& newName)>;

  explicit ItemListModel(QObject* parent = nullptr);

  void SetRenameHandler(RenameHandler handler) { renameHandler_ = std::move(handler); }
  // Where rows take their thumbnails from while it is enabled; may be null.
  void SetThumbnails(const ThumbnailMaker* thumbnails) { thumbnails_ = thumbnails; }
  // The thumbnail of row was made: its picture changes.
  void ThumbnailChanged(int row);

  // Shows the folder's items in list order, reading them first when they were not read
  // (with includeDeleted, only deleted files and every folder), then orders them by column.
  // A folder that cannot be read leaves the list empty.
  void Fill(disk::TCustomDirectory& folder, bool includeDeleted, int sortColumn, bool ascending);
  void Clear();

  // Orders the rows by CompareItems on column, negated for descending order; rows without an
  // item, or whose item has no parent folder, are equal to every other. Selections and other
  // persistent indexes follow their rows.
  void Sort(int sortColumn, bool ascending);

  [[nodiscard]] const std::vector<ItemRow>& Rows() const { return rows_; }
  [[nodiscard]] disk::TCustomItem* ItemAt(int row) const;
  [[nodiscard]] disk::TCustomItem* ItemAt(const QModelIndex& index) const {
    return index.isValid() ? ItemAt(index.row()) : nullptr;
  }
  // Rewrites a row's name, size and cluster from its item.
  void RefreshRow(int row);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  std::vector<ItemRow> rows_;
  std::array<QIcon, kPictureCount> pictures_;
  RenameHandler renameHandler_;
  const ThumbnailMaker* thumbnails_ = nullptr;
};

}  // namespace vestrand::ui
