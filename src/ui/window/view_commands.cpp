// The main window's commands on one item: its properties, and viewing a file as hex dump, text
// or picture in the reading mode asked.
#include <QStackedWidget>
#include <QTreeView>

#include "fat/fat_items.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/dialogs/reading_modes.h"
#include "ui/properties/item_properties_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {

// Gives the first selected item, but only while the list on show has the keyboard focus; with the
// focus elsewhere, such as in the tree, the result is null and PropertiesCommand does nothing.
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

// Acts on the first selected row only. FAT files are read by size and first cluster with a FAT
// mode the user picks; files of other drives go to ViewStreamFile, which opens a byte source
// instead. An item that is neither kind of file is ignored.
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
  // The dialog gets the number of FAT copies on this drive and the mode the drive proposes for the
  // file. An empty answer ends the command before the viewer is touched.
  const auto fatMode = FatSelectionDialog::Ask(this, drive.Geometry().FatCopies,
                                               drive.DefaultReadingMode(*file, underDeleted));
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
  // The drive supplies the default mode for the dialog, so a file without one cannot be viewed.
  if (file.Drive == nullptr) return;
  const auto readingMode =
      ReadingModeDialog::Ask(this, file.Drive->DefaultReadingMode(file, underDeleted));
  if (!readingMode) return;
  (void)viewerDialog_->View(mode, QString::fromStdString(file.DisplayName()),
                            OpenFileSource(file, *readingMode));
}

// Tells ThumbnailMaker how to read the files now listed. It is called anew for each thumbnail, so
// a change of drive or folder takes effect with the next picture.
std::optional<ThumbnailMaker::Reading> TMainForm::CurrentReading() const {
  // With no drive or no current folder the answer is empty, and MakeNext then reads nothing.
  if (currentDrive_ == nullptr || !currentNode_.isValid()) return std::nullopt;
  const bool underDeleted = treeModel_->IncludeDeleted(currentNode_);
  const fat::TFATdrive* fatDrive = CurrentFatDrive();
  // The FAT mode depends on whether deleted items are shown and on the drive's chain mode. The 0
  // for other drives is not used as a mode: ModeFor asks such a drive for each file's own default.
  const std::uint8_t fatMode =
      fatDrive != nullptr
          ? static_cast<std::uint8_t>(PresetFatMode(underDeleted, fatDrive->ChainMode()))
          : 0;
  return ThumbnailMaker::Reading{currentDrive_, fatMode, underDeleted};
}

}  // namespace vestrand::ui
