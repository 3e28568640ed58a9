// The main window's further commands: item properties, viewing a file as hex dump or text, find
// by name, the options, drive information, the maker's home page and About (the splash window).
#include <QAction>
#include <QDesktopServices>
#include <QStackedWidget>
#include <QTreeView>

#include "fat/fat_items.h"
#include "settings/options.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/dialogs/reading_modes.h"
#include "ui/find/find_dialog.h"
#include "ui/properties/drive_info_dialog.h"
#include "ui/properties/item_properties_dialog.h"
#include "ui/properties/options_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {

void TMainForm::CreateAuxiliaryDialogs() {
  urlOpener_ = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
  viewerDialog_ = std::make_unique<TViewerDialog>(this);
  findDialog_ = std::make_unique<TFindDialog>();
  findDialog_->SetOwnerWindow(this);
  findDialog_->SetWindowToDisable(this);
}

void TMainForm::ConnectFurtherCommands() {
  const std::pair<const char*, void (TMainForm::*)()> commands[] = {
      {"MenuProperties", &TMainForm::PropertiesCommand},
      {"PopupMenuProperties", &TMainForm::PropertiesCommand},
      {"MenuViewAsHex", &TMainForm::ViewAsHexCommand},
      {"PopupMenuViewAsHex", &TMainForm::ViewAsHexCommand},
      {"MenuViewAsText", &TMainForm::ViewAsTextCommand},
      {"PopupMenuViewAsText", &TMainForm::ViewAsTextCommand},
      {"MenuViewAsPicture", &TMainForm::ViewAsPictureCommand},
      {"PopupMenuViewAsPicture", &TMainForm::ViewAsPictureCommand},
      {"MenuFind", &TMainForm::FindCommand},
      {"ButtonFind", &TMainForm::FindCommand},
      {"MenuOptions", &TMainForm::OptionsCommand},
      {"MenuDrvInfo", &TMainForm::DriveInfoCommand},
      {"MenuVestrandHomepage", &TMainForm::HomePageCommand},
      {"MenuAbout", &TMainForm::AboutCommand}};
  for (const auto& [name, command] : commands) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, command);
  }
  // Help topics has no function: there is no help to list.
}

disk::TCustomItem* TMainForm::FocusedListItem() const {
  const QWidget* view = listStack_->currentWidget();
  if (view == nullptr || !view->hasFocus()) return nullptr;
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? nullptr : listModel_->ItemAt(rows.front());
}

void TMainForm::PropertiesCommand() {
  disk::TCustomItem* item = FocusedListItem();
  if (item == nullptr) return;
  if (!TItemPropertiesDialog::Edit(this, *item)) return;
  // The row shows the item's new name, size and cluster (the row stays where it is).
  listModel_->RefreshRow(SelectedRows().front());
}

void TMainForm::ViewAsHexCommand() {
  ViewFile(ViewMode::Hex);
}

void TMainForm::ViewAsTextCommand() {
  ViewFile(ViewMode::Text);
}

void TMainForm::ViewAsPictureCommand() {
  ViewFile(ViewMode::Picture);
}

void TMainForm::ViewFile(ViewMode mode) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  disk::TCustomItem* item = listModel_->ItemAt(rows.front());
  // A file shown under Deleted has lost its chain: its clusters are read around those in use.
  const bool underDeleted =
      treeModel_->IsUnder(tree_->selectionModel()->currentIndex(), TopFolder::Deleted);
  auto* file = dynamic_cast<fat::TFATFile*>(item);
  if (file == nullptr) {
    if (auto* otherFile = dynamic_cast<disk::TCustomFile*>(item)) {
      ViewStreamFile(*otherFile, mode, underDeleted);
    }
    return;
  }
  fat::TFATdrive& drive = file->FatDrive();
  const auto fatMode =
      FatSelectionDialog::Ask(this, drive.FatCopies, drive.DefaultReadingMode(*file, underDeleted));
  if (!fatMode) return;
  TViewerDialog& viewer = *viewerDialog_;
  const QString name = QString::fromStdString(file->DisplayName());
  switch (mode) {
    case ViewMode::Hex:
      (void)viewer.ViewAsHex(drive, name, *fatMode, file->Size, file->FirstCluster);
      break;
    case ViewMode::Text:
      (void)viewer.ViewAsText(drive, name, *fatMode, file->Size, file->FirstCluster);
      break;
    case ViewMode::Picture:
      (void)viewer.ViewAsPicture(drive, name, *fatMode, file->Size, file->FirstCluster);
      break;
  }
}

void TMainForm::ViewStreamFile(disk::TCustomFile& file, ViewMode mode, bool underDeleted) {
  if (file.Drive == nullptr) return;
  const auto readingMode =
      ReadingModeDialog::Ask(this, file.Drive->DefaultReadingMode(file, underDeleted));
  if (!readingMode) return;
  (void)viewerDialog_->View(mode, QString::fromStdString(file.DisplayName()),
                            OpenFileSource(file, *readingMode));
}

std::optional<ThumbnailMaker::Reading> TMainForm::CurrentReading() const {
  if (currentDrive_ == nullptr || !currentNode_.isValid()) return std::nullopt;
  const bool underDeleted = treeModel_->IncludeDeleted(currentNode_);
  const fat::TFATdrive* fatDrive = CurrentFatDrive();
  const std::uint8_t fatMode =
      fatDrive != nullptr
          ? static_cast<std::uint8_t>(PresetFatMode(underDeleted, fatDrive->FATCopy))
          : 0;
  return ThumbnailMaker::Reading{currentDrive_, fatMode, underDeleted};
}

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

void TMainForm::OptionsCommand() {
  const auto store = settings::OpenSettingsStore();
  if (!TOptionsDialog::Run(this, options_, *store)) return;
  ApplyOptions();
  RefreshList();
}

void TMainForm::DriveInfoCommand() {
  if (currentDevice_ == nullptr) return;
  TDriveInfoDialog::Show(this, layers_, *currentDevice_);
}

QString TMainForm::HomePageAddress() {
  const std::string address = settings::StoredHomePage(*settings::OpenSettingsStore());
  return address.empty() ? QString::fromLatin1(kDefaultHomePage) : QString::fromStdString(address);
}

void TMainForm::HomePageCommand() {
  if (urlOpener_) (void)urlOpener_(QUrl(HomePageAddress()));
}

void TMainForm::AboutCommand() {
  splash_->ShowModal();
}

}  // namespace vestrand::ui
