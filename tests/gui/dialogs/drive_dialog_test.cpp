// The drive selection dialog over images made by the fixture scripts, opened as devices the way
// the programs open them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "dialog_engine.h"
#include "support/bytes.h"
#include "support/fake_sysfs.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;
using ui::DriveDialog;

// The tests count on the layout of these images: the first yields three drives from the scan
// alone, the second yields none until a search over its sectors finds three.
const std::filesystem::path kMixed = kTestImages / "mbr-mixed.img";
const std::filesystem::path kLostTable = kTestImages / "lost-table.img";

// Copies the row texts in list order into plain strings, which the gmock matchers can compare and
// print; an empty list gives an empty vector.
std::vector<std::string> RowTexts(const QListWidget& list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list.count(); ++row)
    texts.push_back(list.item(row)->text().toStdString());
  return texts;
}

std::vector<std::string> ComboTexts(const QComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.count(); ++i)
    texts.push_back(combo.itemText(i).toStdString());
  return texts;
}

// Goes through the list's own current row, so the dialog hears of it by the list's signals, as
// after a click. Choosing the row that is already current emits no currentRowChanged.
void SelectRow(QListWidget& list, int row) {
  list.setCurrentRow(row);
}

// A dialog over the images, after the first device scan, as the Drive command shows it.
class DriveDialogTest : public ::testing::Test {
 protected:
  // The images are a parameter so that a derived fixture can run the same scan over others. The
  // scan comes before Refill(), which puts what was found into the two lists. A constructor cannot
  // use ASSERT_TRUE, which returns from the function, so a failed scan is only recorded and the
  // test body still runs.
  explicit DriveDialogTest(std::vector<std::filesystem::path> images = {kMixed})
      : guard_(images), engine_(images), dialog_(engine_.Context()) {
    EXPECT_TRUE(dialog_.ScanDevices());
    dialog_.Refill();
  }

  // The order matters: members are built from top to bottom and destroyed in reverse. The guard
  // exists before the engine gets the images and outlives it, and the dialog, which works on the
  // engine's lists, goes first.
  ImageGuard guard_;
  DialogEngine engine_;
  DriveDialog dialog_;
};

TEST_F(DriveDialogTest, ListsTheDrivesAndDisksAndOpensOnThePhysicalPage) {
  EXPECT_EQ(dialog_.CurrentPage(), DriveDialog::Page::Physical);
  ASSERT_EQ(engine_.Drives.Count(), 3u);
  EXPECT_EQ(dialog_.LogicalList()->count(), 3);
  // The expected texts count 512-byte sectors and an MB of 1048576 bytes: 16384 * 512 = 8388608
  // bytes, which is 8.00 MB, and 81920 * 512 = 41943040 bytes, which is 40.00 MB.
  const char* sizes[] = {"8.00 MB", "40.00 MB", "40.00 MB"};  // 16384, 81920, 81920 sectors
  for (int row = 0; row < 3; ++row) {
    const auto& drive = engine_.Drives.Items(static_cast<std::size_t>(row));
    EXPECT_EQ(dialog_.LogicalList()->item(row)->text().toStdString(),
              drive.Name + "   on " + engine_.Devices.GetDeviceName(0, false) + "   (" +
                  sizes[row] + ")");
  }
  EXPECT_THAT(RowTexts(*dialog_.PhysicalList()), ElementsAre(engine_.Devices.Items(0).Name));
  // isHidden() tells the notice's own state. isVisible() would prove nothing here, as it is false
  // for every child of a dialog that has not been shown.
  EXPECT_TRUE(dialog_.PermissionNotice()->isHidden());
  for (QPushButton* button : {dialog_.OkButton(), dialog_.PreviewButton(), dialog_.FindButton()}) {
    EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
  }
}

TEST_F(DriveDialogTest, ADriveWithoutNameIsListedAsNoname) {
  // Changes the drive in the engine's list directly. DriveRowText() builds the text from the drive
  // it is given, so no refill is needed to see the effect.
  engine_.Drives.Items(1).Name.clear();
  EXPECT_THAT(DriveDialog::DriveRowText(engine_.Drives.Items(1), engine_.Devices).toStdString(),
              StartsWith("NONAME   on "));
}

TEST_F(DriveDialogTest, ALogicalDriveEnablesTheFatChoiceAndThePhysicalPageDisablesIt) {
  dialog_.SetPage(DriveDialog::Page::Logical);
  EXPECT_FALSE(dialog_.FatCombo()->isEnabled());
  SelectRow(*dialog_.LogicalList(), 0);
  // The controls are of different widget classes, so the element type has to be spelled out; a
  // bare braced list would not compile.
  for (QWidget* control : std::initializer_list<QWidget*>{
           dialog_.OkButton(), dialog_.PreviewButton(), dialog_.FindButton(), dialog_.FatCombo(),
           dialog_.FatLabel(), dialog_.SkipBadClustersBox()}) {
    EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
  }
  const auto& drive = *engine_.Drives.FatDrive(0);
  // The list has one entry for each FAT copy plus "no" in front, here 2 + 1 = 3. The index of an
  // entry is therefore the drive's chain mode itself: 0 for "no", 1 and 2 for the copies.
  EXPECT_EQ(dialog_.FatCombo()->count(), static_cast<int>(drive.Geometry().FatCopies) + 1);
  EXPECT_THAT(ComboTexts(*dialog_.FatCombo()), ElementsAre("no", "1", "2"));
  EXPECT_EQ(dialog_.FatCombo()->currentIndex(), drive.ChainMode());

  dialog_.SetPage(DriveDialog::Page::Physical);
  EXPECT_EQ(dialog_.FatCombo()->count(), 0);
  EXPECT_FALSE(dialog_.FatCombo()->isEnabled());
  EXPECT_FALSE(dialog_.SkipBadClustersBox()->isEnabled());
  EXPECT_FALSE(dialog_.PreviewButton()->isEnabled());
  // The logical list still has its row from above, but that does not enable OK here while no disk
  // is selected. The same check after a disk has been selected, further down, gives the opposite
  // result.
  EXPECT_FALSE(dialog_.OkButton()->isEnabled()) << "no disk selected on this page";
  EXPECT_FALSE(dialog_.FindButton()->isEnabled());
  SelectRow(*dialog_.PhysicalList(), 0);
  EXPECT_TRUE(dialog_.FindButton()->isEnabled());

  // A disk selected here keeps OK as the logical page left it.
  dialog_.SetPage(DriveDialog::Page::Logical);
  EXPECT_TRUE(dialog_.OkButton()->isEnabled());
  dialog_.SetPage(DriveDialog::Page::Physical);
  EXPECT_TRUE(dialog_.OkButton()->isEnabled());
  EXPECT_EQ(dialog_.CurrentChoice()->Drive, &drive) << "OK hands back the logical drive";
}

TEST_F(DriveDialogTest, OkHandsBackTheDriveTheFatCopyAndTheBadClusterChoice) {
  auto& drive = *engine_.Drives.FatDrive(2);
  // Starts from a mode other than the one chosen below, so the final check for 2 can only pass if
  // the dialog changed it.
  drive.SetChainMode(1);
  // The function stands in for the user while Execute() runs the dialog: it gets the dialog that
  // would wait for input, works its controls and returns the result. The runner must exist before
  // Execute() is called.
  ui::ScopedModalRunner runner([this](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog_);
    dialog_.SetPage(DriveDialog::Page::Logical);
    SelectRow(*dialog_.LogicalList(), 2);
    dialog_.FatCombo()->setCurrentIndex(2);
    dialog_.SkipBadClustersBox()->setChecked(false);
    QTest::mouseClick(dialog_.OkButton(), Qt::LeftButton);
    return shown.result();
  });
  const auto choice = dialog_.Execute();
  ASSERT_TRUE(choice.has_value());
  // Compares addresses: the choice points at the engine's own drive, not at a copy, so it is only
  // good as long as the drive list keeps that drive.
  EXPECT_EQ(choice->Drive, &drive);
  EXPECT_EQ(choice->DriveIndex, 2u);
  EXPECT_EQ(choice->FATIndex, 2);
  EXPECT_FALSE(choice->SkipBadClusters);
  EXPECT_EQ(drive.ChainMode(), 2) << "the FAT list writes into the drive at once";
}

TEST_F(DriveDialogTest, CancelHandsBackNothingButKeepsAFatCopyChosenBefore) {
  auto& drive = *engine_.Drives.FatDrive(0);
  drive.SetChainMode(1);
  ui::ScopedModalRunner runner([this](QDialog& shown) {
    dialog_.SetPage(DriveDialog::Page::Logical);
    SelectRow(*dialog_.LogicalList(), 0);
    dialog_.FatCombo()->setCurrentIndex(0);
    // QDialog turns Escape into reject(), so result() is Rejected and Execute() returns no choice.
    // The mode went from 1 to 0 when the list changed, before the key, and is not put back.
    QTest::keyClick(&shown, Qt::Key_Escape);
    return shown.result();
  });
  EXPECT_FALSE(dialog_.Execute().has_value());
  EXPECT_EQ(drive.ChainMode(), 0);
}

TEST_F(DriveDialogTest, PreviewShowsTheBootRecordAndThePresentRootEntries) {
  using Value = ui::DrivePreviewDialog::Value;
  dialog_.SetPage(DriveDialog::Page::Logical);
  SelectRow(*dialog_.LogicalList(), 0);
  // The checks inside the function run only if a dialog opens; without this flag the test would
  // pass when the button does nothing.
  bool shown = false;
  ui::ScopedModalRunner runner([&](QDialog& preview) {
    shown = true;
    EXPECT_EQ(&preview, &dialog_.PreviewDialog());
    const auto& values = dialog_.PreviewDialog();
    EXPECT_EQ(values.ValueText(Value::PhysicalSector), "2048");
    EXPECT_EQ(values.ValueText(Value::TotalSectors), "16384");
    EXPECT_EQ(values.ValueText(Value::FatType), "FAT16");
    EXPECT_EQ(values.ValueText(Value::OemName), "mkfs.fat");
    // A FAT volume label fills 11 bytes, padded with spaces: the 7 letters of PRIMARY and 4
    // spaces. The preview shows the padding too.
    EXPECT_EQ(values.ValueText(Value::Label), "PRIMARY    ");
    const QTreeWidget& list = *values.RootList();
    EXPECT_EQ(list.topLevelItemCount(), 1) << "the deleted gone.bin is not listed";
    // EXPECT_EQ goes on after a failure and topLevelItem(0) is null for an empty list, so the row
    // is only read when it exists. ASSERT_EQ cannot be used in a function that returns int.
    if (list.topLevelItemCount() == 1) {
      EXPECT_EQ(list.topLevelItem(0)->text(0).toLower(), "primary.txt");
      EXPECT_EQ(list.topLevelItem(0)->text(1), "32");
    }
    return int{QDialog::Accepted};
  });
  QTest::mouseClick(dialog_.PreviewButton(), Qt::LeftButton);
  EXPECT_TRUE(shown);
  // Refilling drops the selected row, and without a row on the logical page OK is off again.
  EXPECT_FALSE(dialog_.OkButton()->isEnabled()) << "the lists are refilled when it closes";
}

TEST(DrivePreview, ADriveWithoutGeometryShowsNoneAndNoRows) {
  DialogEngine engine({});
  // Built straight on the engine's context and not opened on any disk, so it has no geometry to
  // show; Fill() has to cope with that.
  fat::TFATdrive drive(engine.Engine);
  ui::DrivePreviewDialog preview;
  preview.Fill(drive);
  EXPECT_EQ(preview.ValueText(ui::DrivePreviewDialog::Value::FatType), "none");
  EXPECT_EQ(preview.ValueText(ui::DrivePreviewDialog::Value::OemName), "");
  EXPECT_EQ(preview.RootList()->topLevelItemCount(), 0);
}

// Runs the base fixture's scan over the image without a partition table, so each test starts with
// one disk and an empty drive list.
class LostTableTest : public DriveDialogTest {
 protected:
  LostTableTest() : DriveDialogTest({kLostTable}) {}
};

TEST_F(LostTableTest, FindLogicalDrivesSearchesTheChosenSectorsAndListsTheDrivesFound) {
  ASSERT_EQ(engine_.Drives.Count(), 0u) << "the partition table is gone";
  SelectRow(*dialog_.PhysicalList(), 0);
  const disk::TDevice& device = engine_.Devices.Items(0);
  ui::ScopedModalRunner runner([&](QDialog& shown) {
    auto& range = dialog_.SectorDialog();
    EXPECT_EQ(&shown, &range);
    // Sectors count from 0, so the highest one that can be entered is the size less one.
    EXPECT_EQ(range.EndGroup()->title().toStdString(),
              "End sector (max. " + std::to_string(device.SizeInSectors - 1) + ")");
    EXPECT_EQ(range.StartEdit()->text(), "0");
    EXPECT_EQ(range.EndEdit()->text(), "100000");
    // The third drive starts at sector 122880, beyond the proposed end of 100000. With its 81920
    // sectors it ends at 122880 + 81920 - 1 = 204799, so this range just covers all three drives.
    range.EndEdit()->setText("204799");
    QTest::mouseClick(range.OkButton(), Qt::LeftButton);
    return shown.result();
  });
  QTest::mouseClick(dialog_.FindButton(), Qt::LeftButton);

  ASSERT_EQ(engine_.Drives.Count(), 3u);
  EXPECT_EQ(engine_.Drives.Items(2).BaseSector, 122880);
  EXPECT_EQ(dialog_.CurrentPage(), DriveDialog::Page::Logical);
  EXPECT_EQ(dialog_.LogicalList()->count(), 3);
  // After the search the progress window must be gone and the dialog must take input again; a
  // dialog left disabled could not be used any more.
  EXPECT_FALSE(engine_.Progress.Dialog().isVisible());
  EXPECT_TRUE(dialog_.isEnabled());
}

// Answers the file dialog of "Save partition table script..." with path, and every message box
// after it with OK; keeps the texts of the boxes.
class ScriptSaving {
 public:
  // The function keeps a pointer to this object, so the object must stay where it was made.
  // runner_ is declared last: it starts after path_ and Messages exist and ends before they do.
  explicit ScriptSaving(std::filesystem::path path)
      : path_(std::move(path)), runner_([this](QDialog& shown) {
          if (auto* files = qobject_cast<QFileDialog*>(&shown)) {
            EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
            files->selectFile(QString::fromStdString(path_.string()));
            return int{QDialog::Accepted};
          }
          if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
            Messages.push_back(box->text().toStdString());
          }
          return int{QDialog::Accepted};
        }) {}

  // One text for each message box in the order shown, so a test can also check that there was
  // exactly one. File dialogs leave no entry.
  std::vector<std::string> Messages;

 private:
  std::filesystem::path path_;
  ui::ScopedModalRunner runner_;
};

TEST_F(LostTableTest, TheScriptOfTheDrivesFoundIsSavedIntoTheChosenFileOnly) {
  SelectRow(*dialog_.PhysicalList(), 0);
  EXPECT_TRUE(dialog_.ScriptButton()->isEnabled());
  {
    // The inner block ends this runner once the search is done, before ScriptSaving brings its
    // own. It answers the sector range only.
    ui::ScopedModalRunner runner([this](QDialog&) {
      dialog_.SectorDialog().EndEdit()->setText("204799");
      return int{QDialog::Accepted};
    });
    dialog_.FindLogicalDrives();
  }
  ASSERT_EQ(engine_.Drives.Count(), 3u);
  dialog_.SetPage(DriveDialog::Page::Logical);
  SelectRow(*dialog_.LogicalList(), 1);
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "found-drives.sfdisk";
  // Removes what an earlier run may have left, so the text read below can only come from this
  // click.
  std::filesystem::remove(file);
  ScriptSaving saving(file);
  QTest::mouseClick(dialog_.ScriptButton(), Qt::LeftButton);
  const std::string script = FileText(file);
  EXPECT_THAT(script, ::testing::HasSubstr("label: dos\n"));
  // The first line stops before the type, so any type passes for the 16384-sector drive; the other
  // two must be written with type c.
  for (const char* line : {"start=2048, size=16384, type=", "start=28672, size=81920, type=c",
                           "start=122880, size=81920, type=c"}) {
    EXPECT_THAT(script, ::testing::HasSubstr(line));
  }
  ASSERT_EQ(saving.Messages.size(), 1u);
  EXPECT_THAT(saving.Messages[0], ::testing::HasSubstr("Nothing has been written to the disk"));
  std::filesystem::remove(file);
}

TEST_F(LostTableTest, TheScriptIsNeverWrittenIntoTheImageItself) {
  SelectRow(*dialog_.PhysicalList(), 0);
  {
    ui::ScopedModalRunner runner([this](QDialog&) {
      dialog_.SectorDialog().EndEdit()->setText("204799");
      return int{QDialog::Accepted};
    });
    dialog_.FindLogicalDrives();
  }
  // No SetPage() is needed: a search that finds drives has already brought the logical page to the
  // front.
  SelectRow(*dialog_.LogicalList(), 0);
  // The file chosen for the script is the very image the drives were found on. The one message
  // must say that it was refused.
  ScriptSaving saving(kLostTable);  // the guard of the fixture sees the image unchanged
  dialog_.SavePartitionScript();
  ASSERT_EQ(saving.Messages.size(), 1u);
  EXPECT_THAT(saving.Messages[0], ::testing::HasSubstr("nothing was written"));
}

TEST_F(LostTableTest, WithoutDrivesThereIsNoScript) {
  SelectRow(*dialog_.PhysicalList(), 0);
  // A path is ready in case the file dialog opens; the test then checks that no file appeared
  // there.
  ScriptSaving saving(std::filesystem::path(::testing::TempDir()) / "never.sfdisk");
  dialog_.SavePartitionScript();
  ASSERT_EQ(saving.Messages.size(), 1u);
  EXPECT_THAT(saving.Messages[0], ::testing::HasSubstr("no FAT drive"));
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(::testing::TempDir()) / "never.sfdisk"));
}

TEST_F(LostTableTest, ACancelledRangeLeavesTheDriveListAlone) {
  SelectRow(*dialog_.PhysicalList(), 0);
  ui::ScopedModalRunner runner([](QDialog&) { return int{QDialog::Rejected}; });
  dialog_.FindLogicalDrives();
  EXPECT_EQ(engine_.Drives.Count(), 0u);
  EXPECT_EQ(dialog_.CurrentPage(), DriveDialog::Page::Physical);
}

// Finds the lost drives, then answers the rescan question.
class RescanTest : public LostTableTest {
 protected:
  RescanTest() {
    SelectRow(*dialog_.PhysicalList(), 0);
    ui::ScopedModalRunner runner([this](QDialog&) {
      dialog_.SectorDialog().EndEdit()->setText("204799");
      return int{QDialog::Accepted};
    });
    dialog_.FindLogicalDrives();
    // Connected after the search, so only signals of the rescan are recorded. The function runs at
    // once inside the emit, so the count it stores tells whether the drives are still in the list
    // at that moment.
    QObject::connect(&dialog_, &DriveDialog::drivesAboutToBeFreed,
                     [this] { drivesWhenWarned_.push_back(engine_.Drives.Count()); });
  }

  // Presses Rescan and answers the question with button.
  void RescanAnswering(QMessageBox::StandardButton button) {
    ui::ScopedModalRunner runner([&](QDialog& shown) {
      auto* question = qobject_cast<QMessageBox*>(&shown);
      EXPECT_NE(question, nullptr);
      if (question != nullptr) {
        EXPECT_EQ(question->windowTitle(), "Rescan for drives");
        EXPECT_EQ(question->text(),
                  "This will also clear all 'lost drives' that have been found from the "
                  "list!\nAre you sure to proceed? ");
        EXPECT_EQ(question->icon(), QMessageBox::Information);
      }
      // The button is the answer the dialog gets from the message box, just as if it had been
      // pressed.
      return int{button};
    });
    QTest::mouseClick(dialog_.RescanButton(), Qt::LeftButton);
  }

  std::vector<std::size_t> drivesWhenWarned_;
};

TEST_F(RescanTest, YesWarnsTheWindowWhileTheDrivesStillLiveThenDropsTheLostDrives) {
  ASSERT_EQ(engine_.Drives.Count(), 3u);
  RescanAnswering(QMessageBox::Yes);
  // One warning, sent while all three drives were still listed. Whoever holds a pointer to a drive
  // has to let go of it in this signal, since the list is empty afterwards.
  EXPECT_THAT(drivesWhenWarned_, ElementsAre(3u));
  EXPECT_EQ(engine_.Drives.Count(), 0u);
  EXPECT_EQ(dialog_.LogicalList()->count(), 0);
  EXPECT_EQ(dialog_.PhysicalList()->count(), 1);
}

TEST_F(RescanTest, NoChangesNothing) {
  RescanAnswering(QMessageBox::No);
  EXPECT_TRUE(drivesWhenWarned_.empty());
  EXPECT_EQ(engine_.Drives.Count(), 3u);
  EXPECT_EQ(dialog_.LogicalList()->count(), 3);
}

TEST(DriveDialogScan, SaysWhichDisksItMayNotReadAndWhatToDo) {
  FakeSysfs sysfs;
  sysfs.AddDisk("sdc", 2880);
  // The device path leads to a readable file, so the refusal can come only from the opener below
  // and not from the file system.
  std::filesystem::create_symlink(kSampleFloppy, sysfs.DeviceDir() / "sdc");
  DialogEngine engine({kSampleFloppy}, [](const std::string& path, disk::OpenPurpose purpose,
                                          disk::SystemError& error) {
    if (path.ends_with("/sdc")) {
      error.Code = EACCES;
      // Both returns of the function must have the same type for it to be deduced, so the empty
      // pointer is written out; a plain nullptr would not compile.
      return std::unique_ptr<disk::SectorSource>();
    }
    return disk::OpenReadOnlySource(path, purpose, error);
  });
  auto context = engine.Context();
  context.ScanOptions.IncludeSystemDevices = true;
  // System devices are switched on for this test, but looked up in the made-up folders, so the
  // result does not depend on the disks of the machine.
  context.ScanOptions.Paths = sysfs.Paths();
  DriveDialog dialog(context);
  ASSERT_TRUE(dialog.ScanDevices());
  dialog.Refill();
  EXPECT_FALSE(dialog.PermissionNotice()->isHidden());
  // The system's own words, and a remedy that fits who runs the program: never "run as root"
  // to root.
  const std::string start =
      "Could not read " + (sysfs.DeviceDir() / "sdc").string() + ": Permission denied. ";
  EXPECT_EQ(
      dialog.PermissionNotice()->text().toStdString(),
      start + (::geteuid() == 0 ? "Open an image of the disk instead."
                                : "Run the program with the rights to read disks (for example as a "
                                  "member of the group \"disk\"), or open an image of the disk."));
  EXPECT_EQ(dialog.LogicalList()->count(), 1) << "the image is listed all the same";
}

// A long drive name shows whole in the dialog at its first size: the lists grow with the names.
TEST(DriveDialogScan, ShowsALongDriveNameWhole) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "drive-dialog-long-name";
  std::filesystem::create_directories(folder);
  const auto image = folder / "holiday-photos-of-the-camera-card-2024.img";
  // Without the overwrite option a copy left by an interrupted run would make copy_file throw.
  std::filesystem::copy_file(kSampleFloppy, image,
                             std::filesystem::copy_options::overwrite_existing);
  {
    // The block ends the dialog, the engine and the guard, in that order, before the folder with
    // the image is removed.
    ImageGuard guard({image});
    DialogEngine engine({image});
    DriveDialog dialog(engine.Context());
    ASSERT_TRUE(dialog.ScanDevices());
    dialog.Refill();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (QListWidget* list : {dialog.LogicalList(), dialog.PhysicalList()}) {
      // Each list is a page of the tab widget, so it is brought to the front before it is
      // measured; a page at the back need not have its final size.
      dialog.Pages()->setCurrentWidget(list);
      ASSERT_GT(list->count(), 0);
      const QString text = list->item(0)->text();
      EXPECT_THAT(text.toStdString(), ::testing::HasSubstr(image.filename().string()));
      // The size hint is the width the rows ask for. A viewport at least that wide shows them
      // without cutting or scrolling.
      EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << text.toStdString();
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(DriveDialogScan, TellsOfAnImageThatCannotBeRead) {
  DialogEngine engine({kSamples / "missing.img"});
  DriveDialog dialog(engine.Context());
  std::vector<std::string> warnings;
  // In place before ScanDevices(), which shows the warning while it runs. The scan still returns
  // true: an unreadable image is reported but does not end it.
  ui::ScopedModalRunner runner([&](QDialog& shown) {
    if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
      warnings.push_back(box->text().toStdString());
    }
    return int{QMessageBox::Ok};
  });
  EXPECT_TRUE(dialog.ScanDevices());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], StartsWith("cannot read '" + (kSamples / "missing.img").string()));
}

}  // namespace
}  // namespace vestrand::test

namespace vestrand::test {
namespace {

// "Save disk image..." on the page "Physical drive": the image file chosen in the file dialog
// gets the disk's bytes, the map goes beside it, and a message says what was copied.
TEST_F(DriveDialogTest, SaveDiskImageCopiesThePhysicalDriveIntoTheChosenFile) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "drive-dialog-save-image";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path output = folder / "copy.img";

  dialog_.SetPage(DriveDialog::Page::Logical);
  SelectRow(*dialog_.LogicalList(), 0);
  EXPECT_FALSE(dialog_.SaveImageButton()->isEnabled()) << "a logical drive is no disk to copy";
  dialog_.SetPage(DriveDialog::Page::Physical);
  EXPECT_FALSE(dialog_.SaveImageButton()->isEnabled()) << "no disk selected";
  SelectRow(*dialog_.PhysicalList(), 0);
  ASSERT_TRUE(dialog_.SaveImageButton()->isEnabled());

  std::vector<std::string> messages;
  // Plays the user for two saves: names the file in the chooser and confirms any message box. Any
  // other kind of dialog fails the test.
  const auto answer = [&](QDialog& shown) {
    if (auto* chooser = qobject_cast<QFileDialog*>(&shown)) {
      EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
      chooser->selectFile(QString::fromStdString(output.string()));
      return int{QDialog::Accepted};
    }
    auto* box = qobject_cast<QMessageBox*>(&shown);
    EXPECT_NE(box, nullptr);
    if (box != nullptr) messages.push_back(box->text().toStdString());
    return int{QMessageBox::Ok};
  };
  {
    ui::ScopedModalRunner runner(answer);
    QTest::mouseClick(dialog_.SaveImageButton(), Qt::LeftButton);
  }
  EXPECT_TRUE(FileBytes(output) == FileBytes(kMixed));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], StartsWith("Copied "));
  EXPECT_THAT(messages[0], EndsWith("copy.img.map'"));
  EXPECT_FALSE(engine_.Progress.Dialog().isVisible());
  EXPECT_TRUE(dialog_.isEnabled());

  // The same file again: its map says everything is copied, so nothing is asked or read again.
  messages.clear();
  {
    ui::ScopedModalRunner runner(answer);
    dialog_.SaveDiskImage();
  }
  // A question before copying would have added a second text, so one message shows that the
  // finished copy was accepted as it is.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], StartsWith("Copied "));

  // An image without a map is only replaced after a Yes.
  std::filesystem::remove(folder / "copy.img.map");
  int questions = 0;
  {
    ui::ScopedModalRunner runner([&](QDialog& shown) {
      if (auto* chooser = qobject_cast<QFileDialog*>(&shown)) {
        chooser->selectFile(QString::fromStdString(output.string()));
        return int{QDialog::Accepted};
      }
      // Counts each dialog that is not the file chooser and answers No. A message after the
      // refusal would be counted too, so 1 also means that the save ended quietly.
      ++questions;
      return int{QMessageBox::No};
    });
    dialog_.SaveDiskImage();
  }
  EXPECT_EQ(questions, 1);
  // A copy writes its map beside the image, so the missing map shows that none was started after
  // the No.
  EXPECT_FALSE(std::filesystem::exists(folder / "copy.img.map")) << "nothing copied";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vestrand::test
