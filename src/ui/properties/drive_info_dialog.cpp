/*
 * Shows the geometry of a device in read-only fields. Show builds a dialog for one use and calls
 * Execute, which gets the numbers through GeometryOf, writes them with Fill and then runs the
 * window modally. Nothing is read back from the fields, so the only result is how the window was
 * closed.
 */
#include "ui/properties/drive_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/read_only_file.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* NewReadOnlyEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TDriveInfoDialog::TDriveInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TDriveInfoDialog");
  setWindowTitle(tr("Drive Info"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  auto* fields = new QFormLayout(bevel);
  editName_ = NewReadOnlyEdit(bevel, "EditName");
  editCyl_ = NewReadOnlyEdit(bevel, "EditCyl");
  editHeads_ = NewReadOnlyEdit(bevel, "EditHeads");
  editSecPerTrk_ = NewReadOnlyEdit(bevel, "EditSecPerTrk");
  editSectors_ = NewReadOnlyEdit(bevel, "EditSectors");
  editBytesPerSec_ = NewReadOnlyEdit(bevel, "EditBytesPerSec");
  fields->addRow(tr("Drive:"), editName_);
  fields->addRow(tr("Physical cylinders:"), editCyl_);
  fields->addRow(tr("Physical heads:"), editHeads_);
  fields->addRow(tr("Physical sectors per track:"), editSecPerTrk_);
  fields->addRow(tr("Physical sectors:"), editSectors_);
  fields->addRow(tr("Bytes in a sector:"), editBytesPerSec_);

  // One button that is both the default and the way out (Esc).
  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  okButton_->setObjectName("OKBtn");
  okButton_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bevel);
  layout->addWidget(buttons);
  resize(337, 214);
}

void TDriveInfoDialog::Fill(const QString& name, const disk::TDriveGeometry& geometry) {
  editName_->setText(name);
  // The whole name shows, however long the device's name is.
  const int nameWidth =
      editName_->fontMetrics().horizontalAdvance(name) + 4 * editName_->height() / 3;
  // The minimum only grows: a later Fill with a shorter name keeps the wider field. The allowance
  // beyond the text is 4/3 of the field's height, for example 4 * 24 / 3 = 32 pixels at a height
  // of 24.
  editName_->setMinimumWidth(std::max(editName_->minimumWidth(), nameWidth));
  editCyl_->setText(QString::number(geometry.Cylinders));
  editHeads_->setText(QString::number(geometry.Heads));
  editSecPerTrk_->setText(QString::number(geometry.SectorsPerTrack));
  editSectors_->setText(QString::number(geometry.TotalSectors));
  editBytesPerSec_->setText(QString::number(geometry.BytesPerSector));
}

disk::TDriveGeometry TDriveInfoDialog::GeometryOf(disk::SectorLayers& layers,
                                                  const disk::TDevice& device) {
  disk::TDriveGeometry geometry;
  platform::SystemError error;
  // The access method picks the layer, and the drive number is passed on to it. The error is not
  // handed to the caller, who can tell a failure only by the zeros.
  if (!layers.Layer(device.AccessMethod).QueryGeometry(device.DriveNumber, geometry, error)) {
    // The reset drops whatever a failed query may have written. BytesPerSector is zeroed
    // separately, so the result does not depend on the default the structure gives it.
    geometry = {};
    geometry.BytesPerSector = 0;
  }
  return geometry;
}

bool TDriveInfoDialog::Execute(disk::SectorLayers& layers, const disk::TDevice& device) {
  // Filling comes before the window is shown, so the width that Fill asks for counts in the first
  // layout.
  Fill(QString::fromStdString(device.Name), GeometryOf(layers, device));
  return RunModal(*this) == QDialog::Accepted;
}

void TDriveInfoDialog::Show(QWidget* parent, disk::SectorLayers& layers,
                            const disk::TDevice& device) {
  TDriveInfoDialog dialog(parent);
  (void)dialog.Execute(layers, device);
}

}  // namespace vestrand::ui
