// "Preview logical drive": the key boot record values of a drive and the entries of its root
// folder, so the user can tell whether a drive (a lost one especially) is the one wanted. The
// preview only reads; it changes nothing of the drive.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include "fat/fat_drive.h"

class QLineEdit;
class QTreeWidget;
class QPushButton;

namespace vestrand::ui {

class DrivePreviewDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit DrivePreviewDialog(QWidget* parent = nullptr);

  // The pictures of folder and file rows (by default the style's).
  void SetIcons(const QIcon& folder, const QIcon& file);

  // Fills the six values and the root folder's rows from the drive (not kept).
  void Fill(fat::TFATdrive& drive);
  // Fill, then run modally until OK or Esc.
  void Execute(fat::TFATdrive& drive);

  // The values as shown: "Physical sector:", "Total sectors:", "Sectors per cluster:",
  // "FAT type detected:", "OEM name:", "Volume label:".
  enum class Value { PhysicalSector, TotalSectors, SectorsPerCluster, FatType, OemName, Label };
  [[nodiscard]] QString ValueText(Value value) const;
  [[nodiscard]] QTreeWidget* RootList() const { return list_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }

  // "FAT12" and so on for a drive's FAT type; "none" when unknown.
  [[nodiscard]] static QString FatTypeName(fat::FatType type);

 private:
  void FillRootList(fat::TFATdrive& drive);

  QLineEdit* edits_[6] = {};
  QTreeWidget* list_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QIcon folderIcon_;
  QIcon fileIcon_;
};

}  // namespace vestrand::ui
