/*
 * Lets the user pick a target folder in a directory tree and a reading mode in a combo box, and
 * hands both back as one choice. A change of the tree's current item leads to FolderChanged, which
 * keeps the path label and the OK button in step with the tree. Execute preselects the remembered
 * folder, runs the dialog and remembers the new folder only after a complete choice. The mode list
 * starts empty, so SetModeEntries has to fill it before Execute can return a choice.
 */
#include "ui/dialogs/target_folder_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

TargetFolderDialog::TargetFolderDialog(QWidget* parent, std::filesystem::path startFolder)
    : QDialog(parent),
      lastFolder_(startFolder.empty() ? std::filesystem::path(QDir::homePath().toStdString())
                                      : std::move(startFolder)) {
  setWindowTitle(tr("Select Directory..."));
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // The model reads the file system only once a root path is set.
  model_->setRootPath(QDir::rootPath());
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  // Column 0 holds the name; the size, type and date columns are hidden.
  for (int column = 1; column < model_->columnCount(); ++column)
    tree_->hideColumn(column);
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(233, 177);

  pathLabel_ = WrappedLabel(QString(), this);
  // Plain text keeps a folder name that looks like markup from being rendered as rich text.
  pathLabel_->setTextFormat(Qt::PlainText);
  auto* directory = new QHBoxLayout;
  directory->addWidget(new QLabel(tr("Directory:"), this), 0, Qt::AlignTop);
  directory->addWidget(pathLabel_, 1);

  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  cancelButton_->setAutoDefault(false);
  fatCombo_ = new QComboBox(this);
  auto* side = new QVBoxLayout;
  side->addWidget(okButton_);
  side->addWidget(cancelButton_);
  side->addSpacing(16);
  side->addWidget(WrappedLabel(
      tr("The data to be written are determined via corresponding clusters from:"), this));
  side->addWidget(fatCombo_);
  side->addWidget(WrappedLabel(
      tr("Note: Select 'no FAT' if data has been deleted or drive has been quick-formatted!"),
      this));
  side->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(tree_, 1);
  left->addLayout(directory);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(side);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(separator);
  layout->addWidget(WrappedLabel(
      tr("Notice: It is recommended to save the lost/deleted data on another drive! Otherwise "
         "other lost/deleted data could be overwritten."),
      this));
  resize(414, 314);

  // Must come after setModel, which gives the tree a new selection model; a connection made
  // earlier would listen to the old one.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TargetFolderDialog::FolderChanged);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing is selected yet, so this first call blanks the path and disables OK.
  FolderChanged();
}

// The preset is clamped to the rows present: with 3 entries, 5 selects row 2 and -1 selects row 0.
// An empty list skips the clamp, whose upper bound would be -1 and so below the lower one, and
// leaves no current row.
void TargetFolderDialog::SetModeEntries(const QStringList& entries, int preset) {
  fatCombo_->clear();
  fatCombo_->addItems(entries);
  if (!entries.isEmpty()) fatCombo_->setCurrentIndex(std::clamp(preset, 0, fatCombo_->count() - 1));
}

// A path the model can't resolve leaves the current selection as it is. Otherwise setCurrentIndex
// also updates the label and OK through FolderChanged.
void TargetFolderDialog::SelectFolder(const std::filesystem::path& folder) {
  const QModelIndex index = model_->index(PathText(folder));
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
}

std::filesystem::path TargetFolderDialog::SelectedFolder() const {
  const QModelIndex index = tree_->currentIndex();
  if (!index.isValid()) return {};
  return model_->filePath(index).toStdString();
}

// "/home" becomes "/home/", while "/" stays as it is. An empty path would turn into "/", so
// FolderChanged tests for that before calling.
QString TargetFolderDialog::DirectoryText(const std::filesystem::path& folder) {
  QString text = PathText(folder);
  if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
  return text;
}

void TargetFolderDialog::FolderChanged() {
  const std::filesystem::path folder = SelectedFolder();
  pathLabel_->setText(folder.empty() ? QString() : DirectoryText(folder));
  okButton_->setEnabled(!folder.empty());
}

std::optional<TargetChoice> TargetFolderDialog::Execute() {
  // The folder chosen last, or the nearest folder above it that still exists.
  std::filesystem::path start = lastFolder_;
  // With an error code passed, is_directory reports a failure as false instead of throwing, and
  // the climb goes on. If only /a is left of /a/b/c, the loop steps to /a/b and stops at /a. A
  // root is its own parent, which ends the loop there; a relative path can run down to empty.
  std::error_code error;
  while (!start.empty() && !std::filesystem::is_directory(start, error) &&
         start != start.parent_path()) {
    start = start.parent_path();
  }
  SelectFolder(start);
  if (RunModal(*this) != QDialog::Accepted) return std::nullopt;
  const std::filesystem::path folder = SelectedFolder();
  // Both parts are needed for a choice; returning before the assignment below keeps the remembered
  // folder unchanged.
  if (folder.empty() || fatCombo_->currentIndex() < 0) return std::nullopt;
  lastFolder_ = folder;
  return TargetChoice{folder, fatCombo_->currentIndex()};
}

}  // namespace vestrand::ui
