// "Select Directory...": the folder that saving writes into and the FAT mode saving follows, with
// the advice to save on another drive, all on one dialog.
//
// The folders are a tree over the file system (folders only). The dialog remembers the folder
// chosen last: the next showing starts in it. Keep one dialog for the run; its FAT list is filled
// by every caller.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace vestrand::ui {

struct TargetChoice {
  std::filesystem::path TargetPath;  // the folder, absolute
  int ModeEntry = 0;                 // the reading mode list's entry chosen
};

class TargetFolderDialog final : public QDialog {
  Q_OBJECT

 public:
  // startFolder: where the first showing starts (the home folder when empty).
  explicit TargetFolderDialog(QWidget* parent = nullptr, std::filesystem::path startFolder = {});

  // Fills the reading mode list (the FAT choice on FAT drives) and selects the entry preset
  // (clamped to the list).
  void SetModeEntries(const QStringList& entries, int preset);
  // Selects folder in the tree (and shows its path under "Directory:").
  void SelectFolder(const std::filesystem::path& folder);
  // The folder selected in the tree; empty when none.
  [[nodiscard]] std::filesystem::path SelectedFolder() const;
  // The folder the next showing starts in: the one chosen last with OK.
  [[nodiscard]] const std::filesystem::path& LastFolder() const { return lastFolder_; }
  void SetLastFolder(std::filesystem::path folder) { lastFolder_ = std::move(folder); }

  // The path shown under "Directory:" for a folder: the path with "/" at its end, the root once.
  [[nodiscard]] static QString DirectoryText(const std::filesystem::path& folder);

  // Selects the last folder, runs modally; on OK the folder and reading mode entry (and the
  // folder becomes the last one). Empty on Cancel, Esc or the close box. OK needs a selected
  // folder.
  [[nodiscard]] std::optional<TargetChoice> Execute();

  // Controls, for tests.
  [[nodiscard]] QTreeView* FolderTree() const { return tree_; }
  [[nodiscard]] QComboBox* FatCombo() const { return fatCombo_; }
  [[nodiscard]] QLabel* PathLabel() const { return pathLabel_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

 private:
  void FolderChanged();

  std::filesystem::path lastFolder_;
  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QComboBox* fatCombo_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace vestrand::ui
