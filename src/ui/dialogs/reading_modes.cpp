/*
 * Turns a fixed table of reading modes into the lists offered to the user, and runs the dialog
 * that asks for one of them. A list holds the shown texts and the mode values in two parallel
 * sequences, so both must grow together and in the same order. The dialog puts the texts into its
 * combo box and later uses the chosen row as the index into the values.
 */
#include "ui/dialogs/reading_modes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "exfat/exfat_drive.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

// Text is the untranslated source string, marked for the translation tools; it must be looked up
// under the same "ReadingModes" context.
struct ModeText {
  std::uint8_t Mode;
  const char* Text;
};
// In the order they are offered after the preferred one.
constexpr std::array<ModeText, 3> kModes{{
    {exfat::reading_mode::kAsRecorded, QT_TRANSLATE_NOOP("ReadingModes", "as recorded")},
    {exfat::reading_mode::kSkipInUse, QT_TRANSLATE_NOOP("ReadingModes", "around clusters in use")},
    {exfat::reading_mode::kConsecutive, QT_TRANSLATE_NOOP("ReadingModes", "consecutive clusters")},
}};

// Translating here, not in the constexpr table, lets the text follow the translator installed when
// a list is built.
QString ModeName(const ModeText& mode) {
  return QCoreApplication::translate("ReadingModes", mode.Text);
}

}  // namespace

// Two passes keep the table order behind the preferred mode: kSkipInUse gives around clusters in
// use, as recorded, consecutive. A value outside the table matches nothing in the first pass, so
// the second adds the whole table in its own order.
ReadingModeList ReadingModesFor(std::uint8_t preferred) {
  ReadingModeList list;
  for (const ModeText& mode : kModes) {
    if (mode.Mode != preferred) continue;
    list.Entries << ModeName(mode);
    list.Modes.emplace_back(mode.Mode);
  }
  for (const ModeText& mode : kModes) {
    if (mode.Mode == preferred) continue;
    list.Entries << ModeName(mode);
    list.Modes.emplace_back(mode.Mode);
  }
  return list;
}

ReadingModeList ReadingModesPerFile() {
  ReadingModeList list{{QCoreApplication::translate("ReadingModes", "each file's default")},
                       {std::nullopt}};
  for (const ModeText& mode : kModes) {
    list.Entries << ModeName(mode);
    list.Modes.emplace_back(mode.Mode);
  }
  return list;
}

ReadingModeDialog::ReadingModeDialog(ReadingModeList modes, QWidget* parent)
    : QDialog(parent), modes_(std::move(modes)) {
  setObjectName(QStringLiteral("ReadingModeDialog"));
  setWindowTitle(tr("Select reading mode"));
  auto* question = new QLabel(tr("The data to be read is found in the clusters:"), this);
  question->setWordWrap(true);
  combo_ = new QComboBox(this);
  // Read from modes_, since the parameter was moved from in the initializer list.
  combo_->addItems(modes_.Entries);
  combo_->setCurrentIndex(modes_.Entries.isEmpty() ? -1 : 0);
  auto* note = new QLabel(tr("Note: select 'around clusters in use' for a deleted file, whose "
                             "entry no longer says where all of its clusters lie!"),
                          this);
  note->setWordWrap(true);
  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setAutoDefault(false);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addWidget(combo_);
  layout->addWidget(note);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(340, 195);
}

std::optional<std::uint8_t> ReadingModeDialog::Execute() {
  if (RunModal(*this) != QDialog::Accepted) return std::nullopt;
  const int index = combo_->currentIndex();
  // An empty list leaves the index at -1, which must be caught before the cast to an unsigned
  // type.
  if (index < 0 || static_cast<std::size_t>(index) >= modes_.Modes.size()) return std::nullopt;
  return modes_.Modes[static_cast<std::size_t>(index)];
}

std::optional<std::uint8_t> ReadingModeDialog::Ask(QWidget* parent, std::uint8_t preferred) {
  ReadingModeDialog dialog(ReadingModesFor(preferred), parent);
  return dialog.Execute();
}

}  // namespace vestrand::ui
