// "Options": the settings of the run on three pages, "Display" (the file list's font), "Files"
// (deletion mark, lost files, the code page of short names, modification times of saved files)
// and "Drive access" (the read switches).
//
// OK copies the controls into the settings (StoreControls) and answers true; the caller then
// applies them. Cancel answers false and leaves the settings as they were, except for what a Save
// during the dialog stored. Save asks first (writing settings writes to the system drive, which
// may hold the very data the user wants back), then copies the controls into the settings and
// writes them to the store; the dialog stays open either way, and the saved settings take effect
// only after a later OK (or at the next start). The Windows 9x switches keep their values but are
// shown disabled: this system reads every disk the same way.
#pragma once

#include <QDialog>
#include <QFont>
#include <QSettings>
#include <cstdint>
#include <vector>

#include "settings/options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vestrand::ui {

class TOptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Fills the controls from options. store is where Save writes. Both must outlive the dialog.
  TOptionsDialog(settings::TOptions& options, QSettings& store, QWidget* parent = nullptr);

  // Runs the dialog modally (RunModal). True for OK (the settings then hold the dialog's values),
  // false for Cancel.
  [[nodiscard]] bool Execute();

  // The options dialog for one showing (the settings' Edit).
  [[nodiscard]] static bool Run(QWidget* parent, settings::TOptions& options, QSettings& store);

  // Copies the controls into the settings.
  void StoreControls();

  // "S&elect...": the limited font dialog, starting from the sample's font; a confirmed font goes
  // to the sample and its name to the font edit (not yet to the settings).
  void ButtonSelectFontClick();
  // "&Save": the warning, then on Yes StoreControls and writing the store; a failed write is shown.
  void ButtonSaveClick();

  // The file list's font as the window shows it, and back: family and point size; the colour
  // and pixels-per-inch of the settings stay.
  [[nodiscard]] static QFont FontOf(const settings::TFontValues& values);
  static void StoreFont(const QFont& font, settings::TFontValues& values);

  // The OEM code pages offered for short names: those this system can decode.
  [[nodiscard]] static std::vector<std::uint32_t> OemCodePages();

  // Controls, for tests.
  [[nodiscard]] QTabWidget* Pages() const { return pages_; }
  [[nodiscard]] QLineEdit* EditFont() const { return editFont_; }
  [[nodiscard]] QPushButton* ButtonSelectFont() const { return buttonSelectFont_; }
  [[nodiscard]] QLabel* PanelSample() const { return panelSample_; }
  [[nodiscard]] QRadioButton* RadioButtonCharAnsi() const { return radioCharAnsi_; }
  [[nodiscard]] QLineEdit* EditDeletedCharAnsi() const { return editDeletedCharAnsi_; }
  [[nodiscard]] QRadioButton* RadioButtonCharMultibyte() const { return radioCharMultibyte_; }
  [[nodiscard]] QLineEdit* EditDeletedCharMultibyte() const { return editDeletedCharMultibyte_; }
  [[nodiscard]] QCheckBox* CheckBoxFindLostFiles() const { return checkFindLostFiles_; }
  [[nodiscard]] QLineEdit* EditLostDefaultSize() const { return editLostDefaultSize_; }
  [[nodiscard]] QComboBox* ComboBoxOemCodePage() const { return comboOemCodePage_; }
  [[nodiscard]] QCheckBox* CheckBoxKeepModificationTime() const { return checkKeepTimes_; }
  [[nodiscard]] QGroupBox* GroupPhysicalDrives() const { return groupPhysical_; }
  [[nodiscard]] QGroupBox* GroupLogicalDrives() const { return groupLogical_; }
  [[nodiscard]] QCheckBox* CheckBoxUserINT13() const { return checkINT13_; }
  [[nodiscard]] QCheckBox* CheckBoxUserINT13EXT() const { return checkINT13EXT_; }
  [[nodiscard]] QCheckBox* CheckBoxUserINT25() const { return checkINT25_; }
  [[nodiscard]] QCheckBox* CheckBoxEnableCache() const { return checkEnableCache_; }
  [[nodiscard]] QCheckBox* CheckBoxEnableWinErrorMsg() const { return checkWinErrorMsg_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }
  [[nodiscard]] QPushButton* SaveButton() const { return saveButton_; }

 private:
  [[nodiscard]] QWidget* BuildDisplayPage();
  [[nodiscard]] QWidget* BuildFilesPage();
  [[nodiscard]] QWidget* BuildDriveAccessPage();
  void FillControls();
  void SelectCodePage(std::uint32_t codePage);

  settings::TOptions& options_;
  QSettings& store_;
  QTabWidget* pages_ = nullptr;
  QLineEdit* editFont_ = nullptr;
  QPushButton* buttonSelectFont_ = nullptr;
  QLabel* panelSample_ = nullptr;
  QRadioButton* radioCharAnsi_ = nullptr;
  QLineEdit* editDeletedCharAnsi_ = nullptr;
  QRadioButton* radioCharMultibyte_ = nullptr;
  QLineEdit* editDeletedCharMultibyte_ = nullptr;
  QCheckBox* checkFindLostFiles_ = nullptr;
  QLineEdit* editLostDefaultSize_ = nullptr;
  QComboBox* comboOemCodePage_ = nullptr;
  QCheckBox* checkKeepTimes_ = nullptr;
  QGroupBox* groupPhysical_ = nullptr;
  QGroupBox* groupLogical_ = nullptr;
  QCheckBox* checkINT13_ = nullptr;
  QCheckBox* checkINT13EXT_ = nullptr;
  QCheckBox* checkINT25_ = nullptr;
  QCheckBox* checkEnableCache_ = nullptr;
  QCheckBox* checkWinErrorMsg_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace vestrand::ui
