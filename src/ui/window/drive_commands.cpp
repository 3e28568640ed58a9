// The main window's drive commands: choosing a drive (with the device scan the first time),
// opening disk images, and the drive information.
#include <QAction>
#include <QFileDialog>
#include <algorithm>

#include "ui/dialogs/modal_runner.h"
#include "ui/properties/drive_info_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {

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
    fatDrive->SetChainMode(choice->FATIndex);
    fatDrive->SetSkipBadClusters(choice->SkipBadClusters);
  }
  OpenDrive(*currentDrive_);
}

bool TMainForm::OpenImages(const std::vector<std::string>& paths) {
  bool added = false;
  for (const auto& path : paths) {
    const auto& known = Layers().Images().Entries();
    const bool listed = std::any_of(known.begin(), known.end(), [&](const disk::LayerEntry& entry) {
      return entry.Path == path;
    });
    if (listed) continue;
    (void)Layers().Images().AddEntry(path);
    added = true;
  }
  // The device list is built in one scan: once the devices were scanned, the new images come in
  // with a rescan (which lets go of the open drive first). Before that, the first scan lists them.
  // A rescan also drops the drives a search found: the user is asked first, as Rescan drives
  // does, and on No the images wait for the next scan.
  if (!added || scanPending_) return true;
  if (Drives().HasLostDrives() && !driveDialog_->ConfirmRescan()) return true;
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

void TMainForm::DriveInfoCommand() {
  if (currentDevice_ == nullptr) return;
  TDriveInfoDialog::Show(this, Layers(), *currentDevice_);
}

}  // namespace vestrand::ui
