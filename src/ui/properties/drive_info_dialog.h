// "Drive Info": the geometry of the disk, volume or image file that the open drive lies on, as
// its read layer reports it (cylinders, heads, sectors per track, sectors, bytes per sector).
//
// The device's geometry is asked for through the read layer of its access method (physical disk,
// FAT volume or image file). A query that fails shows zeros in the numeric fields.
#pragma once

#include <QDialog>

#include "disk/device.h"
#include "disk/geometry.h"
#include "disk/sector_layers.h"

class QLineEdit;
class QPushButton;

namespace vestrand::ui {

class TDriveInfoDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TDriveInfoDialog(QWidget* parent = nullptr);

  // Fills the fields: name and the five numbers of geometry, each in decimal.
  void Fill(const QString& name, const disk::TDriveGeometry& geometry);

  // The geometry of device from its read layer; all zeros when the query fails.
  [[nodiscard]] static disk::TDriveGeometry GeometryOf(disk::SectorLayers& layers,
                                                       const disk::TDevice& device);

  // Fills the fields from device and runs the dialog modally (RunModal). True when closed with
  // OK; callers may ignore it.
  bool Execute(disk::SectorLayers& layers, const disk::TDevice& device);

  // A dialog for one showing.
  static void Show(QWidget* parent, disk::SectorLayers& layers, const disk::TDevice& device);

  // Controls, for tests.
  [[nodiscard]] QLineEdit* EditName() const { return editName_; }
  [[nodiscard]] QLineEdit* EditCyl() const { return editCyl_; }
  [[nodiscard]] QLineEdit* EditHeads() const { return editHeads_; }
  [[nodiscard]] QLineEdit* EditSecPerTrk() const { return editSecPerTrk_; }
  [[nodiscard]] QLineEdit* EditSectors() const { return editSectors_; }
  [[nodiscard]] QLineEdit* EditBytesPerSec() const { return editBytesPerSec_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }

 private:
  QLineEdit* editName_ = nullptr;
  QLineEdit* editCyl_ = nullptr;
  QLineEdit* editHeads_ = nullptr;
  QLineEdit* editSecPerTrk_ = nullptr;
  QLineEdit* editSectors_ = nullptr;
  QLineEdit* editBytesPerSec_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace vestrand::ui
