// What the main window's tests share: a window on fixture images with the dialogs answered by
// the test, the never-write check, and ways to reach nodes and rows by their names.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/range_dialogs.h"
#include "ui/dialogs/target_folder_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::test {

// The SHA-256 of every image when the check is made, to compare after the test.
class ImageCheck {
 public:
  explicit ImageCheck(std::vector<std::filesystem::path> images);
  // The images whose contents changed since construction.
  [[nodiscard]] QStringList Changed() const;

 private:
  std::vector<std::filesystem::path> images_;
  std::vector<std::string> hashes_;
};

// Answers every modal dialog and message box the window runs. A dialog without an answer is
// cancelled and noted in Unanswered; message boxes are noted in Messages and answered with Yes
// (or OK) unless Message says otherwise.
struct DialogAnswers {
  std::function<int(ui::DriveDialog&)> Drive;
  std::function<int(ui::ClusterRangeDialog&)> Cluster;
  std::function<int(ui::SectorRangeDialog&)> Sector;
  std::function<int(ui::TargetFolderDialog&)> Target;
  std::function<int(QMessageBox&)> Message;
  // Any other dialog (viewer, find, properties, options, splash...): an answer, or nullopt to
  // leave it unanswered.
  std::function<std::optional<int>(QDialog&)> Other;
  QStringList Messages;
  QStringList Unanswered;
};

class ScriptedDialogs {
 public:
  explicit ScriptedDialogs(DialogAnswers& answers);

 private:
  int Answer(QDialog& dialog);
  DialogAnswers& answers_;
  ui::ScopedModalRunner runner_;
};

// A window over the given images only (no system devices), shown, with the given settings
// (default ones when none).
[[nodiscard]] std::unique_ptr<ui::TMainForm> MakeWindow(
    const std::vector<std::filesystem::path>& images,
    std::optional<settings::TOptions> options = std::nullopt);

// Drive dialog answers: pick the logical drive at row and close with OK.
[[nodiscard]] int ChooseLogicalDrive(ui::DriveDialog& dialog, int row);

// The child node of parent whose text is text (the parent is expanded first); invalid if none.
[[nodiscard]] QModelIndex ChildNode(ui::TMainForm& window, const QModelIndex& parent,
                                    const QString& text);
// Selects node in the tree and waits until the list shows its folder.
[[nodiscard]] bool ShowFolder(ui::TMainForm& window, const QModelIndex& node);
// The list row whose name is name; -1 if none.
[[nodiscard]] int RowNamed(const ui::TMainForm& window, const QString& name);
// The names of the list's rows, top to bottom.
[[nodiscard]] QStringList RowNames(const ui::TMainForm& window);
// Selects exactly the given rows of the list.
void SelectRows(ui::TMainForm& window, const std::vector<int>& rows);

[[nodiscard]] std::string FileBytes(const std::filesystem::path& path);

// A folder of its own under the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vestrand::test
