/*
 * Lets the user pick a drive to recover from, and runs the jobs that work on a device: rescanning,
 * searching for logical drives, saving a partition script and saving a disk image. The two lists
 * are views of the drive and device lists in context_; each row carries an index into its list,
 * and the Selected methods turn it back into an object. After a job changes those lists, Refill
 * must rebuild the rows, since the indices refer to the old contents. UpdateButtons derives which
 * controls are usable from the page and the selection alone. Execute refills, runs the dialog and
 * returns the choice.
 */
#include "ui/dialogs/drive_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "disk/ranges.h"
#include "fat/device_scan.h"
#include "fat/partition_script.h"
#include "recovery/lost_drives.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/permission_notice.h"
#include "ui/dialogs/qt_prompts.h"

namespace vestrand::ui {
namespace {

// Item data role that holds a row's index in context_.Drives or context_.Devices, depending on the
// list the row is in.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kListWidth = 250;

// The rescan question in the interface language: text, caption.
std::pair<QString, QString> RescanQuestion(platform::InterfaceLanguage language) {
  // The text follows the language passed in, not Qt's translator, so it does not go through tr().
  // Every language other than Simplified Chinese gets the English question.
  if (language == platform::InterfaceLanguage::SimplifiedChinese) {
    return {QStringLiteral("重新查找驱动器将会置空'丢失的'驱动器列表!\r\n是否继续? "),
            QStringLiteral("重新查找驱动器")};
  }
  return {QStringLiteral("This will also clear all 'lost drives' that have been found from the "
                         "list!\r\nAre you sure to proceed? "),
          QStringLiteral("Rescan for drives")};
}

// The picture of a drive row by its device's kind; physical disks know only floppies and
// removables apart from the rest.
QIcon DriveIcon(const QStyle& style, std::uint8_t kind, bool physicalList) {
  switch (kind) {
    case disk::device_kind::kFloppy:
    case disk::device_kind::kRemovable:
      return style.standardIcon(QStyle::SP_DriveFDIcon);
    case disk::device_kind::kRemote:
      if (!physicalList) return style.standardIcon(QStyle::SP_DriveNetIcon);
      break;
    case disk::device_kind::kCdRom:
      if (!physicalList) return style.standardIcon(QStyle::SP_DriveCDIcon);
      break;
    default:
      break;
  }
  return style.standardIcon(QStyle::SP_DriveHDIcon);
}

QListWidget* NewDriveList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMinimumWidth(kListWidth);
  return list;
}

// Makes list at least as wide as its longest row (never wider than most of the screen), so no
// drive name is cut short; the dialog grows with it.
void FitToRows(QListWidget& list) {
  // The hint is not positive when the list has no rows; the width then stays as it is.
  const int rows = list.sizeHintForColumn(0);
  if (rows <= 0) return;
  // Room beside the text: the frame on both sides, a vertical scroll bar and 8 pixels to spare.
  // With a 1 pixel frame and a 16 pixel scroll bar that is 26, so a 300 pixel row asks for 326.
  const int chrome = 2 * list.frameWidth() +
                     list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) + 8;
  const QScreen* screen = list.screen();
  // On a 1920 pixel wide screen the limit is 1440. A screen narrower than 334 pixels would give a
  // limit below kListWidth, and std::clamp must not get an upper bound under its lower one; hence
  // the std::max in the next step.
  const int most = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : 1600;
  list.setMinimumWidth(std::clamp(rows + chrome, kListWidth, std::max(kListWidth, most)));
}

std::size_t RowIndex(const QListWidgetItem& row) {
  return row.data(kIndexRole).value<qulonglong>();
}

}  // namespace

DriveDialog::DriveDialog(DriveDialogContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      sectorDialog_(std::make_unique<SectorRangeDialog>(this, context_.ScanOptions.Language)),
      previewDialog_(std::make_unique<DrivePreviewDialog>(this)) {
  setWindowTitle(tr("Select drive"));
  BuildLayout();
  // Needs the tabs that BuildLayout makes. UpdateButtons is still called afterwards, because the
  // tab widget reports a page only when it changes.
  SetPage(Page::Physical);
  UpdateButtons();
}

// Deleting a child QObject takes it off its parent's list of children, so the base class
// destructor does not delete the two dialogs a second time.
DriveDialog::~DriveDialog() {
  // The two dialogs are children of this one; they go with their unique_ptr first.
  sectorDialog_.reset();
  previewDialog_.reset();
}

void DriveDialog::BuildLayout() {
  pages_ = new QTabWidget(this);
  logicalList_ = NewDriveList(pages_);
  physicalList_ = NewDriveList(pages_);
  // The order of the tabs must match the numbers of the Page values: SetPage and CurrentPage cast
  // between the two.
  pages_->addTab(logicalList_, tr("Logical drive"));
  pages_->addTab(physicalList_, tr("Physical drive"));

  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  previewButton_ = new QPushButton(tr("&Preview..."), this);
  findButton_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                tr("&Find logical drives..."), this);
  rescanButton_ = new QPushButton(tr("&Rescan drives"), this);
  scriptButton_ = new QPushButton(tr("Save partition table script..."), this);
  saveImageButton_ = new QPushButton(tr("Save disk &image..."), this);
  saveImageButton_->setAutoDefault(false);
  saveImageButton_->setEnabled(false);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  // Push buttons in a QDialog are auto-default and would take over the Enter key while they have
  // the focus. Turning that off leaves Enter to OK.
  for (QPushButton* button :
       {previewButton_, findButton_, rescanButton_, scriptButton_, cancelButton_}) {
    button->setAutoDefault(false);
  }
  fatLabel_ = new QLabel(tr("Use FAT:"), this);
  fatCombo_ = new QComboBox(this);
  fatLabel_->setBuddy(fatCombo_);
  skipBadClusters_ = new QCheckBox(tr("Skip bad clusters"), this);
  skipBadClusters_->setChecked(true);

  auto* side = new QVBoxLayout;
  for (QPushButton* button :
       {okButton_, previewButton_, findButton_, rescanButton_, scriptButton_, cancelButton_}) {
    side->addWidget(button);
  }
  side->addWidget(saveImageButton_);
  side->addSpacing(8);
  side->addWidget(fatLabel_);
  side->addWidget(fatCombo_);
  side->addWidget(skipBadClusters_);
  side->addStretch();

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* notice = new QLabel(tr("Notice: Select a logical  drive to recover data. Optionally find "
                               "logical drives on an existing physical/logical one."),
                            this);
  notice->setWordWrap(true);
  permissionNotice_ = new QLabel(this);
  permissionNotice_->setWordWrap(true);
  permissionNotice_->setTextFormat(Qt::PlainText);
  permissionNotice_->setStyleSheet(QStringLiteral("color: #a00000;"));
  permissionNotice_->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(pages_, 1);
  top->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(separator);
  layout->addWidget(notice);
  layout->addWidget(permissionNotice_);
  resize(450, 321);

  // Connected last, when every control that UpdateButtons touches exists: adding the first tab
  // already emits currentChanged, which would reach the slot too early.
  connect(pages_, &QTabWidget::currentChanged, this, &DriveDialog::UpdateButtons);
  connect(logicalList_, &QListWidget::itemSelectionChanged, this, &DriveDialog::UpdateButtons);
  connect(physicalList_, &QListWidget::itemSelectionChanged, this, &DriveDialog::UpdateButtons);
  // Only a logical row can be accepted by activating it; the physical list has no such connection,
  // as the dialog's result is always a drive.
  connect(logicalList_, &QListWidget::itemActivated, this, &DriveDialog::LogicalRowActivated);
  // This signal also fires when the code changes the combo box, so the methods that fill or clear
  // it block its signals.
  connect(fatCombo_, &QComboBox::currentIndexChanged, this, &DriveDialog::FatComboChanged);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(previewButton_, &QPushButton::clicked, this, &DriveDialog::Preview);
  connect(findButton_, &QPushButton::clicked, this, &DriveDialog::FindLogicalDrives);
  connect(rescanButton_, &QPushButton::clicked, this, &DriveDialog::Rescan);
  connect(scriptButton_, &QPushButton::clicked, this, &DriveDialog::SavePartitionScript);
  connect(saveImageButton_, &QPushButton::clicked, this, &DriveDialog::SaveDiskImage);
}

bool DriveDialog::ScanDevices() {
  // Sent before the scan rebuilds the lists, so that directly connected receivers can let go of
  // their drive pointers while these are still valid. The matching drivesRescanned comes after the
  // messages, when the new lists are complete.
  emit drivesAboutToBeFreed();
  disk::ScanReport report;
  bool completed = false;
  {
    // Nothing in this dialog may touch the lists while they are rebuilt.
    const DisabledWhileProgress disabled(context_.Progress, this);
    completed = fat::ScanDevices(context_.Devices, context_.Drives, context_.Progress.Status(),
                                 context_.ScanOptions, &report);
  }
  // Only stored here; the notice appears with the next Refill. A scan without a permission problem
  // resets it, so an old notice does not linger.
  const auto notice = report.Permission();
  permissionMessage_ =
      notice ? std::optional(PermissionNoticeText(*notice).toStdString()) : std::nullopt;
  ShowScanProblems(report);
  emit drivesRescanned();
  return completed;
}

void DriveDialog::ShowScanProblems(const disk::ScanReport& report) {
  // All image problems go into one message box, one per line, instead of a box for each.
  if (report.ImageProblems.empty()) return;
  std::string text;
  for (const auto& problem : report.ImageProblems) {
    if (!text.empty()) text += "\n";
    text += disk::ProblemText(problem);
  }
  // A scan may run before the dialog is on screen; the box then belongs to the dialog's parent.
  const auto box = QtPrompts::MessageBox(disk::Message(disk::MessageIcon::Warning, "Warning", text),
                                         isVisible() ? this : parentWidget());
  (void)RunModal(*box);
}

void DriveDialog::SetPage(Page page) {
  pages_->setCurrentIndex(static_cast<int>(page));
}

DriveDialog::Page DriveDialog::CurrentPage() const {
  return pages_->currentIndex() == static_cast<int>(Page::Logical) ? Page::Logical : Page::Physical;
}

// Builds a row such as "DATA   on NAME   (size)", with the file system in brackets after it for a
// volume that is not FAT. A drive without a name shows as NONAME, and one whose device is not in
// the list has nothing after "on".
QString DriveDialog::DriveRowText(const disk::TCustomDrive& drive,
                                  const disk::TDeviceList& devices) {
  const int device = devices.IndexOf(drive.Device);
  const std::string deviceName =
      device < 0 ? std::string() : devices.GetDeviceName(static_cast<std::size_t>(device), false);
  std::string size;
  // The range is inclusive, so 2048 sectors are passed as 0 to 2047. An empty drive is left out,
  // as its last sector would be -1.
  if (drive.SectorCount > 0 && drive.Device != nullptr) {
    size = "   (" +
           disk::SectorRangeSizeText(0, static_cast<std::int64_t>(drive.SectorCount) - 1,
                                     drive.Device->BytesPerSector) +
           ")";
  }
  // FAT rows read as they always did; a volume of another file system names it, so the user
  // tells an exFAT card from a FAT one.
  std::string fileSystem;
  if (dynamic_cast<const fat::TFATdrive*>(&drive) == nullptr && !drive.FileSystemName().empty()) {
    fileSystem = "   [" + drive.FileSystemName() + "]";
  }
  return QString::fromStdString((drive.Name.empty() ? std::string("NONAME") : drive.Name) +
                                "   on " + deviceName + size + fileSystem);
}

void DriveDialog::Refill() {
  // Rebuilding the rows drops the selection, and the lists do not signal it because their signals
  // are blocked meanwhile. The buttons are therefore switched off first, and UpdateButtons is
  // called by hand at the end.
  okButton_->setEnabled(false);
  previewButton_->setEnabled(false);
  findButton_->setEnabled(false);
  scriptButton_->setEnabled(false);
  FillLogicalList();
  FillPhysicalList();
  FitToRows(*logicalList_);
  FitToRows(*physicalList_);
  permissionNotice_->setText(QString::fromStdString(permissionMessage_.value_or("")));
  permissionNotice_->setVisible(permissionMessage_.has_value());
  UpdateButtons();
}

void DriveDialog::FillLogicalList() {
  // Without the blocker, clearing a list with a selected row would run UpdateButtons while the
  // rows are being replaced.
  const QSignalBlocker block(logicalList_);
  logicalList_->clear();
  for (std::size_t i = 0; i < context_.Drives.Count(); ++i) {
    const disk::TCustomDrive& drive = context_.Drives.Items(i);
    const std::uint8_t kind = drive.Device != nullptr ? drive.Device->Kind : 0;
    auto* row = new QListWidgetItem(DriveIcon(*style(), kind, false),
                                    DriveRowText(drive, context_.Devices), logicalList_);
    row->setData(kIndexRole, qulonglong{i});
  }
}

void DriveDialog::FillPhysicalList() {
  const QSignalBlocker block(physicalList_);
  physicalList_->clear();
  for (std::size_t i = 0; i < context_.Devices.Count(); ++i) {
    const disk::TDevice& device = context_.Devices.Items(i);
    // Whole disks and image files; FAT volumes are reached through their drives.
    if (device.AccessMethod == disk::DeviceAccess::Logical) continue;
    auto* row = new QListWidgetItem(DriveIcon(*style(), device.Kind, true),
                                    QString::fromStdString(device.Name), physicalList_);
    // The index in the device list, not the row number: skipped devices make the two differ. If
    // device 0 is a logical one and device 1 a disk, the disk stands in row 0 and carries 1.
    row->setData(kIndexRole, qulonglong{i});
  }
}

disk::TCustomDrive* DriveDialog::SelectedDrive() const {
  const auto rows = logicalList_->selectedItems();
  if (rows.isEmpty()) return nullptr;
  const std::size_t index = RowIndex(*rows.front());
  // The drive list may have become shorter since the rows were filled, so an index past its end
  // counts as no selection.
  return index < context_.Drives.Count() ? &context_.Drives.Items(index) : nullptr;
}

fat::TFATdrive* DriveDialog::SelectedFatDrive() const {
  // A dynamic_cast of a null pointer gives null, so the result is null both without a selection
  // and for a drive that is not FAT.
  return dynamic_cast<fat::TFATdrive*>(SelectedDrive());
}

disk::TDevice* DriveDialog::SelectedDevice() const {
  // On the logical page the device is the one under the selected drive, which lets the drive
  // search and the partition script work from either page. It is null when the drive has no
  // device.
  if (CurrentPage() == Page::Logical) {
    const disk::TCustomDrive* drive = SelectedDrive();
    return drive != nullptr ? drive->Device : nullptr;
  }
  const auto rows = physicalList_->selectedItems();
  if (rows.isEmpty()) return nullptr;
  const std::size_t index = RowIndex(*rows.front());
  return index < context_.Devices.Count() ? &context_.Devices.Items(index) : nullptr;
}

void DriveDialog::UpdateButtons() {
  scriptButton_->setEnabled(SelectedDevice() != nullptr);
  // Shared by the two cases without a FAT choice: the physical page, and a logical drive that is
  // missing or not FAT.
  const auto clearFatChoice = [this] {
    fatLabel_->setEnabled(false);
    const QSignalBlocker block(fatCombo_);
    fatCombo_->clear();
    fatCombo_->setEnabled(false);
    skipBadClusters_->setEnabled(false);
  };
  // A disk is copied from the page "Physical drive" only, where its rows are whole disks and
  // image files.
  saveImageButton_->setEnabled(CurrentPage() == Page::Physical &&
                               !physicalList_->selectedItems().isEmpty());
  if (CurrentPage() == Page::Logical) {
    const bool selected = SelectedDrive() != nullptr;
    // Switches everything by the selection first; the FAT test below then narrows it. With an
    // exFAT drive selected, OK and the drive search stay usable, while the FAT list, the bad
    // cluster switch and the preview go off again.
    for (QWidget* control :
         {static_cast<QWidget*>(fatLabel_), static_cast<QWidget*>(fatCombo_),
          static_cast<QWidget*>(skipBadClusters_), static_cast<QWidget*>(findButton_),
          static_cast<QWidget*>(okButton_), static_cast<QWidget*>(previewButton_)}) {
      control->setEnabled(selected);
    }
    // The FAT choice, the bad cluster switch and the boot sector preview are FAT's own.
    if (selected && SelectedFatDrive() != nullptr) {
      FillFatCombo();
    } else {
      clearFatChoice();
      previewButton_->setEnabled(false);
    }
    return;
  }
  clearFatChoice();
  previewButton_->setEnabled(false);
  if (physicalList_->selectedItems().isEmpty()) {
    findButton_->setEnabled(false);
    okButton_->setEnabled(false);
  } else {
    findButton_->setEnabled(true);
  }
}

void DriveDialog::FillFatCombo() {
  // Adding the first entry to an empty combo box selects it. Unblocked, that would reach
  // FatComboChanged and set the drive's chain mode to 0 before it is read below.
  const QSignalBlocker block(fatCombo_);
  fatCombo_->clear();
  const fat::TFATdrive* drive = SelectedFatDrive();
  if (drive == nullptr) {
    fatCombo_->setEnabled(false);
    return;
  }
  // An entry's position is the chain mode itself: "no" is 0 and FAT copy n is n. Adding anything
  // before or between these entries would break that.
  fatCombo_->addItem(QStringLiteral("no"));
  for (std::uint32_t copy = 1; copy <= drive->Geometry().FatCopies; ++copy) {
    fatCombo_->addItem(QString::number(copy));
  }
  // With two FAT copies there are three entries, so modes 0 to 2 select their own entry. A higher
  // mode selects none (-1), and CurrentChoice then takes the mode from the drive.
  fatCombo_->setCurrentIndex(drive->ChainMode() < fatCombo_->count() ? drive->ChainMode() : -1);
  fatCombo_->setEnabled(true);
}

void DriveDialog::FatComboChanged(int index) {
  // The drive follows the list at once, before OK; Cancel does not undo it.
  fat::TFATdrive* drive = SelectedFatDrive();
  // Index -1 means that no entry is selected, and the drive keeps its mode.
  if (drive != nullptr && index >= 0) drive->SetChainMode(static_cast<std::uint8_t>(index));
}

void DriveDialog::LogicalRowActivated() {
  // Brings the FAT list in line with the selected drive before accept, since CurrentChoice reads
  // the mode from it.
  UpdateButtons();
  if (SelectedDrive() != nullptr) accept();
}

// Reads the logical list whichever page is showing, and gives nullopt when no drive is selected
// there. The choice holds a pointer to the drive in the shared list, not a copy, so it must not be
// used past a rescan.
std::optional<DriveChoice> DriveDialog::CurrentChoice() const {
  const auto rows = logicalList_->selectedItems();
  disk::TCustomDrive* drive = SelectedDrive();
  if (drive == nullptr) return std::nullopt;
  DriveChoice choice;
  choice.Drive = drive;
  // A drive was found, so there is a selected row and front() is valid.
  choice.DriveIndex = RowIndex(*rows.front());
  // For a drive that is not FAT the index keeps the default of DriveChoice.
  if (const fat::TFATdrive* fatDrive = SelectedFatDrive()) {
    choice.FATIndex = fatCombo_->currentIndex() >= 0
                          ? static_cast<std::uint8_t>(fatCombo_->currentIndex())
                          : fatDrive->ChainMode();
  }
  choice.SkipBadClusters = skipBadClusters_->isChecked();
  return choice;
}

std::optional<DriveChoice> DriveDialog::Execute() {
  // The constructor leaves the lists empty, and the drives may have changed since the last run, so
  // the rows are built on each call.
  Refill();
  if (RunModal(*this) != QDialog::Accepted) return std::nullopt;
  return CurrentChoice();
}

void DriveDialog::Preview() {
  fat::TFATdrive* drive = SelectedFatDrive();
  if (drive == nullptr) return;
  previewDialog_->Execute(*drive);
  // The rows are made anew from the drives after the preview, which also means the user has to
  // select a drive again.
  Refill();
}

void DriveDialog::FindLogicalDrives() {
  disk::TDevice* device = SelectedDevice();
  if (device == nullptr) return;
  SectorRangeDialog& range = *sectorDialog_;
  // These fields are the range dialog's input and must be set before its Execute. The same dialog
  // object serves every search, so all of them are set again for each device.
  range.SectorCount = device->SizeInSectors;
  range.StartSector = 0;
  range.EndSector = recovery::DefaultDriveSearchRange(*device).Last;
  range.BytesPerSector = device->BytesPerSector;
  const auto chosen = range.Execute();
  if (chosen) {
    // The dialog stays put while the search runs: nothing in it may rescan meanwhile.
    const DisabledWhileProgress disabled(context_.Progress, this);
    recovery::FindLostDrives(*device, context_.Drives, *chosen, context_.Progress.Status());
    // Turns to the page that lists drives, so the user sees the result. When the range dialog is
    // cancelled the page stays, but the rows are rebuilt all the same.
    SetPage(Page::Logical);
  }
  Refill();
}

void DriveDialog::ShowMessage(disk::MessageIcon icon, const QString& text) {
  // The caption is that of the script job, so this helper suits only messages about the script.
  const auto box = QtPrompts::MessageBox(
      disk::Message(icon, tr("Save partition table script").toStdString(), text.toStdString()),
      isVisible() ? this : parentWidget());
  (void)RunModal(*box);
}

bool DriveDialog::WriteScript(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Follows symbolic links, so a link to a device node is judged by the node it leads to.
  const fs::file_status status = fs::status(path, error);
  bool examined = false;
  for (std::size_t i = 0; i < context_.Devices.Count(); ++i) {
    std::error_code ignored;
    // Compares the files themselves, not the spelling of their paths, so a link or a relative path
    // to an open image is recognised too. When the comparison fails, as for a file that does not
    // exist yet, the result is false.
    examined = examined || fs::equivalent(path, context_.Devices.Items(i).Path, ignored);
  }
  // Only a text file of its own: never a disk, an image the program reads, or a device node.
  if (examined || (fs::exists(status) && !fs::is_regular_file(status))) {
    ShowMessage(disk::MessageIcon::Warning,
                tr("'%1' is a disk or image, not a file for the script: nothing was written. "
                   "Choose another file.")
                    .arg(QString::fromStdString(path)));
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so that an error such as a full disk shows in the
  // stream's state before it is tested.
  out.close();
  if (!out) {
    ShowMessage(disk::MessageIcon::Error,
                tr("Cannot write '%1'.").arg(QString::fromStdString(path)));
    return false;
  }
  return true;
}

void DriveDialog::SavePartitionScript() {
  disk::TDevice* device = SelectedDevice();
  if (device == nullptr) return;
  const fat::PartitionScript script = fat::MakePartitionScript(*device, context_.Drives);
  // The script is made before a file name is asked for, so the user is not sent through the file
  // dialog for nothing.
  if (script.Text.empty()) {
    ShowMessage(disk::MessageIcon::Information,
                tr("There is no FAT drive on %1 to put in a partition table.")
                    .arg(QString::fromStdString(device->Name)));
    return;
  }
  QFileDialog chooser(this, tr("Save partition table script"));
  chooser.setObjectName(QStringLiteral("PartitionScriptDialog"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setFileMode(QFileDialog::AnyFile);
  chooser.setNameFilters({tr("sfdisk scripts (*.sfdisk)"), tr("All files (*)")});
  // A name typed without an extension gets this one: "table" becomes "table.sfdisk".
  chooser.setDefaultSuffix(QStringLiteral("sfdisk"));
  chooser.setDirectory(QDir::home());
  chooser.selectFile(QStringLiteral("partition-table.sfdisk"));
  if (RunModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  const std::string path = chooser.selectedFiles().front().toStdString();
  if (!WriteScript(path, script.Text)) return;
  ShowMessage(disk::MessageIcon::Information,
              tr("The partition table script is in '%1'. Nothing has been written to the disk: "
                 "review the script, then apply it with sfdisk yourself.")
                  .arg(QString::fromStdString(path)));
}

bool DriveDialog::ConfirmRescan() {
  const auto [text, caption] = RescanQuestion(context_.ScanOptions.Language);
  QMessageBox question(QMessageBox::Information, caption, QtPrompts::BoxText(text.toStdString()),
                       QMessageBox::Yes | QMessageBox::No, isVisible() ? this : parentWidget());
  return RunModal(question) == QMessageBox::Yes;
}

void DriveDialog::SaveDiskImage() {
  // The same condition as for the button: a device is taken from the physical page only, although
  // SelectedDevice would also give the one under a logical drive.
  const disk::TDevice* device = CurrentPage() == Page::Physical ? SelectedDevice() : nullptr;
  if (device == nullptr) return;
  QFileDialog chooser(this, tr("Save disk image"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setFileMode(QFileDialog::AnyFile);
  // Whether an existing image is replaced or gone on with depends on its map: asked below.
  chooser.setOption(QFileDialog::DontConfirmOverwrite);
  chooser.setNameFilter(tr("Disk images (*.img);;All files (*)"));
  chooser.setDefaultSuffix(QStringLiteral("img"));
  if (RunModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  const std::filesystem::path output = chooser.selectedFiles().front().toStdString();
  std::filesystem::path map = output;
  // Appended to the whole name, not put in place of the extension: "disk.img" has its map in
  // "disk.img.map".
  map += ".map";
  std::error_code ignored;
  bool replace = false;
  // Three cases: without an image there is nothing to replace; an image with its map is kept, to
  // be gone on with; an image without a map needs the user's consent, and only then is replace
  // set.
  if (std::filesystem::exists(output, ignored) && !std::filesystem::exists(map, ignored)) {
    QMessageBox question(QMessageBox::Warning, tr("Save disk image"),
                         tr("%1 exists already and has no map to go on from. Replace it?")
                             .arg(QString::fromStdString(output.string())),
                         QMessageBox::Yes | QMessageBox::No, this);
    if (RunModal(question) != QMessageBox::Yes) return;
    replace = true;
  }
  (void)SaveDiskImageTo(*device, output, replace);
}

disk::ImagingResult DriveDialog::SaveDiskImageTo(const disk::TDevice& device,
                                                 const std::filesystem::path& output,
                                                 bool replace) {
  disk::ImagingRequest request;
  request.Source = device.Path;
  request.Output = output;
  request.Map = output;
  // Must give the same name as in SaveDiskImage, which decides by that file whether an image can
  // be continued.
  request.Map += ".map";
  request.SectorSize = device.BytesPerSector;
  request.ReplaceOutput = replace;
  const disk::SourceOpener opener = disk::OpenReadOnlySource;
  disk::TStatusDialog& status = context_.Progress.Status();
  disk::ImagingEnvironment environment{opener, status, platform::SteadyClock::Instance(), {}, {}};
  disk::ImagingResult result;
  {
    const DisabledWhileProgress disabled(context_.Progress, this);
    status.Show();
    result = disk::ImageDisk(request, environment);
    status.Hide();
  }
  // A finished run alone is not enough for the information icon: with even 512 unreadable bytes,
  // or any bytes remaining, the summary comes as a warning.
  const bool clean = result.Outcome == disk::ImagingOutcome::Finished &&
                     result.UnreadableBytes == 0 && result.RemainingBytes == 0;
  const auto box = QtPrompts::MessageBox(
      disk::Message(clean ? disk::MessageIcon::Information : disk::MessageIcon::Warning,
                    tr("Save disk image").toStdString(), disk::ImagingSummary(result, request)),
      this);
  (void)RunModal(*box);
  return result;
}

void DriveDialog::Rescan() {
  // The scan's result is not needed: after a completed, stopped or declined rescan alike, Refill
  // shows what the lists hold now.
  if (ConfirmRescan()) (void)ScanDevices();
  Refill();
}

}  // namespace vestrand::ui
