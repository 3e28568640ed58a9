/*
 * Offers the FAT modes as list entries and turns the entry picked back into a mode. Ask builds the
 * dialog, fills the combo box from FatModeEntries, selects the preset and runs the dialog modally.
 * The answer is worked out from the position in the list alone, so the order of the entries and
 * the two mapping functions must change together.
 */
#include "ui/dialogs/fat_selection_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fat/fat_drive.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {

QStringList FatModeEntries(std::uint32_t fatCopies) {
  QStringList entries{QStringLiteral("no FAT (skip clusters in use)"),
                      QStringLiteral("no FAT (consecutive)")};
  // Copy n lands at entry n + 1. Stopping below fat::kOwnedClusters keeps a copy number from
  // taking the value that stands for the first entry.
  for (std::uint32_t copy = 1; copy <= fatCopies && copy < fat::kOwnedClusters; ++copy) {
    entries << QStringLiteral("FAT ") + QString::number(copy);
  }
  return entries;
}

std::uint8_t FatModeAt(int index) {
  if (index <= 0) return fat::kOwnedClusters;
  // Entry 1 gives mode 0 and entry 3 gives mode 2, "FAT 2". The cap keeps a large index from
  // turning into fat::kOwnedClusters or wrapping in the cast.
  return static_cast<std::uint8_t>(std::min(index - 1, fat::kOwnedClusters - 1));
}

int FatEntryOf(std::uint8_t mode) {
  return mode == fat::kOwnedClusters ? 0 : mode + 1;
}

std::uint8_t PresetFatMode(bool underDeleted, std::uint8_t driveFatCopy) {
  return underDeleted ? fat::kOwnedClusters : driveFatCopy;
}

FatSelectionDialog::FatSelectionDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Select FAT"));
  auto* question =
      new QLabel(tr("The data to be read is determined via corresponding clusters from:"), this);
  question->setWordWrap(true);
  combo_ = new QComboBox(this);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* note = new QLabel(
      tr("Note: Select 'no FAT' if data has been deleted or drive has been quick-formatted!"),
      this);
  note->setWordWrap(true);
  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  cancelButton_->setAutoDefault(false);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addWidget(combo_);
  layout->addWidget(separator);
  layout->addWidget(note);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(313, 195);
}

void FatSelectionDialog::SetEntries(const QStringList& entries, std::uint8_t preset) {
  combo_->clear();
  combo_->addItems(entries);
  // An empty list would give std::clamp an upper bound of -1, below its lower one, which is
  // undefined. With one FAT there are three entries, so a preset of 2 (entry 3) selects entry 2,
  // "FAT 1".
  if (!entries.isEmpty()) {
    combo_->setCurrentIndex(std::clamp(FatEntryOf(preset), 0, combo_->count() - 1));
  }
}

std::optional<std::uint8_t> FatSelectionDialog::Execute() {
  // An empty list has index -1, which FatModeAt would turn into fat::kOwnedClusters.
  if (RunModal(*this) != QDialog::Accepted || combo_->currentIndex() < 0) return std::nullopt;
  return FatModeAt(combo_->currentIndex());
}

std::optional<std::uint8_t> FatSelectionDialog::Ask(QWidget* parent, std::uint32_t fatCopies,
                                                    std::uint8_t preset) {
  FatSelectionDialog dialog(parent);
  dialog.SetEntries(FatModeEntries(fatCopies), preset);
  return dialog.Execute();
}

}  // namespace vestrand::ui
