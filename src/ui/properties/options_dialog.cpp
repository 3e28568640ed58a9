/*
 * Edits one set of options through a tabbed dialog that keeps only references to the options and
 * to the store. The constructor builds the pages first and then fills the controls, because
 * filling dereferences widgets the page builders create. Values then travel in two directions:
 * FillControls copies options to controls, StoreControls copies them back, on OK through Execute
 * or on a confirmed Save. Until one of those happens, edits live in the widgets alone, the chosen
 * font in the sample label included. The code page list comes from a fixed table filtered by what
 * can be decoded here.
 */
#include "ui/properties/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "disk/code_page.h"
#include "disk/helpers.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/properties/font_dialog.h"
#include "ui/properties/number_text.h"

namespace vestrand::ui {
namespace {

// These values must follow the order of the addTab calls in the constructor, since FillControls
// passes one to setCurrentIndex.
enum PageIndex { kDisplayPage = 0, kFilesPage = 1, kDriveAccessPage = 2 };

// DOS code pages short names may be written in, with the language group each serves.
struct CodePageName {
  std::uint32_t CodePage;
  // Untranslated source text; CodePageText translates it when the entry is shown.
  const char* Name;
};
// The order here is the order of the combo box. The translation context in each entry must stay
// equal to the one CodePageText passes to translate, or the lookup finds no translation.
constexpr CodePageName kOemCodePages[] = {
    {437, QT_TRANSLATE_NOOP("TOptionsDialog", "United States")},
    {737, QT_TRANSLATE_NOOP("TOptionsDialog", "Greek")},
    {775, QT_TRANSLATE_NOOP("TOptionsDialog", "Baltic")},
    {850, QT_TRANSLATE_NOOP("TOptionsDialog", "Western European")},
    {852, QT_TRANSLATE_NOOP("TOptionsDialog", "Central European")},
    {855, QT_TRANSLATE_NOOP("TOptionsDialog", "Cyrillic")},
    {857, QT_TRANSLATE_NOOP("TOptionsDialog", "Turkish")},
    {858, QT_TRANSLATE_NOOP("TOptionsDialog", "Western European with euro")},
    {860, QT_TRANSLATE_NOOP("TOptionsDialog", "Portuguese")},
    {861, QT_TRANSLATE_NOOP("TOptionsDialog", "Icelandic")},
    {862, QT_TRANSLATE_NOOP("TOptionsDialog", "Hebrew")},
    {863, QT_TRANSLATE_NOOP("TOptionsDialog", "Canadian French")},
    {864, QT_TRANSLATE_NOOP("TOptionsDialog", "Arabic")},
    {865, QT_TRANSLATE_NOOP("TOptionsDialog", "Nordic")},
    {866, QT_TRANSLATE_NOOP("TOptionsDialog", "Russian")},
    {869, QT_TRANSLATE_NOOP("TOptionsDialog", "Modern Greek")},
    {874, QT_TRANSLATE_NOOP("TOptionsDialog", "Thai")},
    {932, QT_TRANSLATE_NOOP("TOptionsDialog", "Japanese")},
    {936, QT_TRANSLATE_NOOP("TOptionsDialog", "Simplified Chinese")},
    {949, QT_TRANSLATE_NOOP("TOptionsDialog", "Korean")},
    {950, QT_TRANSLATE_NOOP("TOptionsDialog", "Traditional Chinese")},
};

// Gives the combo box text of a code page: 850 becomes "850 (Western European)", while a number
// missing from the table, such as 720, is shown as plain "720".
QString CodePageText(std::uint32_t codePage) {
  const auto* known = std::ranges::find(kOemCodePages, codePage, &CodePageName::CodePage);
  if (known == std::end(kOemCodePages)) return QString::number(codePage);
  return QStringLiteral("%1 (%2)").arg(codePage).arg(
      QCoreApplication::translate("TOptionsDialog", known->Name));
}

// A label and an edit on one row.
QHBoxLayout* Row(QWidget* first, QWidget* second) {
  // The layout is created without a parent, so the caller has to hand it to addLayout, which takes
  // ownership. The stretch of 1 gives the spare width to the second widget.
  auto* row = new QHBoxLayout;
  row->addWidget(first);
  row->addWidget(second, 1);
  return row;
}

// The message box texts keep the carriage returns of their source text as line breaks.
QString BoxText(QString text) {
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

// Both references are kept for the dialog's whole life; nothing is copied out of options except
// into the controls.
TOptionsDialog::TOptionsDialog(settings::TOptions& options, QSettings& store, QWidget* parent)
    : QDialog(parent), options_(options), store_(store) {
  setObjectName("TOptionsDialog");
  setWindowTitle(tr("Options"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  pages_ = new QTabWidget(this);
  // addTab takes ownership of each page, which is why the builders can create theirs without a
  // parent.
  pages_->addTab(BuildDisplayPage(), tr("Display"));
  pages_->addTab(BuildFilesPage(), tr("Files"));
  pages_->addTab(BuildDriveAccessPage(), tr("Drive access"));

  okButton_ = new QPushButton(tr("OK"), this);
  // Enter presses OK. Save gives up autoDefault below so that it does not become the default
  // button when it gets the focus, and Enter cannot start a write to the store.
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  saveButton_ = new QPushButton(tr("&Save"), this);
  saveButton_->setAutoDefault(false);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  // Cancel only closes the dialog: Execute sees a result other than Accepted and skips
  // StoreControls.
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(saveButton_, &QPushButton::clicked, this, &TOptionsDialog::ButtonSaveClick);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch(1);
  buttons->addWidget(saveButton_);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  resize(389, 250);

  FillControls();
}

QWidget* TOptionsDialog::BuildDisplayPage() {
  auto* page = new QWidget;
  auto* group = new QGroupBox(tr("File list"), page);
  editFont_ = new QLineEdit(group);
  editFont_->setObjectName("EditFont");
  // The name can change only through the font dialog. StoreControls takes the font from the sample
  // label, so text typed here would have no effect.
  editFont_->setReadOnly(true);
  buttonSelectFont_ = new QPushButton(tr("S&elect..."), group);
  buttonSelectFont_->setObjectName("ButtonSelectFont");
  buttonSelectFont_->setAutoDefault(false);
  connect(buttonSelectFont_, &QPushButton::clicked, this, &TOptionsDialog::ButtonSelectFontClick);
  // Besides showing the font, this label holds the pending choice: ButtonSelectFontClick sets its
  // font and StoreControls reads it back.
  panelSample_ = new QLabel(QStringLiteral("AaBbYyZz"), group);
  panelSample_->setObjectName("PanelSample");
  panelSample_->setFrameShape(QFrame::Panel);
  panelSample_->setFrameShadow(QFrame::Sunken);
  panelSample_->setAlignment(Qt::AlignCenter);
  panelSample_->setMinimumHeight(41);

  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(tr("Font:"), group), 0, 0);
  grid->addWidget(editFont_, 0, 1);
  grid->addWidget(buttonSelectFont_, 0, 2);
  grid->addWidget(new QLabel(tr("Sample:"), group), 1, 0, Qt::AlignTop);
  grid->addWidget(panelSample_, 1, 1, 1, 2);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addStretch(1);
  return page;
}

QWidget* TOptionsDialog::BuildFilesPage() {
  auto* page = new QWidget;

  auto* deleted = new QGroupBox(tr("Deleted character"), page);
  // Both radio buttons have the same parent, which makes them exclude each other. FillControls
  // relies on this: it checks one and the other clears itself.
  radioCharAnsi_ = new QRadioButton(tr("1 Byte (Ansi):"), deleted);
  radioCharAnsi_->setObjectName("RadioButtonCharAnsi");
  editDeletedCharAnsi_ = new QLineEdit(deleted);
  editDeletedCharAnsi_->setObjectName("EditDeletedCharAnsi");
  editDeletedCharAnsi_->setMaxLength(1);
  radioCharMultibyte_ = new QRadioButton(tr("2 Byte (multi-byte):"), deleted);
  radioCharMultibyte_->setObjectName("RadioButtonCharMultibyte");
  editDeletedCharMultibyte_ = new QLineEdit(deleted);
  editDeletedCharMultibyte_->setObjectName("EditDeletedCharMultibyte");
  editDeletedCharMultibyte_->setMaxLength(2);
  auto* deletedLayout = new QVBoxLayout(deleted);
  deletedLayout->addLayout(Row(radioCharAnsi_, editDeletedCharAnsi_));
  deletedLayout->addLayout(Row(radioCharMultibyte_, editDeletedCharMultibyte_));

  auto* lost = new QGroupBox(tr("Lost files"), page);
  checkFindLostFiles_ = new QCheckBox(tr("Find lost files"), lost);
  checkFindLostFiles_->setObjectName("CheckBoxFindLostFiles");
  editLostDefaultSize_ = new QLineEdit(lost);
  editLostDefaultSize_->setObjectName("EditLostDefaultSize");
  auto* lostLayout = new QVBoxLayout(lost);
  lostLayout->addWidget(checkFindLostFiles_);
  lostLayout->addWidget(new QLabel(tr("(files not referenced from a directory)"), lost));
  lostLayout->addLayout(Row(new QLabel(tr("Default file size:"), lost), editLostDefaultSize_));

  auto* names = new QGroupBox(tr("Names and times"), page);
  comboOemCodePage_ = new QComboBox(names);
  comboOemCodePage_->setObjectName("ComboBoxOemCodePage");
  // The number travels as item data and the text is for display only. SelectCodePage searches by
  // this data and StoreControls reads it back, so the variant type must be the same wherever an
  // item is added.
  for (const std::uint32_t codePage : OemCodePages()) {
    comboOemCodePage_->addItem(CodePageText(codePage), QVariant::fromValue(codePage));
  }
  checkKeepTimes_ = new QCheckBox(tr("Keep the original modification time of saved files"), names);
  checkKeepTimes_->setObjectName("CheckBoxKeepModificationTime");
  auto* namesLayout = new QVBoxLayout(names);
  namesLayout->addLayout(
      Row(new QLabel(tr("Code page of short names:"), names), comboOemCodePage_));
  namesLayout->addWidget(checkKeepTimes_);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(deleted);
  layout->addWidget(lost);
  layout->addWidget(names);
  layout->addStretch(1);
  return page;
}

QWidget* TOptionsDialog::BuildDriveAccessPage() {
  auto* page = new QWidget;
  groupPhysical_ = new QGroupBox(tr("Physical drives (Win9x)"), page);
  checkINT13_ = new QCheckBox(tr("Use BIOS services (INT13)"), groupPhysical_);
  checkINT13_->setObjectName("CheckBoxUserINT13");
  checkINT13EXT_ = new QCheckBox(tr("Use BIOS services (INT13 Extensions)"), groupPhysical_);
  checkINT13EXT_->setObjectName("CheckBoxUserINT13EXT");
  auto* physicalLayout = new QVBoxLayout(groupPhysical_);
  physicalLayout->addWidget(checkINT13_);
  physicalLayout->addWidget(checkINT13EXT_);

  groupLogical_ = new QGroupBox(tr("Logical drives (Win9x)"), page);
  checkINT25_ = new QCheckBox(tr("Use Windows 'absolute read' services (INT25) "), groupLogical_);
  checkINT25_->setObjectName("CheckBoxUserINT25");
  auto* logicalLayout = new QVBoxLayout(groupLogical_);
  logicalLayout->addWidget(checkINT25_);

  // The last two switches belong to the page and not to a group, so they stay usable when the
  // groups are disabled below.
  checkEnableCache_ = new QCheckBox(tr("Enable read-ahead caching"), page);
  checkEnableCache_->setObjectName("CheckBoxEnableCache");
  checkWinErrorMsg_ = new QCheckBox(tr("Enable Windows serious error messages"), page);
  checkWinErrorMsg_->setObjectName("CheckBoxEnableWinErrorMsg");

  // These switches choose among the Windows 9x ways of reading; this system reads every disk
  // one way, so they are kept and shown but cannot be changed.
  if (disk::IsWindowsNT()) {
    // Disabling a group disables the boxes in it but leaves their check marks, so StoreControls
    // writes back the same values that FillControls set.
    groupPhysical_->setEnabled(false);
    groupLogical_->setEnabled(false);
  }

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(groupPhysical_);
  layout->addWidget(groupLogical_);
  layout->addWidget(checkEnableCache_);
  layout->addWidget(checkWinErrorMsg_);
  layout->addStretch(1);
  return page;
}

// Has to cover the same settings as StoreControls: one that is stored but not filled here would be
// overwritten with the control's initial state on OK.
void TOptionsDialog::FillControls() {
  checkINT13_->setChecked(options_.UseINT13);
  checkINT13EXT_->setChecked(options_.UseINT13EXT);
  checkINT25_->setChecked(options_.UseINT25);
  checkWinErrorMsg_->setChecked(options_.EnableWinErrorMsg);
  checkEnableCache_->setChecked(options_.EnableCache);
  panelSample_->setFont(FontOf(options_.Font));
  editFont_->setText(QString::fromStdString(options_.Font.Name));
  // Written as signed decimal text that LeadingNumber can read back: -1 is shown as "-1", is read
  // as 4294967295 and becomes -1 again in the cast to 32 signed bits.
  editLostDefaultSize_->setText(QString::number(options_.LostDefaultSize));
  editDeletedCharAnsi_->setText(QString::fromStdString(options_.DeletedCharAnsi));
  editDeletedCharMultibyte_->setText(QString::fromStdString(options_.DeletedCharMultibyte));
  (options_.DeletedUseMultiByte ? radioCharMultibyte_ : radioCharAnsi_)->setChecked(true);
  checkFindLostFiles_->setChecked(options_.FindLostFiles);
  SelectCodePage(options_.OemCodePage);
  checkKeepTimes_->setChecked(options_.KeepModificationTime);
  // The dialog opens on "Drive access" whichever page was in front before.
  pages_->setCurrentIndex(kDriveAccessPage);
}

void TOptionsDialog::SelectCodePage(std::uint32_t codePage) {
  // FillControls runs in the constructor and again in Execute. An entry added below during the
  // first run is found here in the second, so it is not added twice.
  int index = comboOemCodePage_->findData(QVariant::fromValue(codePage));
  if (index < 0) {
    // A stored code page this system cannot decode stays selectable, so OK does not change it.
    comboOemCodePage_->addItem(CodePageText(codePage), QVariant::fromValue(codePage));
    index = comboOemCodePage_->count() - 1;
  }
  comboOemCodePage_->setCurrentIndex(index);
}

bool TOptionsDialog::Execute() {
  // Filling again picks up changes made to the settings since construction, and drops edits left
  // over from an earlier run that was cancelled.
  FillControls();
  if (RunModal(*this) != QDialog::Accepted) return false;
  StoreControls();
  return true;
}

bool TOptionsDialog::Run(QWidget* parent, settings::TOptions& options, QSettings& store) {
  TOptionsDialog dialog(options, store, parent);
  return dialog.Execute();
}

// Copies without any validation. Both deletion characters are stored whichever radio button is
// checked, so switching between them later loses neither.
void TOptionsDialog::StoreControls() {
  options_.UseINT13 = checkINT13_->isChecked();
  options_.UseINT13EXT = checkINT13EXT_->isChecked();
  options_.UseINT25 = checkINT25_->isChecked();
  options_.EnableWinErrorMsg = checkWinErrorMsg_->isChecked();
  options_.EnableCache = checkEnableCache_->isChecked();
  StoreFont(panelSample_->font(), options_.Font);
  // Text that is not a number is accepted: "12abc" stores 12 and an empty box stores 0.
  options_.LostDefaultSize = static_cast<std::int32_t>(LeadingNumber(editLostDefaultSize_->text()));
  options_.DeletedCharAnsi = editDeletedCharAnsi_->text().toStdString();
  options_.DeletedCharMultibyte = editDeletedCharMultibyte_->text().toStdString();
  options_.DeletedUseMultiByte = radioCharMultibyte_->isChecked();
  options_.FindLostFiles = checkFindLostFiles_->isChecked();
  options_.OemCodePage = comboOemCodePage_->currentData().toUInt();
  options_.KeepModificationTime = checkKeepTimes_->isChecked();
}

void TOptionsDialog::ButtonSelectFontClick() {
  // Starting from the sample's font lets a second selection continue from the first, even though
  // the settings still hold the old font. An empty result means no font was chosen, and nothing
  // changes.
  const std::optional<QFont> chosen = LimitedFontDialog::GetFont(this, panelSample_->font());
  if (!chosen) return;
  editFont_->setText(chosen->family());
  panelSample_->setFont(*chosen);
}

void TOptionsDialog::ButtonSaveClick() {
  QMessageBox warning(QMessageBox::Warning, tr("Warning"),
                      BoxText(tr("If you save the options any lost or deleted data\ron the system "
                                 "drive may be overwritten!\r\rAre you sure to proceed?")),
                      QMessageBox::Yes | QMessageBox::No, this);
  // With No as the default, pressing Enter at once does not confirm the write.
  warning.setDefaultButton(QMessageBox::No);
  // The question comes before StoreControls, so any answer but Yes leaves both the settings and
  // the store untouched.
  if (RunModal(warning) != QMessageBox::Yes) return;
  StoreControls();
  // Save answers with an error text on failure and with nothing on success. The settings in memory
  // already hold the dialog's values by now and keep them even when writing fails.
  const std::optional<std::string> failure = options_.Save(store_);
  if (!failure) return;
  QMessageBox error(QMessageBox::Critical, tr("Error"), QString::fromStdString(*failure),
                    QMessageBox::Ok, this);
  (void)RunModal(error);
}

// An empty name or a size that is not positive is skipped, which leaves the application's default
// family or size in place.
QFont TOptionsDialog::FontOf(const settings::TFontValues& values) {
  QFont font;
  if (!values.Name.empty()) font.setFamily(QString::fromStdString(values.Name));
  if (values.Size() > 0) font.setPointSize(values.Size());
  return font;
}

// A font without a family keeps the stored name. Qt reports a point size of -1 for a font set in
// pixels; the test for a positive size then keeps the stored height.
void TOptionsDialog::StoreFont(const QFont& font, settings::TFontValues& values) {
  if (!font.family().isEmpty()) values.Name = font.family().toStdString();
  // The height is set only for a new size: converting back and forth would round it otherwise.
  if (font.pointSize() > 0 && font.pointSize() != values.Size()) values.SetSize(font.pointSize());
}

std::vector<std::uint32_t> TOptionsDialog::OemCodePages() {
  // Decoder support is tested once, on the first call; later calls return a copy of that result in
  // table order.
  static const std::vector<std::uint32_t> supported = [] {
    std::vector<std::uint32_t> pages;
    for (const CodePageName& page : kOemCodePages) {
      if (disk::CodePageDecoder(page.CodePage).IsSupported()) pages.push_back(page.CodePage);
    }
    return pages;
  }();
  return supported;
}

}  // namespace vestrand::ui
