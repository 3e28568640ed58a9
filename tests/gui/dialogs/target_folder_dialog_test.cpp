// The target folder dialog: the folder tree, the path shown, the FAT list and the folder it
// remembers.
#include "ui/dialogs/target_folder_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "fat/fat_drive.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ui::TargetFolderDialog;

// Runs the target folder dialog over a small folder tree on the real disk and checks the folder
// and FAT mode it hands back. The fixture makes the tree before a test and removes it afterwards.
// Where Execute is called, the test's input sits in a ScopedModalRunner, so the checks inside it
// see the dialog as it opens. The last test covers the list of FAT modes and the small dialog that
// offers only that list.
class TargetFolderDialogTest : public ::testing::Test {
 protected:
  // Clears what an interrupted run may have left before building the tree. The root is canonical,
  // so paths still compare equal when the temporary folder is reached through a symbolic link.
  TargetFolderDialogTest() {
    fs::remove_all(root_);
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second" / "deeper");
  }
  ~TargetFolderDialogTest() override { fs::remove_all(root_); }

  // A folder of each test's own: ctest runs the tests of this suite side by side.
  const fs::path root_ = fs::canonical(fs::path(::testing::TempDir())) /
                         (std::string("target-folder-dialog-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(TargetFolderDialogTest, ShowsTheChosenFolderWithATrailingSlashAndTheRootOnce) {
  // The root already ends in a slash; adding another would show two.
  EXPECT_EQ(TargetFolderDialog::DirectoryText("/"), "/");
  EXPECT_EQ(TargetFolderDialog::DirectoryText("/home/user"), "/home/user/");
  TargetFolderDialog dialog(nullptr, root_);
  dialog.SelectFolder(root_ / "second" / "deeper");
  EXPECT_EQ(dialog.SelectedFolder(), root_ / "second" / "deeper");
  EXPECT_EQ(dialog.PathLabel()->text().toStdString(), (root_ / "second" / "deeper").string() + "/");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(TargetFolderDialogTest, OkHandsBackTheFolderAndFatModeAndTheNextShowingStartsThere) {
  TargetFolderDialog dialog(nullptr, root_);
  // Two FAT copies give four entries, the two modes without a FAT coming first, so FAT 2 is entry
  // 3 and is preselected.
  dialog.SetModeEntries(ui::FatModeEntries(2), ui::FatEntryOf(2));
  {
    ui::ScopedModalRunner runner([&](QDialog& shown) {
      EXPECT_EQ(dialog.SelectedFolder(), root_) << "the first showing starts where it was told";
      EXPECT_EQ(dialog.FatCombo()->currentText(), "FAT 2");
      dialog.SelectFolder(root_ / "first");
      // Entry 0 is the mode that skips clusters in use, checked below as kOwnedClusters.
      dialog.FatCombo()->setCurrentIndex(0);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      return shown.result();
    });
    const auto choice = dialog.Execute();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->TargetPath, root_ / "first");
    EXPECT_EQ(ui::FatModeAt(choice->ModeEntry), fat::kOwnedClusters);
  }
  // The list is replaced for a drive with one FAT; the folder remembered from the accepted run
  // must survive that.
  dialog.SetModeEntries(ui::FatModeEntries(1), ui::FatEntryOf(1));
  ui::ScopedModalRunner runner([&](QDialog& shown) {
    EXPECT_EQ(dialog.SelectedFolder(), root_ / "first");
    // Chosen but then cancelled, so LastFolder must still be the first folder afterwards.
    dialog.SelectFolder(root_ / "second");
    QTest::keyClick(&shown, Qt::Key_Escape);
    return shown.result();
  });
  EXPECT_FALSE(dialog.Execute().has_value());
  EXPECT_EQ(dialog.LastFolder(), root_ / "first") << "a cancelled choice is not remembered";
}

TEST_F(TargetFolderDialogTest, AFolderThatWentAwayStartsAtTheNearestOneAbove) {
  TargetFolderDialog dialog(nullptr, root_ / "second" / "deeper");
  // Removed after the dialog was built but before it is shown, so the start folder has to be
  // checked at each showing, not just in the constructor.
  fs::remove_all(root_ / "second" / "deeper");
  ui::ScopedModalRunner runner([&](QDialog&) {
    EXPECT_EQ(dialog.SelectedFolder(), root_ / "second");
    return int{QDialog::Rejected};
  });
  EXPECT_FALSE(dialog.Execute().has_value());
}

TEST(FatSelectionDialog, OffersTheModesWithoutAFatThenEachCopyAndHandsBackTheMode) {
  EXPECT_EQ(ui::FatModeEntries(2), QStringList({"no FAT (skip clusters in use)",
                                                "no FAT (consecutive)", "FAT 1", "FAT 2"}));
  EXPECT_EQ(ui::PresetFatMode(true, 2), fat::kOwnedClusters);
  EXPECT_EQ(ui::PresetFatMode(false, 2), 2);
  // Entries and modes must convert both ways without loss: entries 0 and 1 are the modes without a
  // FAT, and from entry 2 on the FAT number is the entry minus 1.
  for (int entry = 0; entry < 4; ++entry) {
    EXPECT_EQ(ui::FatEntryOf(ui::FatModeAt(entry)), entry);
  }
  EXPECT_EQ(ui::FatModeAt(0), fat::kOwnedClusters);
  EXPECT_EQ(ui::FatModeAt(1), fat::kConsecutiveClusters);
  EXPECT_EQ(ui::FatModeAt(3), 2);
  const std::pair<bool, std::optional<std::uint8_t>> cases[] = {{true, fat::kConsecutiveClusters},
                                                                {false, std::nullopt}};
  for (const auto& [ok, expected] : cases) {
    // The copy is needed because a structured binding could not be captured by name before C++20.
    ui::ScopedModalRunner runner([ok = ok](QDialog& shown) {
      // Ask builds its dialog itself, so the runner is the only way to reach it. The cast to a
      // reference throws if some other dialog is shown.
      auto& dialog = dynamic_cast<ui::FatSelectionDialog&>(shown);
      EXPECT_EQ(dialog.FatCombo()->currentIndex(), 3);
      dialog.FatCombo()->setCurrentIndex(1);
      QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
      return shown.result();
    });
    // The entry is changed in both cases, so the empty answer comes from Cancel and not from an
    // untouched list.
    EXPECT_EQ(ui::FatSelectionDialog::Ask(nullptr, 2, 2), expected);
  }
}

}  // namespace
}  // namespace vestrand::test
