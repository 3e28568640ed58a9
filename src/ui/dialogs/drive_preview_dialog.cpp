/*
 * Shows six values from a FAT drive's boot record and geometry beside a list of its root folder's
 * entries. The constructor builds the controls once and leaves them empty. Execute has Fill
 * overwrite the value fields and rebuild the rows, then shows the dialog modally. The fields are
 * tied together by position alone: the captions, the indexes in Fill and the Value enum must keep
 * the same order.
 */
#include "ui/dialogs/drive_preview_dialog.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "disk/helpers.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

constexpr std::size_t kOemNameLength = 8;
// Starting widths only: FillRootList refits the columns to their texts once a root folder has been
// listed.
constexpr int kNameWidth = 100;
constexpr int kDateWidth = 100;

// Bytes of the boot record up to the first zero byte, as text.
QString BootText(std::span<const std::byte> record, std::size_t offset, std::size_t length) {
  // offset + length must lie within the record, since subspan does not check it.
  const auto field = record.subspan(offset, length);
  // With no zero byte the whole field is taken: "MSDOS5.0" fills all eight bytes of the OEM name
  // and is shown complete. Padding spaces are kept.
  const auto end = std::find(field.begin(), field.end(), std::byte{0});
  QString text;
  for (auto it = field.begin(); it != end; ++it) {
    // Going through unsigned char maps bytes from 0x80 up to U+0080 to U+00FF, with no code page
    // applied.
    text += QChar(std::to_integer<unsigned char>(*it));
  }
  return text;
}

}  // namespace

DrivePreviewDialog::DrivePreviewDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Preview logical drive"));
  folderIcon_ = style()->standardIcon(QStyle::SP_DirIcon);
  fileIcon_ = style()->standardIcon(QStyle::SP_FileIcon);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* values = new QFormLayout(bevel);
  const QString captions[] = {
      tr("Physical sector:"),   tr("Total sectors:"), tr("Sectors per cluster:"),
      tr("FAT type detected:"), tr("OEM name:"),      tr("Volume label:")};
  for (std::size_t i = 0; i < std::size(edits_); ++i) {
    edits_[i] = new QLineEdit(bevel);
    edits_[i]->setReadOnly(true);
    values->addRow(captions[i], edits_[i]);
  }

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({tr("Name"), tr("Size"), tr("Date modified")});
  list_->header()->resizeSection(0, kNameWidth);
  list_->header()->resizeSection(2, kDateWidth);
  list_->setSortingEnabled(true);
  list_->sortByColumn(0, Qt::AscendingOrder);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(tr("Root directory (unsorted):"), this));
  right->addWidget(list_);

  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);

  auto* top = new QHBoxLayout;
  top->addWidget(bevel);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  resize(547, 298);
}

// Rows already listed keep their old pictures, so call this before Fill.
void DrivePreviewDialog::SetIcons(const QIcon& folder, const QIcon& file) {
  folderIcon_ = folder;
  fileIcon_ = file;
}

QString DrivePreviewDialog::FatTypeName(fat::FatType type) {
  switch (type) {
    case fat::FatType::Fat12:
      return QStringLiteral("FAT12");
    case fat::FatType::Fat16:
      return QStringLiteral("FAT16");
    case fat::FatType::Fat32:
      return QStringLiteral("FAT32");
    case fat::FatType::Unknown:
      break;
  }
  return QStringLiteral("none");
}

void DrivePreviewDialog::Fill(fat::TFATdrive& drive) {
  const std::span<const std::byte> record = drive.BootRecord();
  // FAT32 keeps its label at a different offset from FAT12 and FAT16; an unknown type is read at
  // the latter's place.
  const std::size_t labelOffset =
      drive.Geometry().FATType == fat::FatType::Fat32 ? fat::boot::kLabel32 : fat::boot::kLabel16;
  edits_[0]->setText(QString::number(drive.BaseSector));
  edits_[1]->setText(QString::number(drive.Geometry().TotalSectors));
  edits_[2]->setText(QString::number(drive.Geometry().SectorsPerCluster));
  edits_[3]->setText(FatTypeName(drive.Geometry().FATType));
  edits_[4]->setText(BootText(record, fat::boot::kOemName, kOemNameLength));
  edits_[5]->setText(BootText(record, labelOffset, fat::boot::kLabelLength));
  FillRootList(drive);
}

void DrivePreviewDialog::FillRootList(fat::TFATdrive& drive) {
  // Cleared before the geometry test, so a drive without usable geometry shows an empty list, not
  // the rows of the drive previewed before.
  list_->clear();
  // Without a worked-out geometry there is no root folder to find.
  if (drive.Geometry().FATType == fat::FatType::Unknown || drive.Geometry().BytesPerSector == 0)
    return;
  fat::DirectoryCursor cursor;
  cursor.Cluster = drive.Geometry().RootCluster;
  cursor.Sector = drive.Geometry().RootSector;
  fat::EntryName name;
  fat::DirectoryRecord entry;
  while (drive.GetNextEntry(cursor, false, name, entry)) {
    // A volume label entry names the drive, not a file. Long name pieces carry the label bit too
    // (attribute 0x0F), so this test would also drop them.
    if ((entry.Attributes() & fat::record::kVolumeLabel) != 0 || name.Text == "." ||
        name.Text == "..") {
      continue;
    }
    // The row has no owner until addTopLevelItem hands it to the list. It is filled first, because
    // changing the sort column's text inside a sorted list can move the row.
    auto* row = new QTreeWidgetItem;
    row->setText(0, QString::fromStdString(name.Text));
    if (entry.IsFolder()) {
      row->setIcon(0, folderIcon_);
    } else {
      row->setIcon(0, fileIcon_);
      // Folders leave the size blank, as FAT records zero for them.
      row->setText(1, QString::fromStdString(disk::UIntToText(entry.FileSize())));
    }
    row->setText(2, QString::fromStdString(disk::FormatDosDateTime(entry.Time(), entry.Date())));
    list_->addTopLevelItem(row);
  }
  // Names, sizes and dates shown whole: the columns fit their texts and the list is wide enough
  // for them (the dialog grows with it).
  int width = 2 * list_->frameWidth() +
              list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  // Each column is fitted before its width is added. With a frame of 1, a scroll bar of 16 and
  // columns of 90, 60 and 120, the sum is 2 + 16 + 270 = 288.
  for (int column = 0; column < list_->columnCount(); ++column) {
    list_->resizeColumnToContents(column);
    width += list_->header()->sectionSize(column);
  }
  // Replaces the minimum set for the previous drive, so a list with shorter texts may lower it
  // again.
  list_->setMinimumWidth(width);
}

void DrivePreviewDialog::Execute(fat::TFATdrive& drive) {
  Fill(drive);
  (void)RunModal(*this);
}

// The enumerator is the index: FatType is 3 and reads edits_[3]. The text is empty until the first
// Fill.
QString DrivePreviewDialog::ValueText(Value value) const {
  return edits_[static_cast<std::size_t>(value)]->text();
}

}  // namespace vestrand::ui
