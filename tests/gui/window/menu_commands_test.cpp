// The main window's menu commands on a FAT16 image: the View menu's list styles and bars, the
// two views of a file with their FAT copy preset, item properties, find by name, the options,
// drive information, the home page and About. Every dialog is answered by the test; the image
// must be unchanged afterwards.
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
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
#include "support/process.h"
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

// The tests rely on what this image holds: README.TXT and nested folders from level1 to level3
// under Root, and contiguous.bin in the deleted folder Archive.
const fs::path kFat16 = kTestImages / "fat16.img";

// A camera card made by mkfs.fat and mtools: pictures of one colour each in every format the
// thumbnails read, a JPEG whose EXIF thumbnail differs from its picture, a "JPEG" that is text,
// a deleted photo, and a folder of many small pictures.
class PhotoCard {
 public:
  // Does all the building and does not report a failed tool by itself, so a test must check
  // Problem() before it opens Path().
  PhotoCard();
  // image_ is a path inside folder_, so a copy would name a file in a folder that another object
  // manages.
  PhotoCard(const PhotoCard&) = delete;
  PhotoCard& operator=(const PhotoCard&) = delete;
  [[nodiscard]] const fs::path& Path() const { return image_; }
  // Empty when the DCIM files were written and every tool exited with 0; otherwise a text that the
  // test prints with its failure.
  [[nodiscard]] const QString& Problem() const { return problem_; }

  // More pictures than a small window shows at once, yet few enough for a hue step of 6: the last
  // hue is 59 * 6 = 354, and one more picture would reach 360, outside the range 0 to 359.
  static constexpr int kMany = 60;

 private:
  // Declared before image_ because members are initialised in this order and image_ is built from
  // folder_.Path().
  TemporaryFolder folder_;
  fs::path image_;
  QString problem_;
};

namespace {

// Encodes entirely in memory. The quality of 95 keeps a JPEG close to its colour but not exact,
// which is why the results are compared with Near() and not for equality.
QByteArray Encoded(const QColor& colour, QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  // The buffer writes straight into bytes, so bytes is declared first and outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 95);
  return bytes;
}

// A JPEG of one colour carrying, in its EXIF segment, a thumbnail of another colour: IFD0 empty,
// IFD1 with the thumbnail's offset and length, as cameras write them (little-endian TIFF).
QByteArray JpegWithExifThumbnail(const QColor& picture, const QColor& thumbnail) {
  // The two pictures differ in colour and in size, 320 by 240 against 80 by 60, so a test can tell
  // which of them was decoded.
  const QByteArray main = Encoded(picture, {320, 240}, "JPG");
  const QByteArray thumb = Encoded(thumbnail, {80, 60}, "JPG");
  // The length is given because the header holds zero bytes, at which a plain C string would end.
  // Offsets in the TIFF data count from its first byte, so IFD0 starts at offset 8, right behind
  // this header.
  QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
  // Appends the low byte first, to match the little-endian header; u32 builds on it by writing the
  // low half first.
  const auto u16 = [&](std::uint16_t v) {
    tiff.append(static_cast<char>(v & 0xFF));
    tiff.append(static_cast<char>(v >> 8));
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  u16(0);   // IFD0: no entries
  // IFD0 takes a 2-byte count at offset 8 and this 4-byte link at offset 10, so the next free
  // offset is 14.
  u32(14);  // IFD1 follows
  u16(2);
  // Behind IFD1: its start at 14, a 2-byte count, two entries of 12 bytes and a 4-byte link give
  // 44. Adding an entry to IFD1 moves the thumbnail by 12, so the count above, this sum and the
  // loop must change together.
  const std::uint32_t thumbAt = 14 + 2 + 2 * 12 + 4;
  // The entries go in ascending order of tag, as TIFF requires.
  for (const auto& [tag, value] : {std::pair<std::uint16_t, std::uint32_t>{0x0201, thumbAt},
                                   {0x0202, static_cast<std::uint32_t>(thumb.size())}}) {
    u16(tag);
    u16(4);  // LONG
    // One value of four bytes fits in the entry itself, so the next field holds the value and not
    // an offset to it. An entry is then 2 + 2 + 4 + 4 = 12 bytes, as thumbAt assumes.
    u32(1);
    u32(value);
  }
  // A link of 0 ends the chain of IFDs. The data is now 44 bytes long, so the thumbnail lands
  // exactly at thumbAt.
  u32(0);
  tiff += thumb;
  QByteArray app1("\xFF\xE1", 2);
  // A JPEG segment's length counts its own two bytes and the 6-byte Exif header, but not the
  // marker. With 1000 bytes of TIFF data it is 1008, written as 03 F0. It has to fit in 16 bits,
  // which limits the TIFF data to 65527 bytes and is a reason to keep the thumbnail small.
  const int length = 2 + 6 + static_cast<int>(tiff.size());
  // JPEG lengths are big-endian, unlike the TIFF data inside the segment, so u16 cannot be used
  // here.
  app1.append(static_cast<char>(length >> 8));
  app1.append(static_cast<char>(length & 0xFF));
  // The explicit 6 keeps the two zero bytes that belong to the header.
  app1.append("Exif\0\0", 6);
  app1 += tiff;
  // The segment goes right behind the two bytes of the start-of-image marker; the rest of the
  // picture follows unchanged.
  return main.left(2) + app1 + main.mid(2);
}

// A GIF of 1 by 1 red pixel (a palette of red and black, nothing transparent).
QByteArray RedGif() {
  static const unsigned char bytes[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  // The size is passed because the data contains zero bytes; the QByteArray takes its own copy.
  return {reinterpret_cast<const char*>(bytes), sizeof bytes};
}

// Replaces an existing file and succeeds only if every byte was accepted. It creates no folders,
// so the parent must exist.
bool WriteFile(const fs::path& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The colour at the centre of an item's thumbnail; invalid when it has none.
QColor ThumbnailColour(ui::TMainForm& window, const QString& name) {
  // A name missing from the list and an item without a thumbnail both give an invalid colour, so a
  // caller that expects no picture cannot tell the two apart.
  const int row = RowNamed(window, name);
  if (row < 0) return {};
  const QPixmap* thumbnail = window.Thumbnails().Find(window.ListModel().ItemAt(row));
  if (thumbnail == nullptr) return {};
  const QImage image = thumbnail->toImage();
  // The centre lies away from the edges. For a picture of one pixel the division gives 0, which is
  // still inside it.
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Allows each channel to be off by up to 39, enough for JPEG loss and scaling: (3, 250, 2) passes
// for green, while cyan fails by 255 in blue. The validity check matters because an invalid QColor
// reads as black and would otherwise match a dark colour.
bool Near(const QColor& a, const QColor& b) {
  return a.isValid() && std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

// Writes the files to an ordinary folder first, then has the tools format an image and copy them
// in, so the FAT structures come from tools other than the program under test.
PhotoCard::PhotoCard() : image_(folder_.Path() / "card.img") {
  const fs::path files = folder_.Path() / "files";
  fs::create_directories(files / "DCIM");
  fs::create_directories(files / "MANY");
  // Each entry stands for one case of the thumbnail tests. CYAN.JPG is there only to be deleted
  // from the image afterwards.
  const std::pair<const char*, QByteArray> pictures[] = {
      {"DCIM/GREEN.JPG", Encoded(Qt::green, {320, 240}, "JPG")},
      {"DCIM/EXIF.JPG", JpegWithExifThumbnail(Qt::blue, Qt::red)},
      {"DCIM/YELLOW.PNG", Encoded(Qt::yellow, {200, 150}, "PNG")},
      {"DCIM/MAGENTA.BMP", Encoded(Qt::magenta, {64, 48}, "BMP")},
      {"DCIM/RED.GIF", RedGif()},
      {"DCIM/NOTE.JPG", QByteArray("not a picture at all\n")},
      {"DCIM/CYAN.JPG", Encoded(Qt::cyan, {320, 240}, "JPG")},
  };
  for (const auto& [name, bytes] : pictures) {
    if (!WriteFile(files / name, bytes))
      problem_ = QStringLiteral("cannot write ") + QString::fromLatin1(name);
  }
  // Zero padding makes the order by name the order of the numbers, P000 to P059, so the highest
  // number is also the last item of a list sorted by name.
  for (int i = 0; i < kMany; ++i) {
    (void)WriteFile(
        files / "MANY" / QStringLiteral("P%1.PNG").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
        Encoded(QColor::fromHsv(i * 6, 255, 255), {32, 32}, "PNG"));
  }
  const std::string image = image_.string();
  // The order matters: mkfs.fat creates the image file (-C) with 4096 blocks of 1024 bytes, mcopy
  // fills it with both folders and their contents (-s), and only then can mdel delete a photo from
  // it.
  const std::vector<std::vector<std::string>> steps = {
      {"mkfs.fat", "-C", "-n", "PHOTOS", image, "4096"},
      {"mcopy", "-i", image, "-s", (files / "DCIM").string(), (files / "MANY").string(), "::/"},
      {"mdel", "-i", image, "::/DCIM/CYAN.JPG"},
  };
  for (const auto& step : steps) {
    const auto run = RunProcess(step, 120);
    // The remaining steps still run after a failure, but the first message is kept, since later
    // failures are likely to follow from it.
    if (run.ExitCode != 0 && problem_.isEmpty()) {
      problem_ = QString::fromStdString(step.front() + ": " + run.Err);
    }
  }
}

// Qt Test runs each private slot as a test, with init() before and cleanup() after it. The tests
// share no window: each makes its own and sets the dialog answers it needs before it triggers a
// command.
class MenuCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void switchesListStylesFromMenuAndButtons();
  void togglesToolbarAndStatusBar();
  void arrangesBySizeThenDescending();
  void enablesTheItemAndProgramCommands();
  void opensTheHomePageFromTheSetting();
  void aboutShowsTheSplashWindow();
  void viewsAFileWithTheFatCopyPreset();
  void propertiesActOnlyWithTheListFocused();
  void findShowsTheHitsUnderSearched();
  void findCancelledLeavesSearchedAlone();
  void findAgainFromInsideAFoundFolder();
  void optionsApplyOnlyOnOk();
  void optionsReachTheEngine();
  void driveInfoShowsTheOpenDevice();

  // These use a PhotoCard instead of the FAT16 image. They are defined behind QTEST_MAIN, which
  // makes no difference, as the slots are declared here.
  void showsPicturesOfPictureFilesInLargeIcons();
  void makesPicturesOnlyOfTheItemsInView();
  void viewsAFileAsAPicture();

 private:
  // A window with the first logical drive open, or null if the drive did not open, so callers
  // verify the pointer first. The drive answer stays in answers_ for the rest of the test.
  std::unique_ptr<ui::TMainForm> OpenFat16();
  // Selects the row named name in the folder shown by node; its index.
  int ShowRow(ui::TMainForm& window, const QModelIndex& node, const QString& name);

  // Declared before dialogs_, which is built on it and so is destroyed first. Tests change its
  // handlers after init() and rely on the change taking effect.
  DialogAnswers answers_;
  std::optional<ScriptedDialogs> dialogs_;
  std::optional<ImageCheck> images_;
};

void MenuCommandsTest::initTestCase() {
  // The settings store (home page, options) lives under a test folder, not the user's.
  QStandardPaths::setTestModeEnabled(true);
}

void MenuCommandsTest::init() {
  // Drops the handlers of the previous test, which may hold references to local variables that no
  // longer exist.
  answers_ = DialogAnswers{};
  dialogs_.emplace(answers_);
  images_.emplace(std::vector<fs::path>{kFat16});
}

void MenuCommandsTest::cleanup() {
  // Comes before the comparison because a failing QCOMPARE leaves the function at once; the dialog
  // script is then gone in either case. An images_ left behind is replaced by the next init().
  dialogs_.reset();
  QCOMPARE(images_->Changed(), QStringList());
  images_.reset();
}

std::unique_ptr<ui::TMainForm> MenuCommandsTest::OpenFat16() {
  auto window = MakeWindow({kFat16});
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  // Mode 2 means that a drive is open; a window without one is in mode 1.
  if (window->Mode() != 2) return nullptr;
  return window;
}

// Returns -1 both when the folder cannot be shown and when it has no such row; the selection is
// made only when the row exists.
int MenuCommandsTest::ShowRow(ui::TMainForm& window, const QModelIndex& node, const QString& name) {
  if (!ShowFolder(window, node)) return -1;
  const int row = RowNamed(window, name);
  if (row >= 0) SelectRows(window, {row});
  return row;
}

void MenuCommandsTest::switchesListStylesFromMenuAndButtons() {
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
    // Each case starts from Details with its menu item ticked. The button cases need this, because
    // they expect that tick to stay where it was.
    window->Action(QStringLiteral("MenuDetails"))->trigger();
    window->Action(QString::fromLatin1(item.Action))->trigger();
    QCOMPARE(window->CurrentListStyle(), item.Expected);
    const bool details = item.Expected == Style::Details;
    // Details has a page of its own in the stack; the other three styles are expected on a list
    // view.
    auto* stack = qobject_cast<QStackedWidget*>(window->ListView()->parentWidget());
    QVERIFY(stack);
    QCOMPARE(stack->currentWidget() == window->ListView(), details);
    if (!details) {
      auto* icons = qobject_cast<QListView*>(stack->currentWidget());
      QVERIFY(icons);
      // This separates large icons from the other two styles only. Small icons and List both have
      // to be out of icon mode, and CurrentListStyle() tells them apart.
      QCOMPARE(icons->viewMode() == QListView::IconMode, item.Expected == Style::LargeIcons);
    }
    // After ButtonViewIcon, for example, the window shows large icons while MenuDetails is still
    // the ticked item.
    const char* ticked = item.Ticks ? item.Action : "MenuDetails";
    QVERIFY2(window->Action(QString::fromLatin1(ticked))->isChecked(), item.Action);
  }
}

void MenuCommandsTest::togglesToolbarAndStatusBar() {
  // No drive is opened, so the bars have to work in mode 1 as well.
  auto window = MakeWindow({kFat16});
  const std::pair<const char*, QWidget*> bars[] = {{"MenuToolbar", window->Toolbar()},
                                                   {"MenuStatusbar", window->statusBar()}};
  for (const auto& [name, bar] : bars) {
    QAction* toggle = window->Action(QString::fromLatin1(name));
    QVERIFY(toggle->isChecked() && bar->isVisible());
    toggle->trigger();
    QVERIFY2(!toggle->isChecked() && !bar->isVisible(), name);
    // The second trigger has to bring the bar back, which shows that the action toggles and does
    // not merely hide.
    toggle->trigger();
    QVERIFY2(toggle->isChecked() && bar->isVisible(), name);
  }
}

void MenuCommandsTest::arrangesBySizeThenDescending() {
  auto window = OpenFat16();
  QVERIFY(window);
  QVERIFY(ShowFolder(*window, window->TopNode(TopFolder::Root)));
  window->Action(QStringLiteral("MenuArrangebySize"))->trigger();
  // Descending order turns round the grouping by kind as well as the sizes, so the folders move to
  // the end.
  window->Action(QStringLiteral("MenuArrangeDescendingOrder"))->trigger();
  // Files before folders, the largest file first.
  std::vector<std::uint32_t> fileSizes;
  int folders = 0;
  for (int row = 0; row < window->ListModel().rowCount(); ++row) {
    // The cast gives null for an item that is not a file, which is how folders are counted here.
    const auto* file = dynamic_cast<const disk::TCustomFile*>(window->ListModel().ItemAt(row));
    if (file == nullptr) {
      ++folders;
      continue;
    }
    // Once a folder has been counted, any later file fails the test, so the two groups cannot be
    // mixed.
    QVERIFY2(folders == 0, "a file after a folder");
    fileSizes.push_back(file->Size);
  }
  // Guards the checks below: a list of one or no file would count as sorted.
  QVERIFY(fileSizes.size() >= 3 && folders >= 3);
  // Ascending when read backwards means descending with ties allowed; the next check rules out
  // that all sizes are equal.
  QVERIFY(std::is_sorted(fileSizes.rbegin(), fileSizes.rend()));
  QVERIFY(fileSizes.front() > fileSizes.back());
}

void MenuCommandsTest::enablesTheItemAndProgramCommands() {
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

void MenuCommandsTest::opensTheHomePageFromTheSetting() {
  auto window = MakeWindow({kFat16});
  QList<QUrl> opened;
  // Records the address instead of opening a browser; returning true reports success to the
  // window.
  window->SetUrlOpener([&](const QUrl& address) {
    opened << address;
    return true;
  });
  auto store = settings::OpenSettingsStore();
  // With the key absent the window has to fall back to its built-in address.
  store->remove(QStringLiteral("2003/HomePage"));
  window->Action(QStringLiteral("MenuVestrandHomepage"))->trigger();
  store->setValue(QStringLiteral("2003/HomePage"), QStringLiteral("https://example.org/own"));
  // Writes the value through to the store so that the window finds it. The window already exists,
  // so it must read the setting when the command runs and not keep a value from its creation.
  store->sync();
  window->Action(QStringLiteral("MenuVestrandHomepage"))->trigger();
  // Removed before the comparison, so a failure leaves no changed home page for later tests.
  store->remove(QStringLiteral("2003/HomePage"));
  store->sync();
  QCOMPARE(opened, (QList<QUrl>{QUrl(QString::fromLatin1(ui::TMainForm::kDefaultHomePage)),
                                QUrl(QStringLiteral("https://example.org/own"))}));
}

void MenuCommandsTest::aboutShowsTheSplashWindow() {
  auto window = MakeWindow({kFat16});
  int shown = 0;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* splash = qobject_cast<ui::SplashWindow*>(&dialog);
    if (splash == nullptr) return std::nullopt;
    // Counted before the window's identity and timer are checked, so a count of 2 proves only that
    // a splash window appeared. The rest depends on the nullopt below and on the check of
    // Unanswered at the end.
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

void MenuCommandsTest::viewsAFileWithTheFatCopyPreset() {
  auto window = OpenFat16();
  QVERIFY(window);
  const QModelIndex deletedArchive =
      ChildNode(*window, window->TopNode(TopFolder::Deleted), QStringLiteral("Archive"));
  struct Case {
    const char* What;
    QModelIndex Node;
    const char* File;
    const char* Command;
    int Preset;  // the entry preset: under Deleted skipping clusters in use (0); elsewhere FAT 1
                 // (2)
    const char* Caption;
  };
  const Case cases[] = {
      {"hex under Root", window->TopNode(TopFolder::Root), "README.TXT", "MenuViewAsHex", 2,
       "View as hex: README.TXT"},
      {"text under Root", window->TopNode(TopFolder::Root), "README.TXT", "PopupMenuViewAsText", 2,
       "View as text: README.TXT"},
      {"hex under Deleted", deletedArchive, "contiguous.bin", "PopupMenuViewAsHex", 0,
       "View as hex: contiguous.bin"},
  };
  for (const Case& item : cases) {
    QVERIFY2(ShowRow(*window, item.Node, QString::fromLatin1(item.File)) >= 0, item.What);
    // Starts at -1 because 0 is an expected preset; a FAT dialog that never appears would
    // otherwise pass the Deleted case.
    int preset = -1;
    QString caption;
    // One command shows two dialogs in turn: the FAT choice, accepted with its preset untouched,
    // and then the viewer, closed once its title is read. The handler refers to this pass's
    // variables, so every pass installs a new one.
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
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    if (qobject_cast<ui::FatSelectionDialog*>(&dialog) != nullptr) return QDialog::Rejected;
    // Whatever dialog follows the cancelled choice counts as a viewer, so the check does not
    // depend on its type.
    viewed = true;
    return QDialog::Rejected;
  };
  // Acts on contiguous.bin, still selected from the last case.
  window->ViewAsHexCommand();
  QVERIFY(!viewed);
  QCOMPARE(answers_.Unanswered, QStringList());
}

void MenuCommandsTest::propertiesActOnlyWithTheListFocused() {
  auto window = OpenFat16();
  QVERIFY(window);
  const int row = ShowRow(*window, window->TopNode(TopFolder::Root), QStringLiteral("README.TXT"));
  QVERIFY(row >= 0);
  int shown = 0;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* properties = qobject_cast<ui::TItemPropertiesDialog*>(&dialog);
    if (properties == nullptr) return std::nullopt;
    ++shown;
    // A size the file does not have, so the list shows whether the accepted edit was applied.
    properties->EditSize()->setText(QStringLiteral("5"));
    return QDialog::Accepted;
  };
  window->activateWindow();
  window->TreeView()->setFocus();
  // Selected again after the focus moved, so that the focus alone explains why no dialog appears.
  SelectRows(*window, {row});
  window->PropertiesCommand();
  QCOMPARE(shown, 0);  // the tree has the focus: nothing happens

  window->ListView()->setFocus();
  // The focus may arrive only after events are handled, so the test waits before it runs the
  // command.
  QTRY_VERIFY(window->ListView()->hasFocus());
  SelectRows(*window, {row});
  window->PropertiesCommand();
  QCOMPARE(shown, 1);
  // The edit changes the item in memory; cleanup() confirms that the image itself did not change.
  QCOMPARE(window->ListModel().index(row, 1).data().toString(), QStringLiteral("5"));
}

void MenuCommandsTest::findShowsTheHitsUnderSearched() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  // FindCommand() returns only when the dialog is done, so the input is queued beforehand and runs
  // from the event loop inside that call. The dialog as context drops the call if the dialog is
  // destroyed first.
  QTimer::singleShot(0, find, [find] {
    find->EditName()->setText(QStringLiteral("*.TXT"));
    find->ButtonStart()->click();
  });
  window->FindCommand();
  QVERIFY(window->isEnabled());
  QCOMPARE(window->CurrentNode(), window->TopNode(TopFolder::Searched));
  const QStringList hits = RowNames(*window);
  // The pattern in capitals has to match names in lower case, in nested folders and outside ASCII,
  // and also a deleted file whose lost first character is shown as "_".
  for (const char* name : {"README.TXT", "top.txt", "deep.txt", "Größe.txt", "_otes.txt"})
    QVERIFY2(hits.contains(QString::fromUtf8(name)), qPrintable(hits.join(", ")));
  // Shows that the pattern filters the files and does not just list them all.
  QVERIFY(!hits.contains(QStringLiteral("contiguous.bin")));
}

void MenuCommandsTest::findCancelledLeavesSearchedAlone() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  QTimer::singleShot(0, find, [find] {
    find->EditName()->setText(QStringLiteral("README"));
    find->ButtonStart()->click();
  });
  window->FindCommand();
  QCOMPARE(RowNames(*window), QStringList{QStringLiteral("README.TXT")});
  // Taken from the drive and not from the list, so the later comparison sees whether the stored
  // hits were touched and not only what is displayed.
  const auto hits = window->CurrentDrive()->SearchedDir->Items->size();

  QTimer::singleShot(0, find, [find] { find->ButtonCancel()->click(); });
  window->FindCommand();
  QCOMPARE(window->CurrentDrive()->SearchedDir->Items->size(), hits);
  QVERIFY(!find->isVisible());
}

void MenuCommandsTest::findAgainFromInsideAFoundFolder() {
  auto window = OpenFat16();
  QVERIFY(window);
  ui::TFindDialog* find = &window->FindDialogWindow();
  // What the list shows while the search runs (it handles events after every folder and hit).
  QStringList rowsDuringSearch;
  // The inner timer is set after the click on Start, so it fires when the running search next
  // handles events and captures the list at that moment. A call made straight after FindCommand()
  // would see only the finished result.
  const auto findLevel1 = [&] {
    QTimer::singleShot(0, find, [&] {
      find->EditName()->setText(QStringLiteral("LEVEL1"));
      find->ButtonStart()->click();
      QTimer::singleShot(0, window.get(), [&] { rowsDuringSearch = RowNames(*window); });
    });
    window->FindCommand();
  };
  findLevel1();
  // Two folders down from a folder hit: the list shows items the next search frees.
  for (const char* name : {"level1", "level2"}) {
    const int row = RowNamed(*window, QString::fromLatin1(name));
    QVERIFY2(row >= 0, qPrintable(RowNames(*window).join(", ")));
    SelectRows(*window, {row});
    window->OpenSelectedFolder();
  }
  // Confirms that the list is now showing the contents of level2, reached through a hit of the
  // first search, before the second search begins.
  QVERIFY(RowNames(*window).contains(QStringLiteral("level3")));
  findLevel1();
  // The list has to be empty before the old hits are freed; rows seen here would point at items
  // that the search is deleting.
  QVERIFY2(rowsDuringSearch.isEmpty(), qPrintable(rowsDuringSearch.join(", ")));
  QCOMPARE(window->CurrentNode(), window->TopNode(TopFolder::Searched));
  QVERIFY(RowNames(*window).contains(QStringLiteral("level1")));
}

void MenuCommandsTest::optionsApplyOnlyOnOk() {
  auto window = MakeWindow({kFat16});
  // Cancel goes first, while the option still has its default "_". After an accepted "#" the same
  // check could not tell whether Cancel had discarded the edit.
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

// What the user changes in the options reaches the engine the window reads with: the cache switch
// as well as the values the engine reads.
void MenuCommandsTest::optionsReachTheEngine() {
  auto window = MakeWindow({kFat16});
  // Read and not assumed, so the test flips the switch whichever way the default is set.
  const bool cached = window->Options().EnableCache;
  // Engine and window agree before the change, so the difference afterwards must come from the
  // dialog.
  QCOMPARE(window->Engine().Settings().EnableCache, cached);
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* options = qobject_cast<ui::TOptionsDialog*>(&dialog);
    if (options == nullptr) return std::nullopt;
    options->CheckBoxEnableCache()->setChecked(!cached);
    options->EditDeletedCharAnsi()->setText(QStringLiteral("#"));
    return QDialog::Accepted;
  };
  window->Action(QStringLiteral("MenuOptions"))->trigger();
  QCOMPARE(window->Engine().Settings().EnableCache, !cached);
  QCOMPARE(window->Engine().Settings().DeletedCharAnsi, std::string("#"));
  QCOMPARE(answers_.Unanswered, QStringList());
}

void MenuCommandsTest::driveInfoShowsTheOpenDevice() {
  auto window = OpenFat16();
  QVERIFY(window);
  QString name;
  QString bytesPerSector;
  answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
    auto* info = qobject_cast<ui::TDriveInfoDialog*>(&dialog);
    if (info == nullptr) return std::nullopt;
    name = info->EditName()->text();
    bytesPerSector = info->EditBytesPerSec()->text();
    return QDialog::Accepted;
  };
  window->Action(QStringLiteral("MenuDrvInfo"))->trigger();
  // Compared with the open device itself, so the test does not depend on how devices are named.
  QCOMPARE(name, QString::fromStdString(window->CurrentDevice()->Name));
  QCOMPARE(bytesPerSector, QStringLiteral("512"));
}

}  // namespace vestrand::test

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(vestrand::test::MenuCommandsTest)
#include "menu_commands_test.moc"

namespace vestrand::test {

// The large-icon view shows each picture file as a picture made from its own bytes: JPEG (its
// EXIF thumbnail when it has one), PNG, GIF and BMP; a file named like a picture that is none
// keeps its icon; a deleted photo is read as consecutive clusters, as saving it would.
void MenuCommandsTest::showsPicturesOfPictureFilesInLargeIcons() {
  // Declared before the window, so the image and its folder still exist when the window is
  // destroyed.
  const PhotoCard card;
  QVERIFY2(card.Problem().isEmpty(), qPrintable(card.Problem()));
  // The check made in init() covers only the FAT16 image, so the card needs its own. The window
  // lives in an inner block and is gone before the result is compared.
  const ImageCheck unchanged({card.Path()});
  {
    auto window = MakeWindow({card.Path()});
    answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
    window->DriveCommand();
    QCOMPARE(window->Mode(), 2);
    // Set before the folder is shown, so the list is already in the style that asks for
    // thumbnails.
    window->SetListStyle(ui::TMainForm::ListStyle::LargeIcons);
    QVERIFY(ShowFolder(
        *window, ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("DCIM"))));
    // Thumbnails are made while events are handled, so the colours can be read only once nothing
    // is left to do.
    QTRY_VERIFY(window->Thumbnails().Idle());
    struct Case {
      const char* Name;
      QColor Colour;  // invalid: no picture
    };
    // EXIF.JPG is blue with a red thumbnail, so red proves that the embedded thumbnail was used
    // and not the picture.
    const Case cases[] = {
        {"GREEN.JPG", Qt::green},     {"EXIF.JPG", Qt::red}, {"YELLOW.PNG", Qt::yellow},
        {"MAGENTA.BMP", Qt::magenta}, {"RED.GIF", Qt::red},  {"NOTE.JPG", QColor()},
    };
    for (const Case& c : cases) {
      const QColor colour = ThumbnailColour(*window, QString::fromLatin1(c.Name));
      QVERIFY2(c.Colour.isValid() ? Near(colour, c.Colour) : !colour.isValid(),
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.Name), colour.name())));
    }
    // The model hands the thumbnail to the view, at most as large as the icons.
    const int green = RowNamed(*window, QStringLiteral("GREEN.JPG"));
    const auto shown =
        window->ListModel().index(green, 0).data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!shown.isNull());
    QVERIFY(shown.width() <= window->Thumbnails().Size().width());

    QVERIFY(ShowFolder(
        *window, ChildNode(*window, window->TopNode(TopFolder::Deleted), QStringLiteral("DCIM"))));
    QTRY_VERIFY(window->Thumbnails().Idle());
    // Deleting the file lost the first letter of CYAN.JPG, which is shown as "_". Cyan at the
    // centre means that its clusters were found again without help from a chain in the FAT.
    QVERIFY2(Near(ThumbnailColour(*window, QStringLiteral("_YAN.JPG")), Qt::cyan),
             qPrintable(RowNames(*window).join(QStringLiteral(", "))));

    // The other styles show the items' icons.
    window->SetListStyle(ui::TMainForm::ListStyle::Details);
    // The same role now gives a QIcon and not the pixmap, even though the thumbnail was made a
    // moment ago.
    QVERIFY(window->ListModel()
                .index(RowNamed(*window, QStringLiteral("_YAN.JPG")), 0)
                .data(Qt::DecorationRole)
                .userType() == QMetaType::QIcon);
  }
  QCOMPARE(unchanged.Changed(), QStringList());
}

// Pictures are made for the items the view shows, not for a whole folder at once; scrolling on
// makes those that come into view.
void MenuCommandsTest::makesPicturesOnlyOfTheItemsInView() {
  const PhotoCard card;
  QVERIFY2(card.Problem().isEmpty(), qPrintable(card.Problem()));
  auto window = MakeWindow({card.Path()});
  // Small enough that 60 large icons do not fit, which the upper bound on the examined count below
  // relies on.
  window->resize(420, 320);
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  window->SetListStyle(ui::TMainForm::ListStyle::LargeIcons);
  QVERIFY(ShowFolder(*window,
                     ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("MANY"))));
  // The view has its final size only once the window is exposed, and that size decides which items
  // are in view.
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTRY_VERIFY(window->Thumbnails().Idle());
  const std::size_t first = window->Thumbnails().Examined();
  // Some pictures but not all 60: 0 would mean that nothing was made, and 60 that the whole folder
  // was read at once.
  QVERIFY2(first > 0 && first < PhotoCard::kMany, qPrintable(QString::number(first)));
  // Built like the names in PhotoCard, which gives P059.PNG, the last item by name.
  const QString last = QStringLiteral("P%1.PNG").arg(PhotoCard::kMany - 1, 3, 10, QLatin1Char('0'));
  QVERIFY(!ThumbnailColour(*window, last).isValid());
  window->IconView()->scrollToBottom();
  // Scrolling only requests the picture, so the test waits for it. Success also proves that the
  // row exists, which the check before scrolling could not show.
  QTRY_VERIFY(ThumbnailColour(*window, last).isValid());
  QVERIFY(window->Thumbnails().Examined() > first);
}

// "View as picture" shows the file's picture, decoded from the bytes of the reading mode chosen;
// a file that is no picture says so.
void MenuCommandsTest::viewsAFileAsAPicture() {
  const PhotoCard card;
  QVERIFY2(card.Problem().isEmpty(), qPrintable(card.Problem()));
  auto window = MakeWindow({card.Path()});
  answers_.Drive = [](ui::DriveDialog& dialog) { return ChooseLogicalDrive(dialog, 0); };
  window->DriveCommand();
  const QModelIndex dcim =
      ChildNode(*window, window->TopNode(TopFolder::Root), QStringLiteral("DCIM"));
  struct Case {
    const char* File;
    QColor Centre;  // invalid: no picture
  };
  // EXIF.JPG is expected blue here, though its thumbnail is red: the viewer has to decode the full
  // picture and not the embedded one.
  for (const Case& c :
       {Case{"GREEN.JPG", Qt::green}, Case{"EXIF.JPG", Qt::blue}, Case{"NOTE.JPG", QColor()}}) {
    QVERIFY(ShowRow(*window, dcim, QString::fromLatin1(c.File)) >= 0);
    // Fresh for each file, so that NOTE.JPG cannot pass or fail on a picture left from the case
    // before.
    QImage shown;
    QString caption;
    QString note;
    answers_.Other = [&](QDialog& dialog) -> std::optional<int> {
      if (qobject_cast<ui::FatSelectionDialog*>(&dialog) != nullptr) return QDialog::Accepted;
      if (auto* viewer = qobject_cast<ui::TViewerDialog*>(&dialog)) {
        caption = viewer->windowTitle();
        // Copied while the dialog is open, as the page may be gone once the command returns.
        shown = viewer->PicturePage()->Picture();
        note = viewer->PicturePage()->Note();
        return QDialog::Rejected;
      }
      return std::nullopt;
    };
    window->Action(QStringLiteral("PopupMenuViewAsPicture"))->trigger();
    QCOMPARE(caption, QStringLiteral("View as picture: ") + QString::fromLatin1(c.File));
    if (c.Centre.isValid()) {
      QVERIFY2(Near(shown.pixelColor(shown.width() / 2, shown.height() / 2), c.Centre), c.File);
      // The full size also excludes the embedded thumbnail, which is only 80 by 60.
      QCOMPARE(shown.size(), QSize(320, 240));
    } else {
      QVERIFY(shown.isNull());
      QVERIFY(!note.isEmpty());
    }
  }
}

}  // namespace vestrand::test
