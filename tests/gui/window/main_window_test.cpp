// The main window driven through its three tasks and its browser on images made by the fixture
// scripts, with every dialog answered by the test. Each test checks afterwards that no image it
// examined was changed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "fat/fat_items.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "ui/window/item_rows.h"
#include "ui/window/save_notice.h"
#include "window_harness.h"

namespace vestrand::test {

namespace fs = std::filesystem;
using ui::TopFolder;

const fs::path kFat16 = kTestImages / "fat16.img";
const fs::path kQuickFat32 = kTestImages / "quick-fat32.img";
const fs::path kLostTable = kTestImages / "lost-table.img";
const fs::path kFat12 = kTestImages / "fat12.img";

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void recoversADeletedFileByteForByte();
  void findsLostDataOnAQuickFormattedVolume();
  void findsALostDriveOnAWipedPartitionTable();
  void opensAnImageFromTheObjectMenu();
  void opensAnImageOnlyAfterAskingToDropTheLostDrives();
  void rescanWhileADriveIsOpenDropsEveryPointer();

  void ordersRowsByTheClickedColumn();
  void comparesRowsByKindThenColumn();
  void refusesARenameToANameInUse();
  void writesTheStatusTexts();
  void fillsTheListOnceForQuickTreeSteps();
  void enablesCommandsByModeAndSelection();

  void keepsTheSelectionAndTellsWhatASaveDid();
  void renamesAFolderFromTheTree();
  void showsSizesWholeAtAnyFontSize();
  void remembersTheWindowSizeAndSplitter();

 private:
  // A window on images, opened on the first logical drive; the list shows Root.
  std::unique_ptr<ui::TMainForm> OpenDriveOn(const std::vector<fs::path>& images);
  // Saves the selected rows into target through Save to; the FAT entry preset is reported.
  void SaveSelectionTo(ui::TMainForm& window, const fs::path& target, int* preset = nullptr);

  DialogAnswers answers_;
  std::optional<ScriptedDialogs> dialogs_;
  std::optional<ImageCheck> images_;
};

void MainWindowTest::init() {
  answers_ = DialogAnswers{};
  dialogs_.emplace(answers_);
  images_.emplace(std::vector<fs::path>{kFat16, kQuickFat32, kLostTable, kFat12});
}

void MainWindowTest::cleanup() {
  dialogs_.reset();
  QCOMPARE(images_->Changed(), QStringList());
  images_.reset();
}

std::unique_ptr<ui::TMainForm> MainWindowTest::OpenDriveOn(const std::vector<fs::path>& images) {
  auto window = MakeWindow(images);
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  if (window->Mode() == 2) (void)ShowFolder(*window, window->TopNode(TopFolder::Root));
  return window;
}

void MainWindowTest::SaveSelectionTo(ui::TMainForm& window, const fs::path& target, int* preset) {
  answers_.Target = [&](ui::TargetFolderDialog& dialog) {
    if (preset != nullptr) *preset = dialog.FatCombo()->currentIndex();
    dialog.SelectFolder(target);
    return QDialog::Accepted;
  };
  window.SaveToCommand();
}

// Task A: Recover deleted files, select the drive, pick a file in Deleted, save it.
void MainWindowTest::recoversADeletedFileByteForByte() {
  auto window = MakeWindow({kFat16});
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->RunWelcomeTask(ui::WelcomeTask::RecoverDeleted);
  QCOMPARE(window->Mode(), 2);
  const QModelIndex deleted = window->TopNode(TopFolder::Deleted);
  QVERIFY(window->TreeView()->isExpanded(deleted));
  QTRY_COMPARE(window->CurrentNode(), deleted);

  const QModelIndex archive = ChildNode(*window, deleted, QStringLiteral("Archive"));
  QVERIFY(archive.isValid());
  QVERIFY(ShowFolder(*window, archive));
  QCOMPARE(window->FolderStatusText(), QStringLiteral("在 'Deleted/Archive' 里"));
  const int row = RowNamed(*window, QStringLiteral("contiguous.bin"));
  QVERIFY2(row >= 0, qPrintable(RowNames(*window).join(", ")));
  QCOMPARE(window->ListModel().index(row, 4).data().toString(), QStringLiteral("good"));
  SelectRows(*window, {row});

  TemporaryFolder target;
  int preset = -1;
  SaveSelectionTo(*window, target.Path(), &preset);
  QCOMPARE(preset, 0);  // under Deleted: no FAT, skipping the clusters in use
  const std::string saved = FileBytes(target.Path() / "contiguous.bin");
  QVERIFY(!saved.empty());
  QVERIFY(saved == FileBytes(fs::path(kFat16.string() + ".files") / "Archive/contiguous.bin"));
  QVERIFY(window->isEnabled());
  QVERIFY(!window->Progress().Dialog().isVisible());
  QCOMPARE(answers_.Unanswered, QStringList());
}

// Task B: Find lost data after a quick format, then save what Lost holds.
void MainWindowTest::findsLostDataOnAQuickFormattedVolume() {
  auto window = MakeWindow({kQuickFat32});
  std::uint32_t offeredEnd = 0;
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  answers_.Cluster = [&](ui::ClusterRangeDialog& dialog) {
    offeredEnd = dialog.EndEdit()->text().toUInt();
    return QDialog::Accepted;
  };
  window->RunWelcomeTask(ui::WelcomeTask::FindLostData);
  QCOMPARE(window->Mode(), 2);
  QCOMPARE(offeredEnd, window->CurrentFatDrive()->Geometry().ClusterCount + 1);
  const QModelIndex lost = window->TopNode(TopFolder::Lost);
  QTRY_COMPARE(window->CurrentNode(), lost);
  QVERIFY(window->TreeView()->isExpanded(lost));
  QVERIFY(window->TreeModel().rowCount(lost) > 0);
  QVERIFY2(RowNames(*window).contains(QStringLiteral("cluster 3")),
           qPrintable(RowNames(*window).join(", ")));
  QVERIFY(window->isEnabled());

  // Everything the scan can bring back is saved byte for byte.
  window->SelectAllCommand();
  TemporaryFolder target;
  SaveSelectionTo(*window, target.Path());
  std::multiset<std::string> saved;
  for (const auto& entry : fs::recursive_directory_iterator(target.Path())) {
    if (entry.is_regular_file()) saved.insert(FileBytes(entry.path()));
  }
  std::ifstream list(kQuickFat32.string() + ".lost");
  int expected = 0;
  for (std::string line; std::getline(list, line); ++expected) {
    QVERIFY2(saved.contains(FileBytes(kQuickFat32.string() + ".files/" + line)), line.c_str());
  }
  QVERIFY(expected > 0);

  // A second scan shows only its own findings; the list, showing a folder found by the first
  // one, lets go of its rows before the scan frees them.
  const int nodes = window->TreeModel().rowCount(lost);
  QVERIFY(ShowFolder(*window, window->TreeModel().index(0, 0, lost)));
  window->SelectAllCommand();
  window->FindLostDataCommand();
  QCOMPARE(window->ListModel().rowCount(), 0);
  QTRY_COMPARE(window->CurrentNode(), lost);
  QCOMPARE(window->TreeModel().rowCount(lost), nodes);
}

// Task C: the partition table is gone; find the drives on the disk, open one, save from Root.
void MainWindowTest::findsALostDriveOnAWipedPartitionTable() {
  auto window = MakeWindow({kLostTable});
  bool openedOnPhysical = false;
  int drivesFound = 0;
  answers_.Sector = [](ui::SectorRangeDialog&) { return QDialog::Accepted; };
  answers_.Drive = [&](ui::DriveDialog& dialog) {
    openedOnPhysical = dialog.CurrentPage() == ui::DriveDialog::Page::Physical;
    if (dialog.PhysicalList()->count() == 0) return int{QDialog::Rejected};
    dialog.PhysicalList()->setCurrentRow(0);
    dialog.UpdateButtons();
    dialog.FindLogicalDrives();
    drivesFound = dialog.LogicalList()->count();
    return ChooseLogicalDrive(dialog, 0);
  };
  window->RunWelcomeTask(ui::WelcomeTask::FindLostDrive);
  QVERIFY(openedOnPhysical);
  QVERIFY(drivesFound >= 1);
  QCOMPARE(window->Mode(), 2);
  QVERIFY(QString::fromStdString(window->CurrentDrive()->Name).contains(QStringLiteral("lost")));
  const QModelIndex root = window->TopNode(TopFolder::Root);
  QVERIFY(window->TreeView()->isExpanded(root));
  QTRY_COMPARE(window->CurrentNode(), root);

  // The first volume of the disk: a file of its root folder comes back as it went in.
  const fs::path files = kLostTable.string() + ".files/1";
  std::optional<fs::path> original;
  // Short names come back in capitals.
  int row = -1;
  for (const auto& entry : fs::directory_iterator(files)) {
    const QString name = QString::fromStdString(entry.path().filename().string());
    row = static_cast<int>(RowNames(*window).indexOf(name, 0));
    if (row < 0) row = RowNamed(*window, name.toUpper());
    if (entry.is_regular_file() && row >= 0) {
      original = entry.path();
      break;
    }
  }
  QVERIFY2(original.has_value(), qPrintable(RowNames(*window).join(", ")));
  SelectRows(*window, {row});
  const QString savedName = window->ListModel().index(row, 0).data().toString();
  TemporaryFolder target;
  SaveSelectionTo(*window, target.Path());
  QVERIFY(FileBytes(target.Path() / savedName.toStdString()) == FileBytes(*original));
}

void MainWindowTest::opensAnImageFromTheObjectMenu() {
  auto window = MakeWindow({});
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  int fileDialogs = 0;
  ui::ScopedModalRunner chooser([&](QDialog& dialog) {
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
      ++fileDialogs;
      files->selectFile(QString::fromStdString(kFat12.string()));
      return int{QDialog::Accepted};
    }
    if (auto* drive = qobject_cast<ui::DriveDialog*>(&dialog)) return answers_.Drive(*drive);
    return int{QDialog::Rejected};
  });
  QVERIFY(window->Action(QStringLiteral("MenuOpenImage"))->isEnabled());
  window->OpenImageCommand();
  QCOMPARE(fileDialogs, 1);
  QCOMPARE(window->Mode(), 2);
  QCOMPARE(window->Devices().Count(), std::size_t{1});
}

void MainWindowTest::opensAnImageOnlyAfterAskingToDropTheLostDrives() {
  auto window = MakeWindow({kLostTable});
  answers_.Sector = [](ui::SectorRangeDialog&) { return QDialog::Accepted; };
  answers_.Drive = [](ui::DriveDialog& dialog) {
    dialog.PhysicalList()->setCurrentRow(0);
    dialog.UpdateButtons();
    dialog.FindLogicalDrives();
    return int{QDialog::Rejected};
  };
  window->DriveCommand();
  QVERIFY(window->Drives().HasLostDrives());

  // Each answer with an image of its own: an image already opened is not opened again.
  struct Case {
    fs::path Image;
    QMessageBox::StandardButton Answer;
    bool LostDrivesKept;
    std::size_t Devices;
  };
  for (const Case& c :
       {Case{kFat12, QMessageBox::No, true, 1}, Case{kFat16, QMessageBox::Yes, false, 3}}) {
    int questions = 0;
    ui::ScopedModalRunner chooser([&](QDialog& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        files->selectFile(QString::fromStdString(c.Image.string()));
        return int{QDialog::Accepted};
      }
      if (qobject_cast<QMessageBox*>(&dialog) != nullptr) {
        ++questions;
        return int{c.Answer};
      }
      return int{QDialog::Rejected};
    });
    window->OpenImageCommand();
    QCOMPARE(questions, 1);
    QCOMPARE(window->Drives().HasLostDrives(), c.LostDrivesKept);
    QCOMPARE(window->Devices().Count(), c.Devices);
  }
}

// A rescan frees every drive: the window lets go of its tree, list and drive first.
void MainWindowTest::rescanWhileADriveIsOpenDropsEveryPointer() {
  auto window = OpenDriveOn({kFat16});
  QCOMPARE(window->Mode(), 2);
  const QModelIndex archive =
      ChildNode(*window, window->TopNode(TopFolder::Deleted), QStringLiteral("Archive"));
  QVERIFY(ShowFolder(*window, archive));
  window->SelectAllCommand();
  // A tree change still waiting for its 100 ms when the rescan comes.
  window->TreeView()->selectionModel()->setCurrentIndex(window->TopNode(TopFolder::Root),
                                                        QItemSelectionModel::ClearAndSelect);

  bool droppedBeforeReturning = false;
  answers_.Drive = [&](ui::DriveDialog& dialog) {
    dialog.Rescan();  // answered Yes
    droppedBeforeReturning = window->Mode() == 1 && window->CurrentDrive() == nullptr &&
                             window->TreeModel().rowCount({}) == 0 &&
                             window->ListModel().rowCount() == 0;
    return int{QDialog::Rejected};
  };
  window->DriveCommand();
  QVERIFY(droppedBeforeReturning);
  QVERIFY(answers_.Messages.size() == 1);
  QTest::qWait(250);  // the waiting tree change must find nothing to show
  window->UpdateStatus();
  window->UpdateCommands();
  window->SaveToCommand();
  window->ParentFolderCommand();
  QCOMPARE(window->Mode(), 1);
  QVERIFY(!window->Action(QStringLiteral("ButtonFindLostData"))->isEnabled());

  // The drives built again open and read as before.
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  QCOMPARE(window->Mode(), 2);
  QVERIFY(ShowFolder(
      *window, ChildNode(*window, window->TopNode(TopFolder::Deleted), QStringLiteral("Archive"))));
  QVERIFY(RowNamed(*window, QStringLiteral("contiguous.bin")) >= 0);
}

void MainWindowTest::ordersRowsByTheClickedColumn() {
  auto window = OpenDriveOn({kFat16});
  QVERIFY(ShowFolder(
      *window, ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("Sizes"))));
  QHeaderView* header = window->ListView()->header();
  const auto click = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  };
  struct Case {
    int Column;
    bool Ascending;
    QStringList Order;
  };
  // Short names written in lower case keep it (the case flags of their entries).
  const QStringList byName{"511.dat",
                           "512.dat",
                           "513.dat",
                           "empty.dat",
                           "one-byte.dat",
                           "one-cluster.dat",
                           "several-clusters.dat"};
  QStringList byNameDescending = byName;
  std::reverse(byNameDescending.begin(), byNameDescending.end());
  const QStringList bySize{
      "empty.dat",       "one-byte.dat",        "511.dat", "512.dat", "513.dat",
      "one-cluster.dat", "several-clusters.dat"};
  QStringList bySizeDescending = bySize;
  std::reverse(bySizeDescending.begin(), bySizeDescending.end());
  const Case cases[] = {
      // The name column is already the sort column: a click turns the order round.
      {0, false, byNameDescending},
      {0, true, byName},
      {1, true, bySize},  // sizes as numbers: 1024 after 513
      {1, false, bySizeDescending},
  };
  for (const Case& c : cases) {
    click(c.Column);
    QCOMPARE(window->SortColumn(), c.Column);
    QCOMPARE(window->SortAscending(), c.Ascending);
    QCOMPARE(RowNames(*window), c.Order);
  }

  // In Root, folders come first in ascending order and last in descending order.
  QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
  const auto folderRows = [&] {
    std::vector<bool> folders;
    for (const auto& row : window->ListModel().Rows())
      folders.push_back(row.IsFolder());
    return folders;
  };
  auto kinds = folderRows();
  QVERIFY(std::is_sorted(kinds.begin(), kinds.end()));  // files (false) first when descending
  click(0);
  kinds = folderRows();
  QVERIFY(std::is_sorted(kinds.rbegin(), kinds.rend()));
  QVERIFY(kinds.front() && !kinds.back());
}

void MainWindowTest::comparesRowsByKindThenColumn() {
  // Rows made from items of our own: the order depends only on their values.
  struct Item {
    bool Folder;
    const char* Name;
    std::uint32_t Size;
    std::uint16_t Date;  // FAT date word: day | month << 5 | (year - 1980) << 9
  };
  constexpr std::uint16_t k14Dec2003 = 14 | 12 << 5 | 23 << 9;
  constexpr std::uint16_t k15Dec2003 = 15 | 12 << 5 | 23 << 9;
  struct Case {
    const char* What;
    Item A;
    Item B;
    int Column;
    int Sign;
  };
  const Case cases[] = {
      {"a folder before a file whatever the column", {true, "z", 0, 0}, {false, "a", 1, 0}, 1, -1},
      {"a file after a folder", {false, "a", 0, 0}, {true, "b", 0, 0}, 0, 1},
      {"sizes as numbers", {false, "a", 9, 0}, {false, "b", 10, 0}, 1, -1},
      {"sizes beyond 2 GiB", {false, "a", 3'000'000'000u, 0}, {false, "b", 5, 0}, 1, 1},
      {"dates by day", {false, "a", 0, k14Dec2003}, {false, "b", 0, k15Dec2003}, 2, -1},
      {"a date word of 0 is no date", {false, "a", 0, 0}, {false, "b", 0, k15Dec2003}, 2, 0},
      {"a column beyond the six", {false, "a", 0, 0}, {false, "b", 0, 0}, 6, 0},
  };
  const auto make = [](const Item& item) -> std::unique_ptr<disk::TCustomItem> {
    if (item.Folder) {
      auto folder = std::make_unique<fat::TFATDirectory>();
      folder->Name = item.Name;
      folder->Date = item.Date;
      return folder;
    }
    auto file = std::make_unique<fat::TFATFile>();
    file->Name = item.Name;
    file->Size = item.Size;
    file->Date = item.Date;
    return file;
  };
  for (const Case& c : cases) {
    const auto a = make(c.A);
    const auto b = make(c.B);
    const int order = ui::CompareItems(ui::MakeRow(*a), ui::MakeRow(*b), c.Column);
    QVERIFY2((order > 0) - (order < 0) == c.Sign, c.What);
  }
  // Names differing only in case are different names, in whichever order the locale puts them.
  const auto lower = make({false, "a", 0, 0});
  const auto upper = make({false, "A", 0, 0});
  QVERIFY(ui::CompareItems(ui::MakeRow(*lower), ui::MakeRow(*upper), 0) != 0);
}

void MainWindowTest::refusesARenameToANameInUse() {
  auto window = OpenDriveOn({kFat16});
  QVERIFY(ShowFolder(
      *window, ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("Sizes"))));
  struct Case {
    const char* NewName;
    bool Refused;
  };
  const Case cases[] = {
      {"512.dat", true},  // another file's name
      {"511.dat", true},  // its own name: confirming an unchanged name is a clash too
      {"renamed.dat", false},
  };
  auto& model = window->ListModel();
  for (const Case& c : cases) {
    answers_.Messages.clear();
    const int row = RowNamed(*window, QStringLiteral("511.dat"));
    QVERIFY(row >= 0);
    disk::TCustomItem* item = model.ItemAt(row);
    model.setData(model.index(row, 0), QString::fromUtf8(c.NewName), Qt::EditRole);
    if (c.Refused) {
      QCOMPARE(answers_.Messages,
               QStringList{QStringLiteral("511.dat 不能换名: 同名存在. 请选择另一个.")});
      QCOMPARE(model.index(row, 0).data().toString(), QStringLiteral("511.dat"));
      QCOMPARE(item->Name, std::string("511.dat"));
    } else {
      QVERIFY(answers_.Messages.isEmpty());
      QCOMPARE(model.index(row, 0).data().toString(), QString::fromUtf8(c.NewName));
      QCOMPARE(item->Name, std::string(c.NewName));
    }
  }
  // Saving writes the file under its new name, with the old file's bytes.
  SelectRows(*window, {RowNamed(*window, QStringLiteral("renamed.dat"))});
  TemporaryFolder target;
  SaveSelectionTo(*window, target.Path());
  QVERIFY(FileBytes(target.Path() / "renamed.dat") ==
          FileBytes(fs::path(kFat16.string() + ".files") / "Sizes/511.dat"));
}

void MainWindowTest::writesTheStatusTexts() {
  auto window = OpenDriveOn({kFat16});
  QCOMPARE(window->TreeStatusText(), QStringLiteral("文件夹"));
  QVERIFY(ShowFolder(
      *window, ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("Sizes"))));
  QCOMPARE(window->FolderStatusText(), QStringLiteral("在 'Root/Sizes' 里"));
  struct Case {
    QStringList Selected;
    QString Count;
    QString Kilobytes;
  };
  // The seven files hold 0 + 1 + 511 + 512 + 513 + 1024 + 5243 bytes = 7804 bytes.
  const Case cases[] = {
      {{}, QStringLiteral("7 目标"), QStringLiteral("7 KB")},
      {{"511.dat", "513.dat"}, QStringLiteral("2 目标"), QStringLiteral("1 KB")},
      {{"empty.dat"}, QStringLiteral("1 目标"), QStringLiteral("0 KB")},
  };
  for (const Case& c : cases) {
    std::vector<int> rows;
    for (const QString& name : c.Selected)
      rows.push_back(RowNamed(*window, name));
    SelectRows(*window, rows);
    QCOMPARE(window->StatusText(0), c.Count);
    QCOMPARE(window->StatusText(1), c.Kilobytes);
  }
  window->SelectAllCommand();
  QCOMPARE(window->StatusText(0), QStringLiteral("7 目标"));

  // A deep path is shortened to 15 characters; a folder with only folders shows 0 KB.
  const QModelIndex level1 =
      ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("level1"));
  const QModelIndex level3 = ChildNode(
      *window, ChildNode(*window, level1, QStringLiteral("level2")), QStringLiteral("level3"));
  QVERIFY(ShowFolder(*window, level3));
  QCOMPARE(window->FolderStatusText(), QStringLiteral("在 'Root/.../level3' 里"));
}

// Stepping down the tree quickly fills the list once, for the node where the steps stop.
void MainWindowTest::fillsTheListOnceForQuickTreeSteps() {
  auto window = OpenDriveOn({kFat16});
  const QModelIndex root = window->TopNode(TopFolder::Root);
  window->TreeView()->expand(root);
  QVERIFY(window->TreeModel().rowCount(root) >= 5);
  window->activateWindow();
  window->TreeView()->setFocus();
  QVERIFY(ShowFolder(*window, root));
  QSignalSpy fills(&window->ListModel(), &QAbstractItemModel::modelReset);
  constexpr int kSteps = 5;
  for (int step = 0; step < kSteps; ++step) {
    QTest::keyClick(window->TreeView(), Qt::Key_Down);
    QCOMPARE(fills.count(), 0);
  }
  const QModelIndex stop = window->TreeView()->currentIndex();
  QCOMPARE(stop, window->TreeModel().index(kSteps - 1, 0, root));
  QTRY_COMPARE(window->CurrentNode(), stop);
  QTest::qWait(250);
  QCOMPARE(fills.count(), 1);
}

void MainWindowTest::enablesCommandsByModeAndSelection() {
  auto window = MakeWindow({kFat16});
  const auto enabled = [&](const char* name) {
    return window->Action(QString::fromLatin1(name))->isEnabled();
  };
  QCOMPARE(window->Mode(), 1);
  for (const char* name : {"MenuDrive", "ButtonOpenDrive", "MenuExit"})
    QVERIFY2(enabled(name), name);
  for (const char* name : {"MenuSaveTo", "ButtonSaveTo", "ButtonFindLostData", "MenuFindLostData",
                           "MenuSelectAll", "MenuRename"}) {
    QVERIFY2(!enabled(name), name);
  }
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
  for (const char* name : {"ButtonFindLostData", "MenuFindLostData", "MenuSelectAll"}) {
    QVERIFY2(enabled(name), name);
  }

  struct Case {
    const char* What;
    QStringList Rows;
    bool Save;
    bool Rename;  // and Properties
    bool View;    // View as hex dump / text
  };
  const Case cases[] = {
      {"nothing selected", {}, false, false, false},
      {"one file", {"README.TXT"}, true, true, true},
      {"one folder", {"Sizes"}, true, true, false},
      {"two rows", {"README.TXT", "Sizes"}, true, false, false},
  };
  for (const Case& c : cases) {
    std::vector<int> rows;
    for (const QString& name : c.Rows)
      rows.push_back(RowNamed(*window, name));
    QVERIFY2(std::find(rows.begin(), rows.end(), -1) == rows.end(), c.What);
    SelectRows(*window, rows);
    for (const char* name : {"MenuSaveTo", "PopupMenuSaveFileTo", "ButtonSaveTo"}) {
      QVERIFY2(enabled(name) == c.Save, c.What);
    }
    for (const char* name : {"MenuRename", "PopupMenuRename"}) {
      QVERIFY2(enabled(name) == c.Rename, c.What);
    }
    for (const char* name : {"MenuProperties", "PopupMenuProperties"}) {
      QVERIFY2(enabled(name) == c.Rename, c.What);
    }
    for (const char* name :
         {"MenuViewAsHex", "MenuViewAsText", "PopupMenuViewAsHex", "PopupMenuViewAsText"}) {
      QVERIFY2(enabled(name) == c.View, c.What);
    }
  }
}

}  // namespace vestrand::test

QTEST_MAIN(vestrand::test::MainWindowTest)
#include "main_window_test.moc"

namespace vestrand::test {

// The rows selected in the list, top to bottom.
std::vector<int> SelectedRowsOf(const ui::TMainForm& window) {
  std::vector<int> rows;
  for (const QModelIndex& index : window.ListView()->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// After a save the rows stay selected, also when the window hands the focus back to the tree as
// it is enabled again, and a notice tells what was saved, what was kept and where, with a
// button that opens the target folder.
void MainWindowTest::keepsTheSelectionAndTellsWhatASaveDid() {
  auto window = OpenDriveOn({kFat16});
  QVERIFY(ShowFolder(
      *window, ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("Sizes"))));
  const std::vector<int> rows{RowNamed(*window, QStringLiteral("511.dat")),
                              RowNamed(*window, QStringLiteral("512.dat"))};
  QVERIFY(rows[0] >= 0 && rows[1] >= 0);
  SelectRows(*window, rows);
  window->ListView()->setFocus(Qt::MouseFocusReason);
  QUrl opened;
  window->SetUrlOpener([&](const QUrl& address) {
    opened = address;
    return true;
  });
  QStringList notice;
  int replaceAnswer = QMessageBox::No;
  answers_.Message = [&](QMessageBox& box) {
    if (box.objectName() != QStringLiteral("SaveNotice")) return replaceAnswer;
    notice =
        QStringList{box.windowTitle(), box.text()} + box.informativeText().split(QLatin1Char('\n'));
    return static_cast<int>(QMessageBox::Open);
  };
  TemporaryFolder target;
  const QString where = QString::fromStdString(target.Path().string());
  SaveSelectionTo(*window, target.Path());
  QCOMPARE(notice,
           (QStringList{QStringLiteral("Save finished"), QStringLiteral("Saved into ") + where,
                        QStringLiteral("Files saved: 2")}));
  QCOMPARE(opened, QUrl::fromLocalFile(where));
  QCOMPARE(SelectedRowsOf(*window), rows);

  // The same files again, into the same folder, each kept when asked: nothing is saved.
  opened.clear();
  SaveSelectionTo(*window, target.Path());
  QCOMPARE(notice,
           (QStringList{QStringLiteral("Save incomplete"), QStringLiteral("Saved into ") + where,
                        QStringLiteral("Files saved: 0"),
                        QStringLiteral("Files and folders kept as they were (not replaced): 2")}));
  QCOMPARE(SelectedRowsOf(*window), rows);
  QVERIFY(window->isEnabled());
}

// With the tree focused, Rename (F2) edits the selected folder node, whatever the list selected
// before, and the folder takes the new name in memory.
void MainWindowTest::renamesAFolderFromTheTree() {
  auto window = OpenDriveOn({kFat16});
  const QModelIndex sizes =
      ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("Sizes"));
  QVERIFY(ShowFolder(*window, sizes));
  SelectRows(*window, {0});
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  window->activateWindow();
  window->TreeView()->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY(window->TreeView()->hasFocus());
  window->TreeView()->selectionModel()->setCurrentIndex(sizes, QItemSelectionModel::ClearAndSelect);
  QVERIFY(window->Action(QStringLiteral("MenuRename"))->isEnabled());
  auto* folder = window->TreeModel().FolderAt(sizes);
  QVERIFY(folder != nullptr);

  window->Action(QStringLiteral("MenuRename"))->trigger();
  QLineEdit* editor = nullptr;
  QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr);
  QCOMPARE(editor->text(), QStringLiteral("Sizes"));
  editor->setText(QStringLiteral("Measures"));
  QTest::keyClick(editor, Qt::Key_Return);  // the edit is committed from the event loop
  QTRY_COMPARE(folder->Name, std::string("Measures"));
  QCOMPARE(sizes.data().toString(), QStringLiteral("Measures"));
}

// A size of nine digits and a whole date and time are shown whole in the list's font, small or
// large, and the last column takes the free width.
void MainWindowTest::showsSizesWholeAtAnyFontSize() {
  FatImage image(FatLayout{});
  (void)image.AppendRecords(image.RootFolder(),
                            {ShortRecord({ShortName("HOLIDAY", "MP4"), kAttrArchive, 5, 629145600}),
                             ShortRecord({ShortName("A", "TXT"), kAttrArchive, 6, 12})});
  TemporaryFolder folder;
  const fs::path path = folder.Path() / "big-size.img";
  image.WriteTo(path);
  const ImageCheck unchanged({path});
  for (const int points : {8, 14}) {
    const QString what = QStringLiteral("%1 points").arg(points);
    settings::TOptions options;
    options.Font.SetSize(points);
    auto window = MakeWindow({path}, options);
    window->resize(500, 400);
    answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
    window->DriveCommand();
    QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTreeView* list = window->ListView();
    // What the view needs to show a column's texts whole (public in the base class).
    auto* view = static_cast<QAbstractItemView*>(list);
    QHeaderView* header = list->header();
    const int row = RowNamed(*window, QStringLiteral("HOLIDAY.MP4"));
    QVERIFY2(row >= 0, qPrintable(what));
    const QString size = window->ListModel().index(row, 1).data().toString();
    QVERIFY2(size.contains(QStringLiteral("629")), qPrintable(size));
    for (int column = 0; column + 1 < header->count(); ++column) {
      const QString cell = window->ListModel().index(row, column).data().toString();
      const int needed = list->fontMetrics().horizontalAdvance(cell);
      QVERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column) &&
                   header->sectionSize(column) > needed,
               qPrintable(what + QStringLiteral(": column %1 '%2'").arg(column).arg(cell)));
    }
    const int last = header->count() - 1;
    QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) >=
                 list->viewport()->width(),
             qPrintable(what));
  }
  QCOMPARE(unchanged.Changed(), QStringList());
}

// The window opens as large as it was closed, with the splitter where it was left.
void MainWindowTest::remembersTheWindowSizeAndSplitter() {
  QStandardPaths::setTestModeEnabled(true);
  const auto make = [] {
    ui::MainWindowSetup setup;
    setup.Options.emplace();
    setup.IncludeSystemDevices = false;
    setup.RememberWindow = true;
    return std::make_unique<ui::TMainForm>(std::move(setup));
  };
  QByteArray splitterState;
  {
    auto window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resize(777, 555);
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("Splitter1"));
    QVERIFY(splitter != nullptr);
    splitter->setSizes({250, 500});
    splitterState = splitter->saveState();
    window->close();
  }
  auto window = make();
  QCOMPARE(window->size(), QSize(777, 555));
  QCOMPARE(window->findChild<QSplitter*>(QStringLiteral("Splitter1"))->saveState(), splitterState);
  QStandardPaths::setTestModeEnabled(false);
}

}  // namespace vestrand::test
