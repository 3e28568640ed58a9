// "Item properties": the name, first cluster and size of one listed item, which the user may
// correct before the item is viewed or saved (a lost file whose size or start the scan guessed
// wrongly, a deleted file whose first cluster is known).
//
// The caller sets the three exchange fields, runs Execute and, on true, reads them back. Numbers
// are read with LeadingNumber (number_text.h): no range test is made, the caller takes them as
// they are. Edit does the whole round for one item of the engine: what it gives the dialog and
// what it takes back. Changes are made to the item in memory only; nothing is written to the disk,
// but reading and saving the item afterwards follow the new first cluster and size.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "disk/model.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vestrand::ui {

class TItemPropertiesDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TItemPropertiesDialog(QWidget* parent = nullptr);

  // Exchange fields.
  QString ItemName;               // the display name
  std::uint32_t ItemSize = 0;     // bytes; 0 for a folder
  std::uint32_t ItemCluster = 0;  // first cluster
  // Shown only: a deleted or lost file's condition with the reason, and its content check (the
  // rows are hidden when empty).
  QString ItemCondition;
  QString ItemCheck;

  // Shows the fields, runs the dialog modally (RunModal) and on OK reads them back. False when
  // cancelled; the fields then stay as they were.
  [[nodiscard]] bool Execute();

  // Runs the dialog for item. A FAT file gives its display name, size and first cluster and takes
  // back all three; a FAT folder gives its display name, 0 and its first cluster and takes back the
  // name and the cluster (a size typed for it is ignored). A name left as it was shown keeps the
  // item's name (so a deleted item keeps its deletion mark); a changed one renames the item. True
  // when the user pressed OK (the item may then have changed); false when cancelled or when the
  // item is not a FAT item (nothing shown then).
  [[nodiscard]] static bool Edit(QWidget* parent, disk::TCustomItem& item);

  // Controls, for tests.
  [[nodiscard]] QLineEdit* EditName() const { return editName_; }
  [[nodiscard]] QLineEdit* EditCluster() const { return editCluster_; }
  [[nodiscard]] QLineEdit* EditSize() const { return editSize_; }
  [[nodiscard]] QLabel* ConditionLabel() const { return conditionLabel_; }
  [[nodiscard]] QLabel* CheckLabel() const { return checkLabel_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

 private:
  QLineEdit* editName_ = nullptr;
  QLineEdit* editCluster_ = nullptr;
  QLineEdit* editSize_ = nullptr;
  QLabel* conditionLabel_ = nullptr;
  QLabel* checkLabel_ = nullptr;
  QFormLayout* fields_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace vestrand::ui
