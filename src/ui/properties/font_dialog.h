// The font dialog of the options: a font family and a size from 8 to 14 points only, with a
// sample, and no effects (colour, underline, strike-out). The file list stays readable and fits
// its rows whatever is chosen.
#pragma once

#include <QDialog>
#include <QFont>
#include <optional>

class QFontComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vestrand::ui {

class LimitedFontDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSmallestPointSize = 8;
  static constexpr int kLargestPointSize = 14;

  // Starts from initial; a size outside the limits starts at the nearest limit.
  explicit LimitedFontDialog(const QFont& initial, QWidget* parent = nullptr);

  // The font as chosen now: family and size only.
  [[nodiscard]] QFont SelectedFont() const;

  // Runs a dialog modally (RunModal); the chosen font on OK, empty on Cancel.
  [[nodiscard]] static std::optional<QFont> GetFont(QWidget* parent, const QFont& initial);

  // Controls, for tests.
  [[nodiscard]] QFontComboBox* FamilyCombo() const { return familyCombo_; }
  [[nodiscard]] QListWidget* SizeList() const { return sizeList_; }
  [[nodiscard]] QLabel* Sample() const { return sample_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

 private:
  void UpdateSample();

  QFontComboBox* familyCombo_ = nullptr;
  QListWidget* sizeList_ = nullptr;
  QLabel* sample_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace vestrand::ui
