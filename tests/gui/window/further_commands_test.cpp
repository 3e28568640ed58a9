// The main window's further commands on a FAT16 image: the View menu's list styles and bars, the
// two views of a file with their FAT copy preset, item properties, find by name, the options,
// drive information, the home page and About. Every dialog is answered by the test; the image
// must be unchanged afterwards.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <optional>

#include "support/fixture_paths.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/find/find_dialog.h"
#include "ui/properties/drive_info_dialog.h"
#include "ui/properties/item_properties_dialog.h"
#include "ui/properties/options_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/splash_window.h"
#include "window_harness.h"

namespace vestrand::test {

namespace fs = std::filesystem;
using ui::TopFolder;

const fs::path kFat16 = kTestImages / "fat16.img";

// Each test slot builds its own window, so no slot depends on what another left open. Commands
// open dialogs that block until they are closed, so a slot first puts its handler into answers_ or
// queues a timer, then triggers the command, and checks the results once the command has returned.
class FurtherCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void switchesListStylesFromMenuAndButtons();
  void togglesToolbarAndStatusBar();
  void arrangesBySizeThenDescending();
  void enablesTheFurtherCommands();
  void opensTheHomePageFromTheSetting();
  void aboutShowsTheSplashWindow();
  void viewsAFileWithTheFatCopyPreset();
  void propertiesActOnlyWithTheListFocused();
  void findShowsTheHitsUnderSearched();
  void findCancelledLeavesSearchedAlone();
  void findAgainFromInsideAFoundFolder();
  void optionsApplyOnlyOnOk();
  void driveInfoShowsTheOpenDevice();

 private:
  std::unique_ptr<ui::TMainForm> OpenFat16();
  // Selects the row named name in the folder shown by node; its index.
  int ShowRow(ui::TMainForm& window, const QModelIndex& node, const QString& name);

  // Declared before dialogs_, which is built on it: members are destroyed in reverse order, so the
  // scripted dialogs go first.
  DialogAnswers answers_;
  std::optional<ScriptedDialogs> dialogs_;
  std::optional<ImageCheck> images_;
};

// Qt Test calls this once, before the first init(), so the redirected paths are in force before a
// slot opens the settings store.
void FurtherCommandsTest::initTestCase() {
  // The settings store (home page, options) lives under a test folder, not the user's.
  QStandardPaths::setTestModeEnabled(true);
}

void FurtherCommandsTest::init() {
  // Assigning in place drops the handlers of the previous slot, whose lambdas hold references to
  // local variables that no longer exist.
  answers_ = DialogAnswers{};
  dialogs_.emplace(answers_);
  images_.emplace(std::vector<fs::path>{kFat16});
}

// Runs after the slot has returned, so the slot's window is already destroyed when the image is
// compared. A failing QCOMPARE leaves the function at once, which is why dialogs_ is reset before
// it; images_ then stays filled until the next init() replaces it.
void FurtherCommandsTest::cleanup() {
  dialogs_.reset();
  QCOMPARE(images_->Changed(), QStringList());
  images_.reset();
}

// Returns null instead of using QVERIFY, which expands to a plain return and so cannot stand in a
// function with a result; callers must check the pointer. The Drive handler stays installed after
// the return, which is sound because it captures nothing.
std::unique_ptr<ui::TMainForm> FurtherCommandsTest::OpenFat16() {
  auto window = MakeWindow({kFat16});
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  if (window->Mode() != 2) return nullptr;
  return window;
}

// A folder that cannot be shown gives -1 and a missing name gives a negative row, so callers need
// only test for >= 0. The selection changes only when the row was found.
int FurtherCommandsTest::ShowRow(ui::TMainForm& window, const QModelIndex& node,
                                 const QString& name) {
  if (!ShowFolder(window, node)) return -1;
  const int row = RowNamed(window, name);
  if (row >= 0) SelectRows(window, {row});
  return row;
}

void FurtherCommandsTest::switchesListStylesFromMenuAndButtons() {
  auto window = OpenFat16();
  QVERIFY(window);
  using Style = ui::TMainForm::ListStyle;
  struct Case {
    const char* Action;
    Style Expected;
    bool Ticks;  // a View menu item ticks itself; a hidden view button leaves the ticks
  };
  const Case cases[] = {
      {"MenuLargeIcons", Style::LargeIcons, true},
      {"MenuSmallIcons", Style::SmallIcons, true},
      {"MenuList", Style::List, true},
      {"MenuDetails", Style::Details, true},
      {"ButtonViewIcon", Style::LargeIcons, false},
      {"ButtonViewList", Style::List, false},
      {"ButtonViewSmallIcon", Style::SmallIcons, false},
      {"ButtonViewReport", Style::Details, false},
  };
  for (const Case& item : cases) {
    // Starting each case from Details gives a known tick. ButtonViewIcon, for example, must then
    // switch to LargeIcons while MenuDetails stays ticked.
    window->Action(QStringLiteral("MenuDetails"))->trigger();
    window->Action(QString::fromLatin1(item.Action))->trigger();
    QCOMPARE(window->CurrentListStyle(), item.Expected);
    const bool details = item.Expected == Style::Details;
    auto* stack = qobject_cast<QStackedWidget*>(window->ListView()->parentWidget());
    QVERIFY(stack);
    // The details list is one page of the stack and the other styles use a different page, so the
    // current page tells the two groups apart.
    QCOMPARE(stack->currentWidget() == window->ListView(), details);
    if (!details) {
      auto* icons = qobject_cast<QListView*>(stack->currentWidget());
      QVERIFY(icons);
      // Icon mode separates only LargeIcons from the rest: List and SmallIcons both expect false
      // here and are told apart by CurrentListStyle() above.
      QCOMPARE(icons->viewMode() == QListView::IconMode, item.Expected == Style::LargeIcons);
    }
    const char* ticked = item.Ticks ? item.Action : "MenuDetails";
    QVERIFY2(window->Action(QString::fromLatin1(ticked))->isChecked(), item.Action);
  }
}

void FurtherCommandsTest::togglesToolbarAndStatusBar() {
  auto window = MakeWindow({kFat16});
  const std::pair<const char*, QWidget*> bars[] = {{"MenuToolbar", window->Toolbar()},
                                                   {"MenuStatusbar", window->statusBar()}};
  for (const auto& [name, bar] : bars) {
    QAction* toggle = window->Action(QString::fromLatin1(name));
    // isVisible() is true only if the parent window is shown as well, so this needs a window that
    // is already on screen. Two triggers per bar bring it back to its starting state.
    QVERIFY(toggle->isChecked() && bar->isVisible());
    toggle->trigger();
    QVERIFY2(!toggle->isChecked() && !bar->isVisible(), name);
    toggle->trigger();
    QVERIFY2(toggle->isChecked() && bar->isVisible(), name);
  }
}

void FurtherCommandsTest::arrangesBySizeThenDescending() {
  auto window = OpenFat16();
  QVERIFY(window);
  QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
  window->Action(QStringLiteral("MenuArrangebySize"))->trigger();
  window->Action(QStringLiteral("MenuArrangeDescendingOrder"))->trigger();
  // Files before folders, the largest file first.
  std::vector<std::uint32_t> fileSizes;
  int folders = 0;
  for (int row = 0; row < window->ListModel().rowCount(); ++row) {
    // Whatever is not a TCustomFile counts as a folder. Once one folder has been counted, a later
    // file fails the test.
    const auto* file = dynamic_cast<const disk::TCustomFile*>(window->ListModel().ItemAt(row));
    if (file == nullptr) {
      ++folders;
      continue;
    }
    QVERIFY2(folders == 0, "a file after a folder");
    fileSizes.push_back(file->Size);
  }
  // Also guards front() and back() below, which must not be called on an empty vector.
  QVERIFY(fileSizes.size() >= 3 && folders >= 3);
  // Read from the back, the sizes must never fall, so from the front they never rise. Equal
  // neighbours are allowed: 900, 40, 40 passes, 40, 900, 40 does not.
  QVERIFY(std::is_sorted(fileSizes.rbegin(), fileSizes.rend()));
  // A list of equal sizes would count as sorted in both directions; a real difference between the
  // ends rules that out.
  QVERIFY(fileSizes.front() > fileSizes.back());
}

void FurtherCommandsTest::enablesTheFurtherCommands() {
  auto window = OpenFat16();
  QVERIFY(window);
  // Help's items work in every mode; the system information window is not part of the program.
  for (const char* name : {"MenuAbout", "MenuVestrandHomepage"})
    QVERIFY2(window->Action(QString::fromLatin1(name))->isEnabled(), name);
  QVERIFY(!window->Action(QStringLiteral("MenuSysInfo"))->isEnabled());

  // With a file of Root selected in the list, its commands and the drive's are all there.
  QVERIFY(ShowRow(*window, window->TopNode(TopFolder::Root), QStringLiteral("README.TXT")) >= 0);
  for (const char* name :
       {"MenuViewAsHex", "MenuViewAsText", "PopupMenuViewAsHex", "PopupMenuViewAsText", "MenuFind",
        "ButtonFind", "MenuProperties", "PopupMenuProperties", "MenuOptions", "MenuDrvInfo"}) {
    QVERIFY2(window->Action(QString::fromLatin1(name))->isEnabled(), name);
  }
}

void FurtherCommandsTest::opensTheHomePageFromTheSetting() {
  auto window = MakeWindow({kFat16});
  QList<QUrl> opened;
  // Records the address instead of starting a browser; returning true reports it as opened.
  window->SetUrlOpener([&](const QUrl& address) {
    opened << address;
    return true;
  });
  auto store = settings::OpenSettingsStore();
  // Without the key the command must fall back to the default address, so a value left by an
  // earlier run has to go first.
  store->remove(QStringLiteral("2003/HomePage"));
  window->Action(QStringLiteral("MenuVestrandHomepage"))->trigger();
  store->setValue(QStringLiteral("2003/HomePage"), QStringLiteral("https://example.org/own"));
  // Writes the value out so that another settings object can read it. The window is not rebuilt
  // before the second trigger, so the command has to pick up the new value by itself.
  store->sync();
  window->Action(QStringLiteral("MenuVestrandHomepage"))->trigger();
  // Removed before the comparison, because a failing QCOMPARE returns and would leave the key
  // behind for later runs.
  store->remove(QStringLiteral("2003/HomePage"));
  store->sync();
  QCOMPARE(opened, (QList<QUrl>{QUrl(QString::fromLatin1(ui::TMainForm::kDefaultHomePage)),
                                QUrl(QStringLiteral("https://example.org/own"))}));
}

void FurtherCommandsTest::aboutShowsTheSplashWindow() {
  auto window = MakeWindow({kFat16});
  int shown = 0;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* splash = qobject_cast<ui::SplashWindow*>(&dialog);
    if (splash == nullptr) return std::nullopt;
    // A splash that is another object, or whose timer has stopped, is declined with nullopt
    // instead of being closed as expected.
    ++shown;
    // The same window each time, with its timer still running from its creation.
    if (splash != &window->Splash() || !splash->Timer().isActive()) return std::nullopt;
    return QDialog::Rejected;
  };
  window->Action(QStringLiteral("MenuAbout"))->trigger();
  window->Action(QStringLiteral("MenuAbout"))->trigger();
  QCOMPARE(shown, 2);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void FurtherCommandsTest::viewsAFileWithTheFatCopyPreset() {
  auto window = OpenFat16();
  QVERIFY(window);
  const QModelIndex deletedArchive =
      ChildNode(*window, window->TopNode(TopFolder::Deleted), QStringLiteral("Archive"));
  struct Case {
    const char* What;
    QModelIndex Node;
    const char* File;
    const char* Command;
    int Preset;  // under Deleted: consecutive clusters; elsewhere the drive's copy (1)
    const char* Caption;
  };
  // The cases keep tree nodes as plain QModelIndex values, which stay usable only while the tree
  // model's structure does not change.
  const Case cases[] = {
      {"hex under Root", window->TopNode(TopFolder::Root), "README.TXT", "MenuViewAsHex", 1,
       "View as hex: README.TXT"},
      {"text under Root", window->TopNode(TopFolder::Root), "README.TXT", "PopupMenuViewAsText", 1,
       "View as text: README.TXT"},
      {"hex under Deleted", deletedArchive, "contiguous.bin", "PopupMenuViewAsHex", 0,
       "View as hex: contiguous.bin"},
  };
  for (const Case& item : cases) {
    QVERIFY2(ShowRow(*window, item.Node, QString::fromLatin1(item.File)) >= 0, item.What);
    // No combo index a case expects is -1, so a FAT dialog that never appears cannot pass for the
    // preset 0 expected under Deleted.
    int preset = -1;
    QString caption;
    // One handler serves both dialogs of a view command: the FAT choice is read and accepted
    // untouched, then the viewer opens, gives its title and is closed.
    answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
      if (auto* fat = qobject_cast<ui::FatSelectionDialog*>(&dialog)) {
        preset = fat->FatCombo()->currentIndex();
        return QDialog::Accepted;
      }
      if (auto* viewer = qobject_cast<ui::TViewerDialog*>(&dialog)) {
        caption = viewer->windowTitle();
        return QDialog::Rejected;
      }
      return std::nullopt;
    };
    window->Action(QString::fromLatin1(item.Command))->trigger();
    QCOMPARE(preset, item.Preset);
    QCOMPARE(caption, QString::fromLatin1(item.Caption));
  }
  // Cancelling the FAT choice shows no viewer.
  bool viewed = false;
  // Replaces the handler from the loop, which refers to variables that have gone out of scope. The
  // last case left contiguous.bin selected, so the command below still has a file to view.
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    if (qobject_cast<ui::FatSelectionDialog*>(&dialog) != nullptr) return QDialog::Rejected;
    viewed = true;
    return QDialog::Rejected;
  };
  window->ViewAsHexCommand();
  QVERIFY(!viewed);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void FurtherCommandsTest::propertiesActOnlyWithTheListFocused() {
  auto window = OpenFat16();
  QVERIFY(window);
  const int row = ShowRow(*window, window->TopNode(TopFolder::Root), QStringLiteral("README.TXT"));
  QVERIFY(row >= 0);
  int shown = 0;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* properties = qobject_cast<ui::TItemPropertiesDialog*>(&dialog);
    if (properties == nullptr) return std::nullopt;
    ++shown;
    properties->EditSize()->setText(QStringLiteral("5"));
    return QDialog::Accepted;
  };
  // A widget receives keyboard focus only in the active window, so activation comes before
  // setFocus().
  window->activateWindow();
  window->TreeView()->setFocus();
  SelectRows(*window, {row});
  window->PropertiesCommand();
  QCOMPARE(shown, 0);  // the tree has the focus: nothing happens

  window->ListView()->setFocus();
  // Activation and focus may arrive with later events from the window system; this runs the event
  // loop until they do or the time limit fails the test.
  QTRY_VERIFY(window->ListView()->hasFocus());
  // Same row as in the first attempt, so the focus is the only difference between the two calls.
  SelectRows(*window, {row});
  window->PropertiesCommand();
  QCOMPARE(shown, 1);
  // The edited size must reach the list, while cleanup() still requires the image itself to be
  // unchanged.
  QCOMPARE(window->ListModel().index(row, 1).data().toString(), QStringLiteral("5"));
}

void FurtherCommandsTest::findShowsTheHitsUnderSearched() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  // Queued before FindCommand(), which returns only after the search: the timer fires in the event
  // loop running inside that call. Queued afterwards, it would come too late to press Start.
  QTimer::singleShot(0, find, [find] {
    find->EditName()->setText(QStringLiteral("*.TXT"));
    find->ButtonStart()->click();
  });
  window->FindCommand();
  QVERIFY(window->isEnabled());
  QCOMPARE(window->CurrentNode(), window->TopNode(TopFolder::Searched));
  const QStringList hits = RowNames(*window);
  // Größe.txt must match although the mask's extension is in capitals, so the comparison ignores
  // case. The names go through fromUtf8 because of ö and ß.
  for (const char* name : {"README.TXT", "TOP.TXT", "DEEP.TXT", "Größe.txt", "_OTES.TXT"})
    QVERIFY2(hits.contains(QString::fromUtf8(name)), qPrintable(hits.join(", ")));
  QVERIFY(!hits.contains(QStringLiteral("contiguous.bin")));
}

void FurtherCommandsTest::findCancelledLeavesSearchedAlone() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  QTimer::singleShot(0, find, [find] {
    find->EditName()->setText(QStringLiteral("README"));
    find->ButtonStart()->click();
  });
  window->FindCommand();
  // A mask without wildcards or extension finds README.TXT, and nothing else.
  QCOMPARE(RowNames(*window), QStringList{QStringLiteral("README.TXT")});
  const auto hits = window->CurrentDrive()->SearchedDir->Items->size();

  QTimer::singleShot(0, find, [find] { find->ButtonCancel()->click(); });
  window->FindCommand();
  // The first search left one hit, so an unchanged count shows that Cancel neither cleared the
  // folder nor added to it.
  QCOMPARE(window->CurrentDrive()->SearchedDir->Items->size(), hits);
  QVERIFY(!find->isVisible());
}

void FurtherCommandsTest::findAgainFromInsideAFoundFolder() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  // What the list shows while the search runs (it handles events after every folder and hit).
  QStringList rowsDuringSearch;
  const auto findLevel1 = [&] {
    QTimer::singleShot(0, find, [&] {
      find->EditName()->setText(QStringLiteral("LEVEL1"));
      find->ButtonStart()->click();
      // Queued after the click, so it runs when the search next handles events and catches the
      // list in the middle of the search, not its final state.
      QTimer::singleShot(0, window.get(), [&] { rowsDuringSearch = RowNames(*window); });
    });
    window->FindCommand();
  };
  findLevel1();
  // Two folders down from a folder hit: the list shows items the next search frees.
  for (const char* name : {"LEVEL1", "LEVEL2"}) {
    const int row = RowNamed(*window, QString::fromLatin1(name));
    QVERIFY2(row >= 0, qPrintable(RowNames(*window).join(", ")));
    SelectRows(*window, {row});
    window->OpenSelectedFolder();
  }
  QVERIFY(RowNames(*window).contains(QStringLiteral("LEVEL3")));
  findLevel1();
  // The list must be emptied before the old hits are freed; rows still present here would refer to
  // items that are going away.
  QVERIFY2(rowsDuringSearch.isEmpty(), qPrintable(rowsDuringSearch.join(", ")));
  QCOMPARE(window->CurrentNode(), window->TopNode(TopFolder::Searched));
  QVERIFY(RowNames(*window).contains(QStringLiteral("LEVEL1")));
}

void FurtherCommandsTest::optionsApplyOnlyOnOk() {
  auto window = MakeWindow({kFat16});
  // Rejecting has to come first: the same window serves both rounds, and once # is accepted the
  // option would no longer be the _ that the rejected round expects.
  for (const bool ok : {false, true}) {
    answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
      auto* options = qobject_cast<ui::TOptionsDialog*>(&dialog);
      if (options == nullptr) return std::nullopt;
      options->EditDeletedCharAnsi()->setText(QStringLiteral("#"));
      return ok ? QDialog::Accepted : QDialog::Rejected;
    };
    window->Action(QStringLiteral("MenuOptions"))->trigger();
    QCOMPARE(window->Options().DeletedCharAnsi, std::string(ok ? "#" : "_"));
  }
  QCOMPARE(answers_.Unanswered, QStringList());
}

void FurtherCommandsTest::driveInfoShowsTheOpenDevice() {
  auto window = OpenFat16();
  QVERIFY(window);
  QString name;
  QString bytesPerSector;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* info = qobject_cast<ui::TDriveInfoDialog*>(&dialog);
    if (info == nullptr) return std::nullopt;
    // Both texts are copied while the dialog exists. If it never opens they stay empty, and the
    // comparison with 512 fails.
    name = info->EditName()->text();
    bytesPerSector = info->EditBytesPerSec()->text();
    return QDialog::Accepted;
  };
  window->Action(QStringLiteral("MenuDrvInfo"))->trigger();
  QCOMPARE(name, QString::fromStdString(window->CurrentDevice()->Name));
  QCOMPARE(bytesPerSector, QStringLiteral("512"));
}

}  // namespace vestrand::test

// Supplies main() with a QApplication and runs the private slots in the order declared. The moc
// file included after it is needed because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(vestrand::test::FurtherCommandsTest)
#include "further_commands_test.moc"
