// The find dialog: the mask the user types, Start and the three ways to cancel, the hits of a
// search over the sample images, and the main window kept disabled while the search runs.
#include "ui/find/find_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "fat/find_files.h"
#include "support/engine_fixture.h"
#include "support/fake_clock.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Works the find dialog as a user would and compares its hits with the lists kept beside the
// sample images. Execute and FindFiles block until Start or Cancel, so a test queues its input
// first, with WhenWaiting or TypeAndStart, and makes the blocking call afterwards; the input then
// runs inside the dialog's own event loop. FindFiles goes on to search the drive and puts the hits
// into both the dialog's list and the drive's Searched folder. During the search the HitAdded
// signal gives tests a point at which to look or to cancel.
class FindDialogTest : public ::testing::Test {
 protected:
  // Runs action as soon as the dialog waits for Start or Cancel.
  static void WhenWaiting(std::function<void()> action) {
    // A timer of 0 fires when an event loop next runs, which is the one the dialog waits in.
    // Called after Execute, it would come too late and the wait would never end.
    QTimer::singleShot(0, std::move(action));
  }
  // The mask is captured by value, since the click happens after this method has returned.
  void TypeAndStart(const QString& mask) {
    WhenWaiting([this, mask] {
      dialog_.EditName()->setText(mask);
      QTest::mouseClick(dialog_.ButtonStart(), Qt::LeftButton);
    });
  }
  fat::TFATdrive& OpenFloppy() {
    engine_.OpenImageFile(kSampleFloppy);
    return engine_.Drive();
  }
  // Keeps the order of Items, so the result can be compared with ListedHits position by position.
  static std::vector<std::string> Names(const disk::TCustomDirectory& folder) {
    std::vector<std::string> names;
    for (const auto& item : *folder.Items)
      names.push_back(item->DisplayName());
    return names;
  }
  std::vector<std::string> ListedHits() const {
    std::vector<std::string> names;
    for (int row = 0; row < dialog_.ListBoxFound()->count(); ++row) {
      names.push_back(dialog_.ListBoxFound()->item(row)->text().toStdString());
    }
    return names;
  }

  // Declared first and so destroyed last, after the engine and the dialog that work on these
  // images are gone.
  ImageGuard guard_{{kSampleFloppy, kTestImages / "fat16.img"}};
  TestEngine engine_;
  ui::TFindDialog dialog_;
};

TEST_F(FindDialogTest, StartMakesThePatternFromTheTypedMask) {
  struct Case {
    const char* Typed;
    const char* Pattern;
  };
  // An empty mask finds everything, a mask without a dot is looked for anywhere in the name, and
  // one with a dot is taken as typed.
  const Case cases[] = {
      {"", "*"}, {"note", "*note*"}, {"note.txt", "note.txt"}, {"日記", "*日記*"}};
  for (const Case& c : cases) {
    TypeAndStart(QString::fromUtf8(c.Typed));
    EXPECT_TRUE(dialog_.Execute()) << c.Typed;
    EXPECT_TRUE(dialog_.Started());
    EXPECT_FALSE(dialog_.Cancelled());
    EXPECT_EQ(dialog_.Pattern(), c.Pattern);
    EXPECT_TRUE(dialog_.isVisible()) << "stays up to show the search";
    EXPECT_FALSE(dialog_.isModal());
    EXPECT_FALSE(dialog_.EditName()->isEnabled());
    EXPECT_FALSE(dialog_.ButtonStart()->isEnabled());
    // Execute leaves the window up after Start, and no search follows here to hide it, so the test
    // ends the showing before the next round.
    dialog_.hide();
  }
}

TEST_F(FindDialogTest, EachRunStartsAfreshButKeepsTheMask) {
  fat::TFATdrive& drive = OpenFloppy();
  TypeAndStart("*.TXT");
  ASSERT_TRUE(dialog_.FindFiles(drive));
  ASSERT_GT(dialog_.ListBoxFound()->count(), 0);

  QString maskShown;
  bool fieldsReset = false;
  // The first run left its hits and disabled fields behind. They are read here, while the second
  // run waits, because only then can the reset be seen; the locals outlive the action, which runs
  // inside Execute.
  WhenWaiting([&] {
    maskShown = dialog_.EditName()->text();
    fieldsReset = dialog_.EditName()->isEnabled() && dialog_.ButtonStart()->isEnabled() &&
                  dialog_.ListBoxFound()->count() == 0 && dialog_.LabelHits()->text().isEmpty() &&
                  dialog_.LabelScanning()->text().isEmpty();
    QTest::mouseClick(dialog_.ButtonCancel(), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog_.Execute());
  EXPECT_EQ(maskShown, "*.TXT");
  EXPECT_TRUE(fieldsReset);
}

TEST_F(FindDialogTest, CancelBeforeStartLeavesSearchedAsItWas) {
  struct Way {
    const char* Name;
    std::function<void(ui::TFindDialog&)> Cancel;
  };
  const Way ways[] = {
      {"Cancel button",
       [](ui::TFindDialog& dialog) { QTest::mouseClick(dialog.ButtonCancel(), Qt::LeftButton); }},
      {"Esc", [](ui::TFindDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"close box", [](ui::TFindDialog& dialog) { dialog.close(); }},
  };
  fat::TFATdrive& drive = OpenFloppy();
  TypeAndStart("README");
  ASSERT_TRUE(dialog_.FindFiles(drive));
  // The names are copied because a new search would refill the same folder.
  const std::vector<std::string> before = Names(*drive.Searched());
  ASSERT_EQ(before, std::vector<std::string>{"README.TXT"});

  for (const Way& way : ways) {
    WhenWaiting([&] {
      // This mask would match every file, so a search that ran in spite of the cancel would change
      // Searched.
      dialog_.EditName()->setText("*");
      way.Cancel(dialog_);
    });
    EXPECT_FALSE(dialog_.FindFiles(drive)) << way.Name;
    EXPECT_TRUE(dialog_.Cancelled()) << way.Name;
    EXPECT_FALSE(dialog_.isVisible()) << way.Name;
    EXPECT_EQ(Names(*drive.Searched()), before) << way.Name;
  }
}

TEST_F(FindDialogTest, ASecondRunWhileTheDialogWaitsAnswersFalseAtOnce) {
  // Starts as true, so that false can only have come from the inner call.
  bool nested = true;
  WhenWaiting([&] {
    // Runs inside the outer Execute. If it waited as well, the Cancel click below would not be
    // reached and both calls would hang.
    nested = dialog_.Execute();
    QTest::mouseClick(dialog_.ButtonCancel(), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog_.Execute());
  EXPECT_FALSE(nested);
}

// Every file of an image whose name matches, by the lists the image was made from, as a pattern of
// the name the drive shows: deleted ones (found under Deleted) with any first character, since a
// deleted short name shows the deletion text there; short names show in upper case, which the
// case-insensitive match allows for.
struct ExpectedHit {
  std::string Shown;
  bool Deleted;
};
std::vector<ExpectedHit> FilesMatching(const fs::path& image, std::string_view pattern) {
  std::set<std::string> deleted;
  // Holds one path per line, relative to the .files folder. Without such a list the set stays
  // empty and no file counts as deleted.
  std::ifstream list(image.string() + ".deleted");
  for (std::string line; std::getline(list, line);)
    deleted.insert(line);
  const fs::path files = image.string() + ".files";
  std::vector<ExpectedHit> hits;
  for (const auto& entry : fs::recursive_directory_iterator(files)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !fat::MatchesFindPattern(name, pattern)) continue;
    // Compared by relative path, not by name, so a deleted file and a living one of the same name
    // in different folders are kept apart.
    if (deleted.contains(fs::relative(entry.path(), files).string())) {
      // A name with a non-ASCII first character always has a long name, which keeps it.
      const bool ascii = static_cast<unsigned char>(name.front()) < 0x80;
      // For example, a deleted NOTE.TXT is expected as ?OTE.TXT. Cutting off one byte is right
      // only for an ASCII first character, since in UTF-8 any other takes several.
      hits.push_back({ascii ? "?" + name.substr(1) : name, true});
    } else {
      hits.push_back({name, false});
    }
  }
  return hits;
}

// Each expected hit is one item of Searched.
void ExpectHits(const disk::TCustomDirectory& searched, const std::vector<ExpectedHit>& expected) {
  const auto& items = *searched.Items;
  // Equal sizes, together with the used flags, make this a one-to-one match: nothing missing and
  // nothing extra. A failure here leaves only this function, not the calling test.
  ASSERT_EQ(items.size(), expected.size());
  std::vector<bool> used(items.size(), false);
  for (const ExpectedHit& want : expected) {
    bool found = false;
    for (std::size_t i = 0; i < items.size() && !found; ++i) {
      if (used[i] || items[i]->IsDeleted() != want.Deleted) continue;
      // Sets both flags at once. A matched item is taken, so two deleted files both expected as
      // ?OTE.TXT need two separate items.
      found = used[i] = fat::MatchesFindPattern(items[i]->DisplayName(), want.Shown);
    }
    EXPECT_TRUE(found) << want.Shown;
  }
}

TEST_F(FindDialogTest, ShowsTheHitsOfTheSampleImagesAndPutsThemIntoSearched) {
  struct Case {
    fs::path Image;
    const char* Typed;
  };
  const Case cases[] = {
      {kSampleFloppy, "*.txt"},
      {kSampleFloppy, "文件"},  // no dot: every name containing it
      {kTestImages / "fat16.img", "*.BIN"},
      {kTestImages / "fat16.img", "Ärger"},  // only a-z change case: typed as it is stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image.filename().string() + " " + c.Typed);
    engine_.OpenImageFile(c.Image);
    // The images of earlier rounds stay open and the newest drive is the last, so the last index
    // is used.
    fat::TFATdrive& drive = engine_.Drive(engine_.Drives().Count() - 1);
    const std::vector<ExpectedHit> expected =
        FilesMatching(c.Image, fat::NormaliseFindMask(c.Typed));
    // With no expected hits, a search that found nothing would pass.
    ASSERT_FALSE(expected.empty());

    TypeAndStart(QString::fromUtf8(c.Typed));
    ASSERT_TRUE(dialog_.FindFiles(drive));

    EXPECT_FALSE(dialog_.isVisible());
    ExpectHits(*drive.Searched(), expected);
    // The list and the folder must agree in order as well, since a row number is used to find the
    // item.
    EXPECT_THAT(Names(*drive.Searched()), ElementsAreArray(ListedHits()));
    EXPECT_EQ(dialog_.LabelHits()->text(), QString::number(expected.size()));
    ASSERT_EQ(dialog_.HitItems().size(), expected.size());
    // Compares addresses: HitItems must point at the very items in Searched, not at others with
    // the same name.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(dialog_.HitItems()[i], (*drive.Searched()->Items)[i].get());
    }
  }
}

TEST_F(FindDialogTest, TheMainWindowIsDisabledWhileTheSearchRunsAndTheDialogIsNot) {
  struct Case {
    const char* Name;
    bool EnabledBefore;
  };
  // The second case shows that the search restores the state it found and does not simply enable
  // the window.
  const Case cases[] = {{"enabled before", true}, {"disabled before", false}};
  fat::TFATdrive& drive = OpenFloppy();
  for (const Case& c : cases) {
    QMainWindow window;
    window.show();
    window.setEnabled(c.EnabledBefore);
    dialog_.SetOwnerWindow(&window);
    dialog_.SetWindowToDisable(&window);
    std::vector<bool> windowEnabled;
    std::vector<bool> cancelUsable;
    // The states are recorded during the search, as each hit arrives, because afterwards the
    // window has already been restored. The function refers to locals of this round, so it is
    // disconnected before they end.
    const auto connection = QObject::connect(&dialog_, &ui::TFindDialog::HitAdded, [&] {
      windowEnabled.push_back(window.isEnabled());
      cancelUsable.push_back(dialog_.isEnabled() && dialog_.ButtonCancel()->isEnabled());
      EXPECT_TRUE(dialog_.Searching());
    });
    bool enabledWhileWaiting = false;
    WhenWaiting([&] {
      enabledWhileWaiting = window.isEnabled();
      dialog_.EditName()->setText("");
      QTest::mouseClick(dialog_.ButtonStart(), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog_.FindFiles(drive)) << c.Name;
    QObject::disconnect(connection);

    EXPECT_EQ(enabledWhileWaiting, c.EnabledBefore) << c.Name << ": not modal";
    // Each accepts an empty list, so at least one hit must have been recorded for the next checks
    // to mean anything.
    ASSERT_FALSE(windowEnabled.empty());
    EXPECT_THAT(windowEnabled, ::testing::Each(false)) << c.Name;
    EXPECT_THAT(cancelUsable, ::testing::Each(true)) << c.Name;
    EXPECT_EQ(window.isEnabled(), c.EnabledBefore) << c.Name;
    EXPECT_FALSE(dialog_.Searching());
    // The window ends with this round while the dialog lives on, so the pointer is cleared first.
    dialog_.SetWindowToDisable(nullptr);
  }
}

TEST_F(FindDialogTest, CancelDuringTheSearchKeepsTheHitsFoundSoFar) {
  fat::TFATdrive& drive = OpenFloppy();
  QMainWindow window;
  dialog_.SetWindowToDisable(&window);
  // The first hit is under Deleted; Cancel there ends Deleted's walk at its next item, and Lost
  // (empty) and Root each at their first item.
  const auto connection =
      QObject::connect(&dialog_, &ui::TFindDialog::HitAdded, [&](const QString&, int n) {
        // The click runs inside the signal, in the middle of the search, so the cancel falls at a
        // known hit and not at a moment that depends on speed.
        if (n == 1) QTest::mouseClick(dialog_.ButtonCancel(), Qt::LeftButton);
      });
  TypeAndStart("");
  // Still true: the search had started, and a cancel from then on shortens it, while a cancel
  // before Start answers false.
  ASSERT_TRUE(dialog_.FindFiles(drive));
  QObject::disconnect(connection);

  EXPECT_TRUE(dialog_.Cancelled());
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_TRUE(window.isEnabled());
  const std::vector<std::string> hits = ListedHits();
  ASSERT_GE(hits.size(), 1U);
  // The first hit, one more item of Deleted and the first of Root make at most three.
  EXPECT_LE(hits.size(), 3U);
  EXPECT_THAT(Names(*drive.Searched()), ElementsAreArray(hits));

  // A full search finds more, so the cancel did stop it.
  TypeAndStart("");
  ASSERT_TRUE(dialog_.FindFiles(drive));
  EXPECT_GT(ListedHits().size(), hits.size() + 2);
}

TEST_F(FindDialogTest, TheListShowsTheLastFiveHitsAndTheCount) {
  // The list needs a layout and a scroll position before indexAt can tell which row is on top.
  dialog_.show();
  for (int i = 1; i <= 7; ++i)
    dialog_.AddHit(QStringLiteral("HIT%1.TXT").arg(i));
  EXPECT_EQ(dialog_.LabelHits()->text(), "7");
  QListWidget& list = *dialog_.ListBoxFound();
  ASSERT_EQ(list.count(), 7);
  // The point lies in the top visible row. Seven hits with five in view leave two scrolled off, so
  // row 2, the third hit, is on top.
  EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), 2) << "hits 3 to 7 in view";
  dialog_.hide();
}

TEST_F(FindDialogTest, OpeningAHitNamesItsCopyInSearched) {
  fat::TFATdrive& drive = OpenFloppy();
  std::vector<disk::TCustomItem*> opened;
  QObject::connect(&dialog_, &ui::TFindDialog::HitOpened,
                   [&](disk::TCustomItem* hit) { opened.push_back(hit); });
  const auto connection =
      QObject::connect(&dialog_, &ui::TFindDialog::HitAdded, [&](const QString&, int n) {
        // Acts on the second hit only, whose row is 1 as rows count from 0. The search is still
        // running, so opening a hit has to work before it ends.
        if (n != 2) return;
        dialog_.ListBoxFound()->setCurrentRow(1);
        QTest::keyClick(dialog_.ListBoxFound(), Qt::Key_Return);
      });
  TypeAndStart("*.txt");
  ASSERT_TRUE(dialog_.FindFiles(drive));
  QObject::disconnect(connection);

  ASSERT_EQ(opened.size(), 1U);
  // Row 1 of the list must lead to item 1 of Searched, and to that object itself.
  EXPECT_EQ(opened.front(), (*drive.Searched()->Items)[1].get());
}

}  // namespace
}  // namespace vestrand::test
