/*
 * Runs the main window under a test without a user. MakeWindow builds it over image files, and
 * ScriptedDialogs answers the dialogs through the functions in DialogAnswers and notes there what
 * it met. The other functions go through the window's own tree and list, so a test finds a node,
 * shows its folder and then picks rows by name, in that order. ImageCheck, made before the window,
 * tells afterwards whether the image files still have the same contents.
 */
#include "window_harness.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "support/image_guard.h"

namespace vestrand::test {

// hashes_[i] belongs to images_[i]; Changed relies on both lists keeping the same order.
ImageCheck::ImageCheck(std::vector<std::filesystem::path> images) : images_(std::move(images)) {
  for (const auto& image : images_)
    hashes_.push_back(Sha256OfFile(image));
}

QStringList ImageCheck::Changed() const {
  QStringList changed;
  for (std::size_t i = 0; i < images_.size(); ++i) {
    if (Sha256OfFile(images_[i]) != hashes_[i]) {
      changed << QString::fromStdString(images_[i].string());
    }
  }
  return changed;
}

// answers_ is a reference: the DialogAnswers must outlive this object, and a test may change it
// between two dialogs.
ScriptedDialogs::ScriptedDialogs(DialogAnswers& answers)
    : answers_(answers), runner_([this](QDialog& dialog) { return Answer(dialog); }) {}

int ScriptedDialogs::Answer(QDialog& dialog) {
  // A message box is a QDialog too, so it is taken out first; otherwise it would go to Other and
  // Messages would miss it.
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    answers_.Messages << box->text();
    if (answers_.Message) return answers_.Message(*box);
    return box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
  }
  // A dialog whose own function is not set falls through to Other and, if that gives nothing, to
  // Unanswered.
  if (auto* drive = qobject_cast<ui::DriveDialog*>(&dialog); drive && answers_.Drive) {
    return answers_.Drive(*drive);
  }
  if (auto* cluster = qobject_cast<ui::ClusterRangeDialog*>(&dialog); cluster && answers_.Cluster) {
    return answers_.Cluster(*cluster);
  }
  if (auto* sector = qobject_cast<ui::SectorRangeDialog*>(&dialog); sector && answers_.Sector) {
    return answers_.Sector(*sector);
  }
  if (auto* target = qobject_cast<ui::TargetFolderDialog*>(&dialog); target && answers_.Target) {
    return answers_.Target(*target);
  }
  if (answers_.Other) {
    if (const auto answer = answers_.Other(dialog)) return *answer;
  }
  answers_.Unanswered << QString::fromLatin1(dialog.metaObject()->className());
  return QDialog::Rejected;
}

std::unique_ptr<ui::TMainForm> MakeWindow(const std::vector<std::filesystem::path>& images,
                                          std::optional<settings::TOptions> options) {
  ui::MainWindowSetup setup;
  setup.Options = options ? std::move(options) : std::optional(settings::TOptions());
  setup.IncludeSystemDevices = false;
  for (const auto& image : images)
    setup.Images.push_back(image.string());
  auto window = std::make_unique<ui::TMainForm>(std::move(setup));
  window->show();
  return window;
}

int ChooseLogicalDrive(ui::DriveDialog& dialog, int row) {
  dialog.Pages()->setCurrentIndex(static_cast<int>(ui::DriveDialog::Page::Logical));
  dialog.LogicalList()->setCurrentRow(row);
  // Called before the OK button is read, so that its state fits the row just set; a disabled
  // button gives Rejected.
  dialog.UpdateButtons();
  return dialog.OkButton()->isEnabled() ? QDialog::Accepted : QDialog::Rejected;
}

QModelIndex ChildNode(ui::TMainForm& window, const QModelIndex& parent, const QString& text) {
  window.TreeView()->expand(parent);
  const auto& model = window.TreeModel();
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    if (child.data().toString() == text) return child;
  }
  return {};
}

bool ShowFolder(ui::TMainForm& window, const QModelIndex& node) {
  window.TreeView()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
  // qWaitFor runs the event loop while it waits, so the window can react to the selection; after
  // three seconds it gives up and returns false.
  return QTest::qWaitFor([&] { return window.CurrentNode() == node; }, 3000);
}

QStringList RowNames(const ui::TMainForm& window) {
  QStringList names;
  const auto& model = window.ListModel();
  for (int row = 0; row < model.rowCount(); ++row)
    names << model.index(row, 0).data().toString();
  return names;
}

int RowNamed(const ui::TMainForm& window, const QString& name) {
  return static_cast<int>(RowNames(window).indexOf(name));
}

void SelectRows(ui::TMainForm& window, const std::vector<int>& rows) {
  auto* selection = window.ListView()->selectionModel();
  selection->clearSelection();
  for (const int row : rows) {
    // Select adds to the selection, so the rows pile up; the clearing above removes what was
    // selected before.
    selection->select(window.ListModel().index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  path_ =
      std::filesystem::temp_directory_path() / ("vestrand-window-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // The error_code form reports a failure without throwing, which matters in a destructor; a
  // folder that cannot be removed is left behind.
  std::filesystem::remove_all(path_, error);
}

}  // namespace vestrand::test
