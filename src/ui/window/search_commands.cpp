// The main window's search commands: finding files by name (into Searched) and finding lost
// data on the drive (into Lost).
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTreeView>

#include "recovery/lost_data.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/find/find_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {

void TMainForm::DropSearchedNodes() {
  // Asked before the nodes below Searched go, which may take the current node with them; the
  // list lets go of Searched's items, which the next search frees.
  if (treeModel_->IsUnder(currentNode_, TopFolder::Searched)) {
    listModel_->Clear();
    currentNode_ = QPersistentModelIndex();
  }
  treeModel_->DeleteChildren(treeModel_->TopNode(TopFolder::Searched));
}

void TMainForm::FindCommand() {
  if (currentDrive_ == nullptr) return;
  TFindDialog& find = *findDialog_;
  DropSearchedNodes();
  // The window stays usable while the dialog waits for Start: a rescan may take the drive away,
  // and Searched may have been opened again.
  if (!find.Execute()) return;
  if (currentDrive_ == nullptr || currentDrive_->SearchedDir == nullptr) {
    find.hide();
    return;
  }
  DropSearchedNodes();
  changeTimer_.stop();
  disk::TCustomItem* opened = nullptr;
  const auto connection = connect(&find, &TFindDialog::HitOpened, this,
                                  [&opened](disk::TCustomItem* hit) { opened = hit; });
  find.Search(*currentDrive_);
  disconnect(connection);

  const QModelIndex searched = treeModel_->TopNode(TopFolder::Searched);
  treeModel_->SetChildrenHint(searched, currentDrive_->SearchedDir->HasSubfolderItems());
  tree_->collapse(searched);
  SelectNode(searched);
  tree_->setFocus();
  tree_->expand(searched);
  // The list shows the hits at once; a hit opened in the dialog is selected in it.
  changeTimer_.stop();
  TreeChangeSettled();
  if (opened == nullptr) return;
  for (int row = 0; row < listModel_->rowCount(); ++row) {
    if (listModel_->ItemAt(row) != opened) continue;
    list_->selectionModel()->setCurrentIndex(
        listModel_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listStack_->currentWidget()->setFocus();
    break;
  }
}

void TMainForm::FindLostDataCommand() {
  if (currentDrive_ == nullptr || currentDrive_->LostDir == nullptr) return;
  const QModelIndex lost = treeModel_->TopNode(TopFolder::Lost);
  // Asked before the nodes below Lost go, which may take the current node with them.
  const bool listShowsLost = treeModel_->IsUnder(currentNode_, TopFolder::Lost);
  treeModel_->DeleteChildren(lost);
  // The list is filled again once the scan is over, not while it runs.
  changeTimer_.stop();
  clusterDialog_->SetVolume(*currentDrive_);
  if (const auto range = clusterDialog_->Execute()) {
    // The scan frees what Lost held: the list must not show it any longer.
    if (listShowsLost) {
      listModel_->Clear();
      currentNode_ = QPersistentModelIndex();
    }
    DisabledWhileProgress disabled(*progress_, this);
    recovery::FindLostData(*currentDrive_, range->First, range->Last, progress_->Status());
  }
  treeModel_->SetChildrenHint(lost, currentDrive_->LostDir->HasSubfolderItems());
  tree_->collapse(lost);
  SelectNode(lost);
  tree_->setFocus();
  tree_->expand(lost);
  TreeSelectionChanged();
}

}  // namespace vestrand::ui
