// The main window on exFAT volumes made by mkfs.exfat and the FUSE driver: the drive dialog lists
// the exFAT partition between its FAT neighbours, the tree and the list browse Root and Deleted,
// views and saves read in the reading mode chosen (each file's default first), the lost data scan
// offers the volume's data clusters, and find compares names by the volume's up-case table.
// Every dialog is answered by the test; the images must be unchanged afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include "disk/helpers.h"
#include "support/fixture_paths.h"
#include "ui/dialogs/reading_modes.h"
#include "ui/find/find_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/item_rows.h"
#include "window_harness.h"

namespace vestrand::test {

namespace fs = std::filesystem;
using ui::TopFolder;

// FAT32, then the exFAT card's volume (type 7), then FAT16.
const fs::path kMixed = kExFatImages / "exfat-mixed.img";
const fs::path kCard = kExFatImages / "exfat-card.img";
const fs::path kQuick = kExFatImages / "exfat-quick.img";
const fs::path kCardFiles = kExFatImages / "exfat-card.img.files";
constexpr int kExFatRow = 1;

class ExFatWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void listsTheExFatVolumeBetweenItsFatNeighbours();
  void browsesRootWithSizesDatesAndAGrownFolder();
  void savesDeletedFilesByteForByteInTheModeChosen();
  void viewsAFileInItsDefaultReadingMode();
  void findsLostDataOverTheDataClusters();
  void findsNamesByTheVolumesCaseRules();

 private:
  // A window on image, opened on the exFAT drive at row of the drive dialog.
  std::unique_ptr<ui::TMainForm> OpenExFat(const fs::path& image, int row);
  // The node below the top folder at the path of node texts.
  QModelIndex NodeAt(ui::TMainForm& window, TopFolder top, const QStringList& path);
  // Saves the list's row named name into target with the reading mode entry entry; the entries
  // the dialog offered are reported.
  void SaveRow(ui::TMainForm& window, const QString& name, const fs::path& target, int entry,
               QStringList* entries = nullptr);

  bool skip_ = false;
  DialogAnswers answers_;
  std::optional<ScriptedDialogs> dialogs_;
  std::optional<ImageCheck> images_;
};

void ExFatWindowTest::init() {
  skip_ = fs::exists(kExFatImages / "unavailable");
  answers_ = DialogAnswers{};
  dialogs_.emplace(answers_);
  images_.emplace(std::vector<fs::path>{kMixed, kCard, kQuick});
  if (skip_) QSKIP(qPrintable(QString::fromStdString(FileBytes(kExFatImages / "unavailable"))));
}

void ExFatWindowTest::cleanup() {
  dialogs_.reset();
  if (!skip_) QCOMPARE(images_->Changed(), QStringList());
  images_.reset();
}

std::unique_ptr<ui::TMainForm> ExFatWindowTest::OpenExFat(const fs::path& image, int row) {
  auto window = MakeWindow({image});
  answers_.Drive = [row](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, row); };
  window->DriveCommand();
  if (window->Mode() != 2 || window->CurrentDrive() == nullptr ||
      window->CurrentDrive()->FileSystemName() != "exFAT") {
    return nullptr;
  }
  return window;
}

QModelIndex ExFatWindowTest::NodeAt(ui::TMainForm& window, TopFolder top, const QStringList& path) {
  QModelIndex node = window.TopNode(top);
  for (const QString& text : path) {
    node = ChildNode(window, node, text);
    if (!node.isValid()) return {};
  }
  return node;
}

void ExFatWindowTest::SaveRow(ui::TMainForm& window, const QString& name, const fs::path& target,
                              int entry, QStringList* entries) {
  const int row = RowNamed(window, name);
  if (row < 0) return;
  SelectRows(window, {row});
  answers_.Target = [&](ui::TargetFolderDialog& dialog) {
    if (entries != nullptr) {
      entries->clear();
      for (int i = 0; i < dialog.FatCombo()->count(); ++i)
        *entries << dialog.FatCombo()->itemText(i);
    }
    dialog.FatCombo()->setCurrentIndex(entry);
    dialog.SelectFolder(target);
    return QDialog::Accepted;
  };
  window.SaveToCommand();
}

void ExFatWindowTest::listsTheExFatVolumeBetweenItsFatNeighbours() {
  auto window = MakeWindow({kMixed});
  QStringList rows;
  struct Controls {
    bool Ok, FatChoice, SkipBad, Preview;
  };
  std::vector<Controls> controls;
  answers_.Drive = [&](ui::DriveDialog& dialog) {
    for (int row = 0; row < dialog.LogicalList()->count(); ++row) {
      rows << dialog.LogicalList()->item(row)->text();
      (void)ChooseLogicalDrive(dialog, row);
      controls.push_back({dialog.OkButton()->isEnabled(), dialog.FatCombo()->isEnabled(),
                          dialog.SkipBadClustersBox()->isEnabled(),
                          dialog.PreviewButton()->isEnabled()});
    }
    return ChooseLogicalDrive(dialog, kExFatRow);
  };
  window->DriveCommand();
  QCOMPARE(rows.size(), 3);
  QVERIFY2(rows[kExFatRow].startsWith(QStringLiteral("CARD   on ")), qPrintable(rows[1]));
  QVERIFY2(rows[kExFatRow].endsWith(QStringLiteral("[exFAT]")), qPrintable(rows[1]));
  for (const int fatRow : {0, 2}) {
    QVERIFY2(!rows[fatRow].contains(QLatin1Char('[')), qPrintable(rows[fatRow]));
    QVERIFY(controls[static_cast<std::size_t>(fatRow)].FatChoice);
    QVERIFY(controls[static_cast<std::size_t>(fatRow)].Preview);
  }
  // The FAT copy, the bad cluster switch and the boot sector preview are FAT's own.
  const Controls& exfat = controls[kExFatRow];
  QVERIFY(exfat.Ok);
  QVERIFY(!exfat.FatChoice);
  QVERIFY(!exfat.SkipBad);
  QVERIFY(!exfat.Preview);

  QCOMPARE(window->Mode(), 2);
  QVERIFY(window->CurrentDrive() != nullptr);
  QCOMPARE(window->CurrentDrive()->FileSystemName(), std::string("exFAT"));
  QVERIFY(window->CurrentFatDrive() == nullptr);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void ExFatWindowTest::browsesRootWithSizesDatesAndAGrownFolder() {
  auto window = OpenExFat(kMixed, kExFatRow);
  QVERIFY(window);
  QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
  // What Root shows: the top of every file still on the card (the ground truth holds the deleted
  // ones too).
  std::set<std::string> deletedFiles;
  std::ifstream deletedList(kExFatImages / "exfat-card.img.deleted");
  for (std::string line; std::getline(deletedList, line);)
    deletedFiles.insert(line);
  std::set<QString> expected;
  for (const auto& entry : fs::recursive_directory_iterator(kCardFiles)) {
    const fs::path relative = fs::relative(entry.path(), kCardFiles);
    if (entry.is_regular_file() && !deletedFiles.contains(relative.string())) {
      expected.insert(QString::fromStdString(relative.begin()->string()));
    }
  }
  const QStringList shown = RowNames(*window);
  QCOMPARE(std::set<QString>(shown.begin(), shown.end()), expected);
  QCOMPARE(static_cast<std::size_t>(shown.size()), expected.size());

  const auto& model = window->ListModel();
  for (int row = 0; row < model.rowCount(); ++row) {
    const fs::path path = kCardFiles / model.index(row, 0).data().toString().toStdString();
    const QString size = model.index(row, static_cast<int>(ui::Column::Size)).data().toString();
    const QString date = model.index(row, static_cast<int>(ui::Column::Modified)).data().toString();
    const QString cluster =
        model.index(row, static_cast<int>(ui::Column::Cluster)).data().toString();
    QVERIFY2(!date.isEmpty(), path.string().c_str());
    if (fs::is_directory(path)) {
      QVERIFY2(size.isEmpty(), path.string().c_str());
      QVERIFY2(cluster.toStdString() != "0", path.string().c_str());
    } else {
      QCOMPARE(size.toStdString(), disk::UIntToText(fs::file_size(path)));
    }
  }

  // A folder that grew into a second cluster far from its first: every entry listed, the tree
  // shows no sub-folders under it.
  const QModelIndex growing = NodeAt(*window, TopFolder::Root, {QStringLiteral("Growing")});
  QVERIFY(growing.isValid());
  QVERIFY(ShowFolder(*window, growing));
  QCOMPARE(window->ListModel().rowCount(),
           static_cast<int>(std::distance(fs::directory_iterator(kCardFiles / "Growing"),
                                          fs::directory_iterator())));
  QCOMPARE(window->TreeModel().rowCount(growing), 0);
  // Three folders down, by the tree.
  const QModelIndex level3 =
      NodeAt(*window, TopFolder::Root,
             {QStringLiteral("level1"), QStringLiteral("level2"), QStringLiteral("level3")});
  QVERIFY(level3.isValid());
  QVERIFY(ShowFolder(*window, level3));
  QCOMPARE(RowNames(*window), QStringList{QStringLiteral("deep.txt")});
  QCOMPARE(answers_.Unanswered, QStringList());
}

void ExFatWindowTest::savesDeletedFilesByteForByteInTheModeChosen() {
  auto window = OpenExFat(kMixed, kExFatRow);
  QVERIFY(window);
  struct Case {
    const char* What;
    QStringList Folder;  // below Deleted
    const char* Name;
    const char* Truth;  // below the card's files
    int Entry;          // 0 each file's default, 1 as recorded, 2 around in use, 3 consecutive
    bool Equal;
  };
  const Case cases[] = {
      {"contiguous, default",
       {QStringLiteral("Archive")},
       "contiguous.bin",
       "Archive/contiguous.bin",
       0,
       true},
      {"three scripts' neighbour, default",
       {QStringLiteral("Archive")},
       "Entwurf für später.txt",
       "Archive/Entwurf für später.txt",
       0,
       true},
      {"fragmented, default",
       {QStringLiteral("Fragments")},
       "fragmented.bin",
       "Fragments/fragmented.bin",
       0,
       true},
      {"fragmented, around clusters in use",
       {QStringLiteral("Fragments")},
       "fragmented.bin",
       "Fragments/fragmented.bin",
       2,
       true},
      // Read straight on, the clusters of the file written into the hole come in between.
      {"fragmented, consecutive",
       {QStringLiteral("Fragments")},
       "fragmented.bin",
       "Fragments/fragmented.bin",
       3,
       false},
      {"in a deleted tree",
       {QStringLiteral("Old Stuff"), QStringLiteral("inner")},
       "Ärger.txt",
       "Old Stuff/inner/Ärger.txt",
       0,
       true},
  };
  for (const Case& test : cases) {
    const QModelIndex node = NodeAt(*window, TopFolder::Deleted, test.Folder);
    QVERIFY2(node.isValid(), test.What);
    QVERIFY2(ShowFolder(*window, node), test.What);
    const QString name = QString::fromUtf8(test.Name);
    const int row = RowNamed(*window, name);
    QVERIFY2(row >= 0, qPrintable(RowNames(*window).join(", ")));
    QCOMPARE(window->ListModel().index(row, static_cast<int>(ui::Column::Condition)).data(),
             QVariant(QStringLiteral("good")));
    TemporaryFolder target;
    QStringList entries;
    SaveRow(*window, name, target.Path(), test.Entry, &entries);
    QCOMPARE(entries, ui::ReadingModesPerFile().Entries);
    const std::string saved = FileBytes(target.Path() / fs::u8path(test.Name));
    const std::string truth = FileBytes(kCardFiles / fs::u8path(test.Truth));
    QVERIFY2(!saved.empty(), test.What);
    QVERIFY2((saved == truth) == test.Equal, test.What);
  }

  // A whole deleted folder: every file below it, byte for byte.
  const QModelIndex deleted = window->TopNode(TopFolder::Deleted);
  QVERIFY(ShowFolder(*window, deleted));
  TemporaryFolder target;
  SaveRow(*window, QStringLiteral("Old Stuff"), target.Path(), 0);
  for (const char* file : {"notes.txt", "inner/data.bin", "inner/Ärger.txt"}) {
    const fs::path relative = fs::path("Old Stuff") / fs::u8path(file);
    QVERIFY2(FileBytes(target.Path() / relative) == FileBytes(kCardFiles / relative), file);
  }
  QCOMPARE(answers_.Unanswered, QStringList());
}

void ExFatWindowTest::viewsAFileInItsDefaultReadingMode() {
  auto window = OpenExFat(kCard, 0);
  QVERIFY(window);
  struct Case {
    TopFolder Top;
    QStringList Folder;
    const char* Name;
    const char* Truth;
    QString Preset;
  };
  const Case cases[] = {
      {TopFolder::Root, {}, "README.TXT", "README.TXT", QStringLiteral("as recorded")},
      {TopFolder::Deleted,
       {QStringLiteral("Archive")},
       "Entwurf für später.txt",
       "Archive/Entwurf für später.txt",
       QStringLiteral("around clusters in use")},
  };
  for (const Case& test : cases) {
    const QModelIndex node = NodeAt(*window, test.Top, test.Folder);
    QVERIFY(ShowFolder(*window, node));
    const int row = RowNamed(*window, QString::fromUtf8(test.Name));
    QVERIFY2(row >= 0, test.Name);
    SelectRows(*window, {row});
    QString preset;
    QString text;
    answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
      if (auto* modes = qobject_cast<ui::ReadingModeDialog*>(&dialog)) {
        preset = modes->ModeCombo()->currentText();
        return QDialog::Accepted;
      }
      if (auto* viewer = qobject_cast<ui::TViewerDialog*>(&dialog)) {
        text = viewer->TextView()->toPlainText();
        return QDialog::Rejected;
      }
      return std::nullopt;
    };
    window->ViewAsTextCommand();
    QCOMPARE(preset, test.Preset);
    QCOMPARE(text.toStdString(), FileBytes(kCardFiles / fs::u8path(test.Truth)));
  }
  // Cancelling the reading mode shows no viewer.
  bool viewed = false;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    if (qobject_cast<ui::ReadingModeDialog*>(&dialog) != nullptr) return QDialog::Rejected;
    viewed = true;
    return QDialog::Rejected;
  };
  window->ViewAsHexCommand();
  QVERIFY(!viewed);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void ExFatWindowTest::findsLostDataOverTheDataClusters() {
  auto window = OpenExFat(kQuick, 0);
  QVERIFY(window);
  std::uint64_t offeredEnd = 0;
  std::uint32_t bytesPerCluster = 0;
  answers_.Cluster = [&](ui::ClusterRangeDialog& dialog) {
    offeredEnd = dialog.EndCluster;
    bytesPerCluster = dialog.BytesPerCluster;
    return QDialog::Accepted;
  };
  window->FindLostDataCommand();
  QCOMPARE(offeredEnd, std::uint64_t{window->CurrentDrive()->DataClusters()} + 1);
  QCOMPARE(bytesPerCluster, 4096u);

  // Every file the quick format lost is found below Lost and saved from there byte for byte
  // (under a lost folder named after its cluster, so matched by file name).
  const QModelIndex lostNode = window->TopNode(TopFolder::Lost);
  QVERIFY(ShowFolder(*window, lostNode));
  QVERIFY(window->ListModel().rowCount() > 0);
  std::vector<int> all(static_cast<std::size_t>(window->ListModel().rowCount()));
  std::iota(all.begin(), all.end(), 0);
  SelectRows(*window, all);
  TemporaryFolder target;
  answers_.Target = [&](ui::TargetFolderDialog& dialog) {
    dialog.SelectFolder(target.Path());
    return QDialog::Accepted;
  };
  window->SaveToCommand();
  std::multimap<std::string, fs::path> saved;
  for (const auto& entry : fs::recursive_directory_iterator(target.Path())) {
    if (entry.is_regular_file()) saved.emplace(entry.path().filename().string(), entry.path());
  }
  std::ifstream list(kExFatImages / "exfat-quick.img.lost");
  const fs::path truth = kExFatImages / "exfat-quick.img.files";
  int checked = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    const std::string bytes = FileBytes(truth / fs::u8path(line));
    const auto [first, last] = saved.equal_range(fs::u8path(line).filename().string());
    bool same = false;
    for (auto it = first; it != last && !same; ++it)
      same = FileBytes(it->second) == bytes;
    QVERIFY2(same, line.c_str());
    ++checked;
  }
  QVERIFY(checked > 0);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void ExFatWindowTest::findsNamesByTheVolumesCaseRules() {
  auto window = OpenExFat(kCard, 0);
  QVERIFY(window);
  const QString name = QString::fromUtf8("նամակ ｆｏｔｏ.txt");
  struct Case {
    const char* Mask;
    bool Hit;
  };
  // Armenian and full-width letters in the other case: the volume's up-case table makes them the
  // same name (FAT's rule, a-z and A-Z only, would not).
  const Case cases[] = {
      {"ՆԱՄԱԿ", true},
      {"*ＦＯＴＯ.TXT", true},
      {"նամակ ｆｏｔｏ.txt", true},
      {"ՆԱՄԱԿ ＦＯＴＯ.TXT", true},
      {"ՆԱՄԱԳ", false},
  };
  for (const Case& test : cases) {
    ui::TFindDialog* find = &window->FindDialogWindow();
    QTimer::singleShot(0, find, [find, &test] {
      find->EditName()->setText(QString::fromUtf8(test.Mask));
      find->ButtonStart()->click();
    });
    window->FindCommand();
    QCOMPARE(window->CurrentNode(), window->TopNode(TopFolder::Searched));
    QVERIFY2(RowNames(*window).contains(name) == test.Hit, test.Mask);
  }
  QCOMPARE(answers_.Unanswered, QStringList());
}

}  // namespace vestrand::test

QTEST_MAIN(vestrand::test::ExFatWindowTest)
#include "exfat_window_test.moc"
