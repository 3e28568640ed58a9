// "Select drive": the dialog in which the user picks the logical drive to work on, the allocation
// table copy to follow and whether the lost data scan skips bad clusters; previews a drive;
// searches a disk for lost drives; or rescans all disks.
//
// The dialog works on the main window's device and drive lists (it owns neither). Page "Logical
// drive" lists the drive list, page "Physical drive" the physical disks and image files of the
// device list. The lists are filled afresh each time the dialog shows and after each dialog it
// opened closes, so they never keep a pointer across a rescan.
//
// A rescan (the "&Rescan drives" button after its question, or ScanDevices) frees every device
// and drive: before that, the dialog emits drivesAboutToBeFreed(), connected by the main window
// directly, which must drop every pointer into the drives (tree, list, current drive) at once.
// When the device scan could not open disks for lack of permission, the dialog shows a notice
// naming them with the remedy.
//
// "Save partition table script..." writes an sfdisk script of the FAT drives of the selected disk
// (those a search found among them) into a text file the user chooses, never into a disk or
// image the program examines; the user applies it with sfdisk.
#pragma once

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "disk/device_list.h"
#include "disk/disk_imaging.h"
#include "fat/drive_list.h"
#include "platform/system_locale.h"
#include "ui/dialogs/drive_preview_dialog.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/range_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vestrand::ui {

// What the dialog hands back on OK. Drive points into the drive list; it is valid until the next
// rescan.
struct DriveChoice {
  disk::TCustomDrive* Drive = nullptr;  // FAT or exFAT
  std::size_t DriveIndex = 0;           // in the drive list
  std::uint8_t FATIndex = 0;            // 0: consecutive clusters ("no"), n: FAT copy n
  bool SkipBadClusters = true;
};

// The main window's lists and windows the dialog works with; all outlive the dialog.
struct DriveDialogContext {
  disk::TDeviceList& Devices;
  fat::TDriveList& Drives;
  ProgressWindow& Progress;
  // How the device scan runs (system devices or images only, image sector size, language of
  // its texts). The images are those registered with the read layers' image layer.
  disk::ScanOptions ScanOptions;
};

class DriveDialog final : public QDialog {
  Q_OBJECT

 public:
  enum class Page { Logical = 0, Physical = 1 };

  explicit DriveDialog(DriveDialogContext context, QWidget* parent = nullptr);
  ~DriveDialog() override;

  // The device scan: announces drivesAboutToBeFreed, empties and refills both lists with the
  // progress window, remembers what could not be opened (the permission notice) and tells of
  // image files that could not be read. False when the user cancelled it.
  bool ScanDevices();
  // The scan options of later scans (for example after the user opened another image).
  [[nodiscard]] disk::ScanOptions& ScanOptions() { return context_.ScanOptions; }

  // The page shown next (the dialog opens on "Physical drive" at first).
  void SetPage(Page page);
  [[nodiscard]] Page CurrentPage() const;

  // What the dialog does each time it becomes active: empties and refills both lists, disables
  // OK, Preview and Find, shows or hides the permission notice.
  void Refill();

  // Refill, run modally; the choice on OK, empty on Cancel (button, Esc, close box).
  [[nodiscard]] std::optional<DriveChoice> Execute();
  // The choice the rows, the FAT list and the check box make now (a logical drive selected on
  // the page "Logical drive"), as OK would hand it back.
  [[nodiscard]] std::optional<DriveChoice> CurrentChoice() const;

  // The button handlers, also for tests.
  void UpdateButtons();
  void Preview();
  void FindLogicalDrives();
  void Rescan();
  void SavePartitionScript();
  // "Save disk image...": asks where, then copies the selected physical disk or image file into
  // an image there (going on from its map when there is one) with the progress window, and says
  // what came of it.
  void SaveDiskImage();
  // The copy itself, into output with its map beside it (output + ".map"); replace: an image
  // there without a map may be replaced. The summary or the reason it did not run is shown.
  [[nodiscard]] disk::ImagingResult SaveDiskImageTo(const disk::TDevice& device,
                                                    const std::filesystem::path& output,
                                                    bool replace);
  // The rescan question (a rescan drops the lost drives found); true on Yes.
  [[nodiscard]] bool ConfirmRescan();

  // The sector range dialog of the lost drive search and the preview (kept for the run).
  [[nodiscard]] SectorRangeDialog& SectorDialog() { return *sectorDialog_; }
  [[nodiscard]] DrivePreviewDialog& PreviewDialog() { return *previewDialog_; }

  // Controls, for tests.
  [[nodiscard]] QTabWidget* Pages() const { return pages_; }
  [[nodiscard]] QListWidget* LogicalList() const { return logicalList_; }
  [[nodiscard]] QListWidget* PhysicalList() const { return physicalList_; }
  [[nodiscard]] QLabel* FatLabel() const { return fatLabel_; }
  [[nodiscard]] QComboBox* FatCombo() const { return fatCombo_; }
  [[nodiscard]] QCheckBox* SkipBadClustersBox() const { return skipBadClusters_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* PreviewButton() const { return previewButton_; }
  [[nodiscard]] QPushButton* FindButton() const { return findButton_; }
  [[nodiscard]] QPushButton* RescanButton() const { return rescanButton_; }
  [[nodiscard]] QPushButton* ScriptButton() const { return scriptButton_; }
  [[nodiscard]] QPushButton* SaveImageButton() const { return saveImageButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }
  [[nodiscard]] QLabel* PermissionNotice() const { return permissionNotice_; }

  // A logical list row: the drive's name ("NONAME" when empty), "   on ", its device's name and,
  // when known, its size.
  [[nodiscard]] static QString DriveRowText(const disk::TCustomDrive& drive,
                                            const disk::TDeviceList& devices);

 signals:
  // Emitted right before a rescan frees every device and drive.
  void drivesAboutToBeFreed();
  // Emitted after a rescan built the lists again (also when it was cancelled part-way).
  void drivesRescanned();

 private:
  void BuildLayout();
  void FillLogicalList();
  void FillPhysicalList();
  void FillFatCombo();
  void FatComboChanged(int index);
  void LogicalRowActivated();
  [[nodiscard]] disk::TCustomDrive* SelectedDrive() const;
  // The selected drive when it is a FAT drive (the FAT choice and the preview are FAT's own).
  [[nodiscard]] fat::TFATdrive* SelectedFatDrive() const;
  [[nodiscard]] disk::TDevice* SelectedDevice() const;  // the device Find searches
  void ShowScanProblems(const disk::ScanReport& report);
  void ShowMessage(disk::MessageIcon icon, const QString& text);
  // Writes text to the file at path unless it is a disk or image of the device list or no
  // regular file; shows why not and answers false otherwise.
  bool WriteScript(const std::string& path, const std::string& text);

  DriveDialogContext context_;
  std::optional<std::string> permissionMessage_;
  std::unique_ptr<SectorRangeDialog> sectorDialog_;
  std::unique_ptr<DrivePreviewDialog> previewDialog_;
  QTabWidget* pages_ = nullptr;
  QListWidget* logicalList_ = nullptr;
  QListWidget* physicalList_ = nullptr;
  QLabel* fatLabel_ = nullptr;
  QComboBox* fatCombo_ = nullptr;
  QCheckBox* skipBadClusters_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QPushButton* findButton_ = nullptr;
  QPushButton* rescanButton_ = nullptr;
  QPushButton* scriptButton_ = nullptr;
  QPushButton* saveImageButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* permissionNotice_ = nullptr;
};

}  // namespace vestrand::ui
