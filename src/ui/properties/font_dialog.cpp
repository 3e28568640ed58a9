/*
 * Lets the user pick a font family and a point size from a short fixed range, with a live sample.
 * The list row stands for the size: the constructor turns a size into a row and SelectedFont turns
 * the row back. Changes in either control lead to UpdateSample, which uses SelectedFont itself, so
 * the sample shows the very font that GetFont returns on OK.
 */
#include "ui/properties/font_dialog.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {

LimitedFontDialog::LimitedFontDialog(const QFont& initial, QWidget* parent) : QDialog(parent) {
  setObjectName("LimitedFontDialog");
  setWindowTitle(tr("Font"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  familyCombo_ = new QFontComboBox(this);
  // No free text can be typed, so the family comes from the combo's list.
  familyCombo_->setEditable(false);
  familyCombo_->setCurrentFont(initial);

  sizeList_ = new QListWidget(this);
  for (int size = kSmallestPointSize; size <= kLargestPointSize; ++size) {
    sizeList_->addItem(QString::number(size));
  }
  // pointSize is -1 for a font sized in pixels, which then starts at 8. A 20 point font is clamped
  // to 14 and selects row 14 - 8 = 6, the last one.
  const int initialSize =
      std::clamp(initial.pointSize() > 0 ? initial.pointSize() : kSmallestPointSize,
                 kSmallestPointSize, kLargestPointSize);
  sizeList_->setCurrentRow(initialSize - kSmallestPointSize);

  sample_ = new QLabel(QStringLiteral("AaBbYyZz"), this);
  sample_->setFrameShape(QFrame::Panel);
  sample_->setFrameShadow(QFrame::Sunken);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumHeight(48);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  okButton_->setDefault(true);
  cancelButton_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Font:"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Size:"), this), 0, 1);
  grid->addWidget(familyCombo_, 1, 0, Qt::AlignTop);
  grid->addWidget(sizeList_, 1, 1);
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(tr("Sample:"), this));
  layout->addWidget(sample_);
  layout->addWidget(buttons);

  connect(familyCombo_, &QFontComboBox::currentFontChanged, this, &LimitedFontDialog::UpdateSample);
  connect(sizeList_, &QListWidget::currentRowChanged, this, &LimitedFontDialog::UpdateSample);
  // The initial family and size were set before the connections were made, so the first sample has
  // to be drawn by hand.
  UpdateSample();
}

QFont LimitedFontDialog::SelectedFont() const {
  // Built from a default font, so the weight or slant of the initial font is not carried over.
  QFont font;
  font.setFamily(familyCombo_->currentFont().family());
  // The row is -1 when none is current; that counts as row 0, which is 8 points.
  const int row = std::max(sizeList_->currentRow(), 0);
  font.setPointSize(kSmallestPointSize + row);
  return font;
}

std::optional<QFont> LimitedFontDialog::GetFont(QWidget* parent, const QFont& initial) {
  LimitedFontDialog dialog(initial, parent);
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.SelectedFont();
}

void LimitedFontDialog::UpdateSample() {
  sample_->setFont(SelectedFont());
}

}  // namespace vestrand::ui
