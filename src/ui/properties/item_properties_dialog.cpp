/*
 * Shows an item's name, start cluster and size for editing, and for some files also their
 * condition and a check of their content. Edit copies the item's values into the dialog's Item
 * members, Execute moves them into the controls and, on OK, back again, and Edit then writes them
 * to the item. The item is therefore untouched until OK. FieldsOf hides the difference between
 * files and folders from the rest of the code.
 */
#include "ui/properties/item_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/fat_items.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/properties/number_text.h"

namespace vestrand::ui {
namespace {

constexpr int kEditWidth = 160;

QLineEdit* NewEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMinimumWidth(kEditWidth);
  return edit;
}

// What the dialog shows of an item and what it gives back: a file's or a folder's fields.
struct ItemFields {
  // Points into the item itself, so a write through it changes the item; null for an item that is
  // neither a file nor a folder.
  std::uint32_t* Cluster = nullptr;
  std::uint32_t* Size = nullptr;  // null for a folder
};

// The result is valid only as long as the item lives. Both pointers are null for other kinds of
// item, which Edit takes as not editable.
ItemFields FieldsOf(disk::TCustomItem& item) {
  if (auto* file = dynamic_cast<fat::TFATFile*>(&item)) return {&file->FirstCluster, &file->Size};
  if (auto* folder = dynamic_cast<fat::TFATDirectory*>(&item)) return {&folder->FirstCluster, {}};
  return {};
}

}  // namespace

TItemPropertiesDialog::TItemPropertiesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TItemPropertiesDialog");
  setWindowTitle(tr("Item properties"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  auto* fields = new QFormLayout(bevel);
  editName_ = NewEdit(bevel);
  editName_->setObjectName("EditName");
  editCluster_ = NewEdit(bevel);
  editCluster_->setObjectName("EditCluster");
  editSize_ = NewEdit(bevel);
  editSize_->setObjectName("EditSize");
  fields->addRow(tr("Name:"), editName_);
  fields->addRow(tr("Cluster:"), editCluster_);
  fields->addRow(tr("Size:"), editSize_);
  conditionLabel_ = new QLabel(bevel);
  conditionLabel_->setObjectName("LabelCondition");
  conditionLabel_->setWordWrap(true);
  checkLabel_ = new QLabel(bevel);
  checkLabel_->setObjectName("LabelCheck");
  fields->addRow(tr("Condition:"), conditionLabel_);
  fields->addRow(tr("Content:"), checkLabel_);
  // Kept so that Execute can show or hide whole rows, caption included.
  fields_ = fields;

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  okButton_->setObjectName("OKBtn");
  okButton_->setDefault(true);
  cancelButton_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancelButton_->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bevel);
  layout->addWidget(buttons);
  resize(272, 178);
}

bool TItemPropertiesDialog::Execute() {
  editName_->setText(ItemName);
  editSize_->setText(QString::number(ItemSize));
  editCluster_->setText(QString::number(ItemCluster));
  conditionLabel_->setText(ItemCondition);
  checkLabel_->setText(ItemCheck);
  // Set on each run in both directions, so a row hidden for one item returns when the next one has
  // a text.
  fields_->setRowVisible(conditionLabel_, !ItemCondition.isEmpty());
  fields_->setRowVisible(checkLabel_, !ItemCheck.isEmpty());
  editName_->setFocus();
  // On Cancel the Item members keep the values the caller gave them.
  if (RunModal(*this) != QDialog::Accepted) return false;
  ItemName = editName_->text();
  // The fields have no validator, so their text can be anything; LeadingNumber makes the number
  // from it.
  ItemCluster = LeadingNumber(editCluster_->text());
  ItemSize = LeadingNumber(editSize_->text());
  return true;
}

bool TItemPropertiesDialog::Edit(QWidget* parent, disk::TCustomItem& item) {
  const ItemFields fields = FieldsOf(item);
  // Answers false before any window is shown, the same answer as for Cancel.
  if (fields.Cluster == nullptr) return false;
  TItemPropertiesDialog dialog(parent);
  const QString shownName = QString::fromStdString(item.DisplayName());
  dialog.ItemName = shownName;
  // A folder shows 0, and a size typed for it is dropped at the end.
  dialog.ItemSize = fields.Size != nullptr ? *fields.Size : 0;
  dialog.ItemCluster = *fields.Cluster;
  // Folders, files of kind kPresent and files without a drive get no check, and their two texts
  // are not filled in here. The test for Drive comes before FatDrive is used.
  if (auto* file = dynamic_cast<fat::TFATFile*>(&item);
      file != nullptr && file->Kind != disk::item_kind::kPresent && file->Drive != nullptr) {
    fat::TFATdrive& drive = file->FatDrive();
    // One mode serves both the check and the reason, so the two rows describe the same way of
    // reading the file.
    const std::uint8_t mode = drive.DefaultReadingMode(*file, file->IsDeleted());
    const formats::CheckResult check = fat::CheckFileContent(*file, mode);
    const QString reason = QString::fromStdString(fat::ConditionReason(*file, mode));
    // Only a deleted file gets a prefix: kPoor gives "poor: " and any other condition "good: ".
    // The others show the bare reason.
    dialog.ItemCondition = item.IsDeleted() ? (item.Condition == disk::item_condition::kPoor
                                                   ? QStringLiteral("poor: ")
                                                   : QStringLiteral("good: ")) +
                                                  reason
                                            : reason;
    dialog.ItemCheck = QString::fromStdString(fat::CheckText(*file, check));
  }
  // Up to here the dialog has worked on copies, so leaving now changes nothing in the item.
  if (!dialog.Execute()) return false;
  // Renaming makes the whole text the name; a deleted item whose shown name was left alone keeps
  // its deletion mark, so it still shows the deletion text the settings choose.
  if (dialog.ItemName != shownName) (void)item.Rename(dialog.ItemName.toStdString());
  *fields.Cluster = dialog.ItemCluster;
  if (fields.Size != nullptr) *fields.Size = dialog.ItemSize;
  // True tells that OK was pressed, even when no value differs from before.
  return true;
}

}  // namespace vestrand::ui
