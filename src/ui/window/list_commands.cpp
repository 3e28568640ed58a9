// The main window's commands on the list and the tree: rename, select all, invert the selection,
// and up to the parent folder.
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>

#include "ui/window/main_window.h"

namespace vestrand::ui {

// The focus decides what is renamed: a focused list view edits column 0 of the first selected row,
// otherwise a focused tree edits its current node.
void TMainForm::RenameCommand() {
  auto* view = qobject_cast<QAbstractItemView*>(listStack_->currentWidget());
  const std::vector<int> rows = SelectedRows();
  if (view != nullptr && view->hasFocus() && !rows.empty()) {
    view->edit(listModel_->index(rows.front(), 0));
    return;
  }
  const QModelIndex node = tree_->selectionModel()->currentIndex();
  if (tree_->hasFocus() && node.isValid()) tree_->edit(node);
}

void TMainForm::SelectAllCommand() {
  // Both list views share one selection model, so this also selects in the icon styles.
  list_->selectAll();
  UpdateCommands();
  UpdateStatus();
}

// Toggles a rectangle over all rows and columns: of five rows with 1 and 3 selected, 0, 2 and 4
// end up selected.
void TMainForm::InvertSelectionCommand() {
  const int rows = listModel_->rowCount();
  if (rows == 0) return;
  const QItemSelection all(listModel_->index(0, 0),
                           listModel_->index(rows - 1, listModel_->columnCount() - 1));
  list_->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void TMainForm::ParentFolderCommand() {
  if (!currentNode_.isValid()) return;
  const QModelIndex parent = currentNode_.parent();
  // A top node has no valid parent, so the command ends there.
  if (!parent.isValid()) return;
  SelectNode(parent);
  if (treeModel_->FolderAt(parent) == nullptr) return;
  FillList(parent);
  listStack_->currentWidget()->setFocus();
  currentNode_ = parent;
  UpdateStatus();
}

}  // namespace vestrand::ui
