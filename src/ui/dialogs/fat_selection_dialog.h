// "Select FAT": which allocation table copy to follow when a file's clusters are read, or none.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

class QComboBox;
class QPushButton;

namespace vestrand::ui {

// The FAT modes offered for a volume with fatCopies tables: "no FAT (skip clusters in use)",
// "no FAT (consecutive)", then "FAT 1" to "FAT n" (FatModeAt and FatEntryOf map entries and modes).
[[nodiscard]] QStringList FatModeEntries(std::uint32_t fatCopies);
// The FAT mode of the list's entry index: fat::kOwnedClusters, fat::kConsecutiveClusters, copy n.
[[nodiscard]] std::uint8_t FatModeAt(int index);
// The list's entry of a FAT mode.
[[nodiscard]] int FatEntryOf(std::uint8_t mode);

// The FAT mode to preset: around the clusters in use for a folder under Deleted, else the drive's
// copy in use.
[[nodiscard]] std::uint8_t PresetFatMode(bool underDeleted, std::uint8_t driveFatCopy);

class FatSelectionDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit FatSelectionDialog(QWidget* parent = nullptr);

  // Fills the list and selects the entry of the FAT mode preset (clamped to the list).
  void SetEntries(const QStringList& entries, std::uint8_t preset);
  [[nodiscard]] QComboBox* FatCombo() const { return combo_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

  // The FAT mode chosen, or empty when cancelled (Cancel, Esc or the close box).
  [[nodiscard]] std::optional<std::uint8_t> Execute();
  [[nodiscard]] static std::optional<std::uint8_t> Ask(QWidget* parent, std::uint32_t fatCopies,
                                                       std::uint8_t preset);

 private:
  QComboBox* combo_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace vestrand::ui
