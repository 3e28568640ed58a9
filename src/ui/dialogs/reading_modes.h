// The reading modes offered where the FAT choice has no meaning (exFAT volumes): how a file's
// clusters are found when it is viewed or saved, the mode its drive prefers first.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;

namespace vestrand::ui {

// The entries of a reading mode list and what each stands for: a reading mode of the drive
// (see disk::TCustomFile::OpenStream), or empty for "each file in its drive's default mode".
struct ReadingModeList {
  QStringList Entries;
  std::vector<std::optional<std::uint8_t>> Modes;
};

// The three reading modes, preferred first, then as recorded, around clusters in use and
// consecutive clusters.
[[nodiscard]] ReadingModeList ReadingModesFor(std::uint8_t preferred);
// For a save of many files: "each file's default" first, then the three modes.
[[nodiscard]] ReadingModeList ReadingModesPerFile();

// "Select reading mode": asks how one file's clusters are found.
class ReadingModeDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit ReadingModeDialog(ReadingModeList modes, QWidget* parent = nullptr);

  [[nodiscard]] QComboBox* ModeCombo() const { return combo_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }

  // The mode of the entry chosen (the first one preset), or empty when cancelled.
  [[nodiscard]] std::optional<std::uint8_t> Execute();
  [[nodiscard]] static std::optional<std::uint8_t> Ask(QWidget* parent, std::uint8_t preferred);

 private:
  ReadingModeList modes_;
  QComboBox* combo_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace vestrand::ui
