// The main window's save command: the target folder and reading mode asked, the selected items
// saved, and the notice of what was saved.
#include <QStackedWidget>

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
  ReadingModeList list{FatModeEntries(fatDrive->Geometry().FatCopies), {}};
  for (int entry = 0; entry < list.Entries.size(); ++entry) {
    list.Modes.emplace_back(FatModeAt(entry));
  }
  const int preset = FatEntryOf(PresetFatMode(deletedMode, fatDrive->ChainMode()));
  if (preset < list.Entries.size()) list.Modes[static_cast<std::size_t>(preset)] = std::nullopt;
  return {std::move(list), preset};
}

}  // namespace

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
                           engine_.Settings().KeepModificationTime};
  options.ModePerFile = !mode.has_value();
  const std::vector<int> rows = SelectedRows();
  fat::SaveReport report;
  {
    DisabledWhileProgress disabled(*progress_, this);
    auto* fatDrive = dynamic_cast<fat::TFATdrive*>(drive);
    fat::SaveOperation save =
        fatDrive != nullptr ? fat::SaveOperation(*fatDrive, std::move(options), progress_->Status())
                            : fat::SaveOperation(*drive, engine_.Context(), std::move(options),
                                                 progress_->Status());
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

}  // namespace vestrand::ui
