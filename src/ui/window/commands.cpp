// The main window's commands: choosing a drive (with the device scan the first time), opening
// images, renaming, saving, finding lost data, selection and navigation, and the welcome tasks.
#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <algorithm>

#include "fat/saving.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/reading_modes.h"
#include "ui/window/main_window.h"
#include "ui/window/save_notice.h"

namespace vestrand::ui {
namespace {

// The reading modes a save of drive's items offers, and the entry preset. On FAT it is the FAT
// choice with the top folder's mode preset, and keeping the preset reads each file as its drive
// reads it by default (a lost file found by its signature around the clusters in use, one in a
// lost folder along its chain). Other file systems offer their reading modes, each file's
// default first.
std::pair<ReadingModeList, int> SaveReadingModes(const disk::TCustomDrive& drive,
                                                 bool deletedMode) {
  const auto* fatDrive = dynamic_cast<const fat::TFATdrive*>(&drive);
  if (fatDrive == nullptr) return {ReadingModesPerFile(), 0};
  ReadingModeList list{FatModeEntries(fatDrive->FatCopies), {}};
  for (int entry = 0; entry < list.Entries.size(); ++entry) {
    list.Modes.emplace_back(FatModeAt(entry));
  }
  const int preset = FatEntryOf(PresetFatMode(deletedMode, fatDrive->FATCopy));
  if (preset < list.Entries.size()) list.Modes[static_cast<std::size_t>(preset)] = std::nullopt;
  return {std::move(list), preset};
}

}  // namespace

void TMainForm::DriveCommand() {
  if (scanPending_) {
    scanPending_ = false;
    if (!driveDialog_->ScanDevices()) return;
  }
  const auto choice = driveDialog_->Execute();
  if (!choice || choice->Drive == nullptr) return;
  currentDrive_ = choice->Drive;
  currentDevice_ = currentDrive_->Device;
  if (fat::TFATdrive* fatDrive = CurrentFatDrive()) {
    fatDrive->FATCopy = choice->FATIndex;
    fatDrive->SkipBadClusters = choice->SkipBadClusters;
  }
  OpenDrive(*currentDrive_);
}

bool TMainForm::OpenImages(const std::vector<std::string>& paths) {
  bool added = false;
  for (const auto& path : paths) {
    const auto& known = layers_.Images().Entries();
    const bool listed = std::any_of(known.begin(), known.end(), [&](const disk::LayerEntry& entry) {
      return entry.Path == path;
    });
    if (listed) continue;
    (void)layers_.Images().AddEntry(path);
    added = true;
  }
  // The device list is built in one scan: once the devices were scanned, the new images come in
  // with a rescan (which lets go of the open drive first). Before that, the first scan lists them.
  // A rescan also drops the drives a search found: the user is asked first, as Rescan drives
  // does, and on No the images wait for the next scan.
  if (!added || scanPending_) return true;
  if (drives_.HasLostDrives() && !driveDialog_->ConfirmRescan()) return true;
  return driveDialog_->ScanDevices();
}

void TMainForm::OpenImageCommand() {
  QFileDialog dialog(this, tr("Open image"));
  dialog.setObjectName(QStringLiteral("OpenImageDialog"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(
      {tr("Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)"), tr("All files (*)")});
  if (RunModal(dialog) != QDialog::Accepted) return;
  std::vector<std::string> paths;
  for (const QString& file : dialog.selectedFiles())
    paths.push_back(file.toStdString());
  if (paths.empty() || !OpenImages(paths)) return;
  DriveCommand();
}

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

void TMainForm::SaveToCommand() {
  const std::vector<disk::TCustomItem*> items = SelectedItems();
  if (items.empty()) return;
  disk::TCustomDrive* drive = items.front()->Drive;
  if (drive == nullptr) return;
  // Under Deleted only the deleted files are saved, read around the clusters in use by default.
  const bool deletedMode = treeModel_->IncludeDeleted(currentNode_);
  const auto [readingModes, preset] = SaveReadingModes(*drive, deletedMode);
  targetDialog_->SetModeEntries(readingModes.Entries, preset);
  const auto choice = targetDialog_->Execute();
  if (!choice) return;
  const std::optional<std::uint8_t> mode =
      readingModes.Modes.at(static_cast<std::size_t>(choice->ModeEntry));
  fat::SaveOptions options{choice->TargetPath, mode.value_or(0), deletedMode,
                           engineSettings_.KeepModificationTime};
  options.ModePerFile = !mode.has_value();
  const std::vector<int> rows = SelectedRows();
  fat::SaveReport report;
  {
    DisabledWhileProgress disabled(*progress_, this);
    auto* fatDrive = dynamic_cast<fat::TFATdrive*>(drive);
    fat::SaveOperation save =
        fatDrive != nullptr
            ? fat::SaveOperation(*fatDrive, std::move(options), progress_->Status())
            : fat::SaveOperation(*drive, context_, std::move(options), progress_->Status());
    report = save.SaveSelected(items);
  }
  // The rows stay selected, to save them elsewhere or look at them again.
  SelectRows(rows);
  listStack_->currentWidget()->setFocus();
  const QString target = QString::fromStdString(choice->TargetPath.string());
  const auto notice = SaveNoticeBox(report, target, this);
  if (RunModal(*notice) == QMessageBox::Open && urlOpener_) {
    (void)urlOpener_(QUrl::fromLocalFile(target));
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
    currentDrive_->FindLostData(range->First, range->Last, progress_->Status());
  }
  treeModel_->SetChildrenHint(lost, currentDrive_->LostDir->HasSubfolderItems());
  tree_->collapse(lost);
  SelectNode(lost);
  tree_->setFocus();
  tree_->expand(lost);
  TreeSelectionChanged();
}

void TMainForm::SelectAllCommand() {
  list_->selectAll();
  UpdateCommands();
  UpdateStatus();
}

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
  if (!parent.isValid()) return;
  SelectNode(parent);
  if (treeModel_->FolderAt(parent) == nullptr) return;
  FillList(parent);
  listStack_->currentWidget()->setFocus();
  currentNode_ = parent;
  UpdateStatus();
}

void TMainForm::ExitCommand() {
  close();
}

void TMainForm::ShowWelcome() {
  if (activated_) return;
  activated_ = true;
  WelcomeDialog welcome(this);
  RunWelcomeTask(welcome.Execute());
  activateWindow();
}

void TMainForm::RunWelcomeTask(WelcomeTask task) {
  switch (task) {
    case WelcomeTask::None:
      return;
    case WelcomeTask::Quit:
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
      return;
    case WelcomeTask::RecoverDeleted:
    case WelcomeTask::FindLostDrive: {
      if (task == WelcomeTask::FindLostDrive) driveDialog_->SetPage(DriveDialog::Page::Physical);
      DriveCommand();
      if (mode_ != 2) return;
      const QModelIndex node = treeModel_->TopNode(
          task == WelcomeTask::RecoverDeleted ? TopFolder::Deleted : TopFolder::Root);
      tree_->setFocus();
      SelectNode(node);
      tree_->expand(node);
      return;
    }
    case WelcomeTask::FindLostData:
      DriveCommand();
      if (!Action(QStringLiteral("ButtonFindLostData"))->isEnabled()) return;
      SelectNode(treeModel_->TopNode(TopFolder::Lost));
      tree_->setFocus();
      FindLostDataCommand();
      return;
  }
}

}  // namespace vestrand::ui
