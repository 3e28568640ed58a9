// The item properties dialog: what it shows, what OK and Cancel give back, and how a corrected
// lost file steers what saving writes.
#include "ui/properties/item_properties_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fat/fat_items.h"
#include "fat/saving.h"
#include "recovery/lost_data.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/progress_window.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ui::TItemPropertiesDialog;

// What a user types into the three edits (nullptr: leaves it) and how the dialog is closed.
struct Typing {
  // These are bare pointers, not copies, so a text built at run time has to outlive the
  // PropertiesUser it is given to. An empty string is not the same as nullptr: it clears the edit.
  const char* Name = nullptr;
  const char* Cluster = nullptr;
  const char* Size = nullptr;
  bool PressOk = true;
};

// Answers the dialog the way the user would: types, then presses OK or Esc. Records what the
// edits showed when the dialog came up.
class PropertiesUser {
 public:
  // The handler keeps a pointer to this object and its own copy of typing. The object must
  // therefore stay where it was built for as long as the runner lives, and it must be built before
  // the dialog is executed.
  explicit PropertiesUser(Typing typing)
      : runner_([this, typing](QDialog& shown) { return Answer(shown, typing); }) {}

  QString ShownName, ShownCluster, ShownSize;
  int Shown = 0;

 private:
  int Answer(QDialog& shown, const Typing& typing) {
    auto& dialog = dynamic_cast<TItemPropertiesDialog&>(shown);
    ++Shown;
    // The texts are recorded before anything is typed, so they are what the dialog loaded from the
    // item and not what the user made of it.
    ShownName = dialog.EditName()->text();
    ShownCluster = dialog.EditCluster()->text();
    ShownSize = dialog.EditSize()->text();
    const auto type = [](QLineEdit* edit, const char* text) {
      // setText replaces the whole content, so the typed text does not mix with what the dialog
      // had filled in.
      if (text != nullptr) edit->setText(QString::fromUtf8(text));
    };
    type(dialog.EditName(), typing.Name);
    type(dialog.EditCluster(), typing.Cluster);
    type(dialog.EditSize(), typing.Size);
    dialog.show();
    if (typing.PressOk) {
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    } else {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    return dialog.result();
  }

  // Declared last, so it is built after the fields its handler writes to and destroyed before
  // them.
  ui::ScopedModalRunner runner_;
};

TEST(ItemPropertiesDialog, OkReadsTheEditsBackAsNumbersAndCancelKeepsTheFields) {
  struct Case {
    const char* Way;
    Typing Typed;
    bool Result;
    QString Name;
    std::uint32_t Cluster;
    std::uint32_t Size;
  };
  // The numbers are read as far as they go: "0x1F" is 31, "$100" is 256, "12abc" is 12, and "abc"
  // has no digits and gives 0. "-1" wraps round in 32 bits to 0xFFFFFFFF. The cancelled case types
  // valid values, so only the way of closing can explain that the fields stay as they were.
  const Case cases[] = {
      {"unchanged", {}, true, "REPORT.DOC", 1234, 70000},
      {"hexadecimal cluster", {"report.doc", "0x1F", "$100"}, true, "report.doc", 31, 256},
      {"partial numbers", {nullptr, "12abc", "abc"}, true, "REPORT.DOC", 12, 0},
      {"negative size", {nullptr, nullptr, "-1"}, true, "REPORT.DOC", 1234, 0xFFFFFFFFU},
      {"cancelled", {"X", "5", "6", false}, false, "REPORT.DOC", 1234, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    TItemPropertiesDialog dialog;
    dialog.ItemName = "REPORT.DOC";
    dialog.ItemCluster = 1234;
    dialog.ItemSize = 70000;
    PropertiesUser user(c.Typed);
    EXPECT_EQ(dialog.Execute(), c.Result);
    // What was shown is the same in each case, since it is recorded before the typing and the
    // dialog is filled afresh for each pass.
    EXPECT_EQ(user.ShownName, "REPORT.DOC");
    EXPECT_EQ(user.ShownCluster, "1234");
    EXPECT_EQ(user.ShownSize, "70000");
    EXPECT_EQ(dialog.ItemName, c.Name);
    EXPECT_EQ(dialog.ItemCluster, c.Cluster);
    EXPECT_EQ(dialog.ItemSize, c.Size);
    EXPECT_EQ(dialog.windowTitle(), "Item properties");
  }
}

// The engine over the standard FAT16 test image.
class ItemPropertiesOnDrive : public ::testing::Test {
 protected:
  void SetUp() override { engine_.OpenImageFile(image_); }

  const fs::path image_ = kTestImages / "fat16.img";
  // Members are destroyed in reverse order, so the engine goes first and the guard after it. The
  // path has to stand before the guard, which is built from it.
  ImageGuard guard_{{image_}};
  TestEngine engine_;
};

TEST_F(ItemPropertiesOnDrive, AFolderShowsSizeZeroAndTakesBackNameAndClusterOnly) {
  fat::TFATDirectory& root = *engine_.Drive().Root();
  // Items has to be filled by this call before the loop below may dereference it.
  root.ReadItems(false, false);
  fat::TFATDirectory* folder = nullptr;
  for (const auto& item : *root.Items) {
    // The cast gives nullptr for an item that is not a folder, so the loop stops at the first
    // folder. If there is none, folder ends as nullptr and the assertion below stops the test.
    folder = dynamic_cast<fat::TFATDirectory*>(item.get());
    if (folder != nullptr) break;
  }
  ASSERT_NE(folder, nullptr);
  const std::uint32_t cluster = folder->FirstCluster;
  const std::string name = folder->DisplayName();

  {
    // The braces end this user, and its runner with it, before the next one is set up. It types
    // the same values as the second user, so the only difference is Escape instead of OK.
    PropertiesUser user({"Renamed", "0x1F", "999", false});
    EXPECT_FALSE(TItemPropertiesDialog::Edit(nullptr, *folder));
    EXPECT_EQ(user.ShownSize, "0");
    EXPECT_EQ(user.ShownCluster, QString::number(cluster));
    EXPECT_EQ(folder->DisplayName(), name) << "Cancel changes nothing";
    EXPECT_EQ(folder->FirstCluster, cluster);
  }
  PropertiesUser user({"Renamed", "0x1F", "999"});
  EXPECT_TRUE(TItemPropertiesDialog::Edit(nullptr, *folder));
  // The second dialog still shows the original name, which confirms once more that the cancelled
  // one left the folder alone.
  EXPECT_EQ(user.ShownName, QString::fromStdString(name));
  EXPECT_EQ(folder->Name, "Renamed");
  EXPECT_EQ(folder->FirstCluster, 31U);
}

// The file's first letter is lost by deletion and is shown as the deletion text from the settings:
// "GONE.TXT" appears as "#ONE.TXT". The dialog hands that shown text back on OK, so the test
// checks that an untouched name is not taken for a new one.
TEST(ItemProperties, ADeletedNameLeftAsShownKeepsItsDeletionMark) {
  FatImage image(FatLayout{});
  (void)image.AppendRecords(
      image.RootFolder(), Deleted({ShortRecord({ShortName("GONE", "TXT"), kAttrArchive, 5, 10})}));
  TestEngine engine;
  engine.Engine().ChangeSettings(
      [](disk::EngineSettings& settings) { settings.DeletedCharAnsi = "#"; });
  (void)engine.OpenImage(image.Image());
  fat::TFATFile* file = FileAt(*engine.Drive().Deleted(), "#ONE.TXT");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->DeletionMark);

  // Only the size is typed, so the name edit returns "#ONE.TXT" exactly as shown. Were it stored
  // as a real name, the mark would be lost and the "#" would stay in it after the setting changes
  // to "_" below.
  PropertiesUser keeping({nullptr, nullptr, "1"});
  EXPECT_TRUE(TItemPropertiesDialog::Edit(nullptr, *file));
  EXPECT_EQ(keeping.ShownName, "#ONE.TXT");
  EXPECT_TRUE(file->DeletionMark);
  EXPECT_EQ(file->Size, 1U);
  engine.Engine().ChangeSettings(
      [](disk::EngineSettings& settings) { settings.DeletedCharAnsi = "_"; });
  EXPECT_EQ(file->DisplayName(), "_ONE.TXT") << "the deletion text still follows the settings";

  // The user called keeping is still in scope, so the newer runner has to be the one that answers.
  // If the older one did, no name would be typed and the mark would remain. A name that differs
  // from the shown one counts as a real name and clears the mark.
  PropertiesUser renaming({"GONE.TXT"});
  EXPECT_TRUE(TItemPropertiesDialog::Edit(nullptr, *file));
  EXPECT_FALSE(file->DeletionMark);
  EXPECT_EQ(file->DisplayName(), "GONE.TXT");
}

// After a quick format, the lost data scan gets folders back with their files; the user corrects
// a lost file's properties and saves it.
class CorrectedLostFile : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.OpenImageFile(image_);
    fat::TFATdrive& drive = engine_.Drive();
    // Data clusters of a FAT volume are numbered from 2, so the last one is ClusterCount + 1: 100
    // clusters would run from 2 to 101. The scan therefore covers the whole data area.
    recovery::FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_.Status());
    // The folder carries the name of the running test, so tests of this fixture do not write into
    // each other's files.
    target_ = fs::path(::testing::TempDir()) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted earlier run may have left, since a stale file could otherwise be
    // compared in place of a newly saved one.
    fs::remove_all(target_);
    fs::create_directories(target_);
  }
  void TearDown() override { fs::remove_all(target_); }

  // The first file found below Lost with the given display name (folders are read for good, so
  // the item stays valid).
  fat::TFATFile* LostFile(const std::string& name) { return Find(*engine_.Drive().Lost(), name); }

  // Every path below folder, for failure messages.
  static std::string Listing(fat::TFATDirectory& folder, const std::string& prefix = "") {
    if (!folder.Items) folder.ReadItems(false, false);
    std::string listing;
    for (const auto& item : *folder.Items) {
      listing += prefix + item->DisplayName() + "\n";
      if (auto* sub = dynamic_cast<fat::TFATDirectory*>(item.get())) {
        listing += Listing(*sub, prefix + item->DisplayName() + "/");
      }
    }
    return listing;
  }

  // Searches depth first in the order of the items: a folder is searched to its end before the
  // items after it, and the first match wins. The result is nullptr when no file has the name. A
  // folder that happens to have the name is searched but not returned.
  static fat::TFATFile* Find(fat::TFATDirectory& folder, const std::string& name) {
    // A folder is read only if it has not been read yet, so items found by an earlier search are
    // not replaced by a later one.
    if (!folder.Items) folder.ReadItems(false, false);
    for (const auto& item : *folder.Items) {
      if (auto* file = dynamic_cast<fat::TFATFile*>(item.get())) {
        if (file->DisplayName() == name) return file;
      } else if (auto* sub = dynamic_cast<fat::TFATDirectory*>(item.get())) {
        if (fat::TFATFile* found = Find(*sub, name)) return found;
      }
    }
    return nullptr;
  }

  // Saves the file as the Save to command does, following clusters one after another (the
  // allocation table is fresh after a quick format).
  void Save(fat::TFATFile& file) {
    fat::SaveOperation save(engine_.Drive(), {target_, fat::kConsecutiveClusters, false, false},
                            progress_.Status(), test::TargetWithRoom());
    // The report only tells that one file was written and none failed. The callers compare the
    // bytes themselves.
    const fat::SaveReport report = save.SaveSelected({&file});
    EXPECT_EQ(report.FilesSaved, 1U);
    EXPECT_EQ(report.FilesFailed, 0U);
  }

  // The expected contents lie in a folder named after the image: "Fotos/bild-002.jpg" is read from
  // "quick-fat16.img.files/Fotos/bild-002.jpg". The path is the one from before the format, not
  // the one below Lost.
  [[nodiscard]] std::vector<std::byte> Original(const std::string& path) const {
    return FileBytes(image_.string() + ".files/" + path);
  }

  const fs::path image_ = kTestImages / "quick-fat16.img";
  ImageGuard guard_{{image_}};
  TestEngine engine_;
  ui::ProgressWindow progress_;
  fs::path target_;
};

TEST_F(CorrectedLostFile, SavingFollowsTheCorrectedSizeClusterAndName) {
  fat::TFATFile* picture = LostFile("bild-002.jpg");
  fat::TFATFile* notes = LostFile("liste.txt");
  ASSERT_NE(picture, nullptr) << Listing(*engine_.Drive().Lost());
  ASSERT_NE(notes, nullptr) << Listing(*engine_.Drive().Lost());
  const std::vector<std::byte> pictureBytes = Original("Fotos/bild-002.jpg");
  const std::vector<std::byte> notesBytes = Original("Dokumente/Notizen/liste.txt");
  // The scan must have found the full size, otherwise the shorter save below would not show that
  // the typed size made the difference.
  ASSERT_EQ(picture->Size, pictureBytes.size());

  // A shorter size: the first bytes only.
  {
    // 1000 is no multiple of 512, so saving has to stop inside a sector and not merely at the end
    // of one.
    PropertiesUser user({nullptr, nullptr, "1000"});
    ASSERT_TRUE(TItemPropertiesDialog::Edit(nullptr, *picture));
  }
  Save(*picture);
  EXPECT_EQ(FileBytes(target_ / "bild-002.jpg"),
            std::vector<std::byte>(pictureBytes.begin(), pictureBytes.begin() + 1000));

  // Another file's first cluster and size, under a new name: that file's bytes.
  {
    // The cluster goes in as hexadecimal and the size with a word behind it, for example "0x12c"
    // for cluster 300 and "70 bytes" for 70, so both ways of reading numbers reach the save. The
    // two strings are named because Typing keeps only pointers to them.
    const std::string cluster = "0x" + QString::number(notes->FirstCluster, 16).toStdString();
    const std::string size = std::to_string(notes->Size) + " bytes";
    PropertiesUser user({"corrected.txt", cluster.c_str(), size.c_str()});
    ASSERT_TRUE(TItemPropertiesDialog::Edit(nullptr, *picture));
  }
  Save(*picture);
  // The item was found as the picture, yet the bytes are those of the notes: saving follows the
  // item's present cluster and size, not what the scan once found.
  EXPECT_EQ(FileBytes(target_ / "corrected.txt"), notesBytes);

  // Cancel leaves the corrected values.
  {
    PropertiesUser user({"other.txt", "2", "5", false});
    EXPECT_FALSE(TItemPropertiesDialog::Edit(nullptr, *picture));
  }
  EXPECT_EQ(picture->DisplayName(), "corrected.txt");
  EXPECT_EQ(picture->FirstCluster, notes->FirstCluster);
  EXPECT_EQ(picture->Size, notes->Size);
}

}  // namespace
}  // namespace vestrand::test
