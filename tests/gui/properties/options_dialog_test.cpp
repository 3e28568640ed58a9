// The options dialog: what it shows, what OK, Cancel and Save do to the settings and to the store,
// the font dialog's size limits, and the settings of our own on the "Files" page.
#include "ui/properties/options_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/options.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/properties/font_dialog.h"

namespace vestrand::settings {
// Readable failure output for whole-settings comparisons.
void PrintTo(const TOptions& o, std::ostream* out) {
  *out << "{INT13 " << o.UseINT13 << ", INT13EXT " << o.UseINT13EXT << ", INT25 " << o.UseINT25
       << ", WinErrorMsg " << o.EnableWinErrorMsg << ", Cache " << o.EnableCache << ", Font '"
       << o.Font.Name << "' height " << o.Font.Height << ", LostDefaultSize " << o.LostDefaultSize
       << ", Ansi '" << o.DeletedCharAnsi << "', Multibyte '" << o.DeletedCharMultibyte
       << "', UseMultiByte " << o.DeletedUseMultiByte << ", FindLostFiles " << o.FindLostFiles
       << ", OemCodePage " << o.OemCodePage << ", KeepModificationTime " << o.KeepModificationTime
       << "}";
}
}  // namespace vestrand::settings

namespace vestrand::test {
namespace {

using settings::TOptions;
using ui::LimitedFontDialog;
using ui::TOptionsDialog;

// Compared as a whole with the box's text, so the line breaks have to match the dialog's too.
constexpr const char* kSaveWarning =
    "If you save the options any lost or deleted data\non the system drive may be "
    "overwritten!\n\nAre you sure to proceed?";

// A message box as the user saw it.
struct ShownBox {
  // The values are copied out of the box because the tests look at them after it has closed.
  QMessageBox::Icon Icon;
  QString Caption;
  QString Text;
};

// Plays the user of one options dialog: works its controls with Script, answers message boxes
// in turn with BoxAnswers and the font dialog with FontAnswer, then presses OK or Cancel.
struct OptionsUser {
  // Runs while the dialog is visible and before the closing click. Checks of the controls belong
  // in here, as the dialog no longer exists when Run returns.
  std::function<void(TOptionsDialog&)> Script;
  bool PressOk = true;
  // Used up from the front, one for each box, so the order must be the order in which the boxes
  // appear.
  std::deque<QMessageBox::StandardButton> BoxAnswers;
  std::function<int(LimitedFontDialog&)> FontAnswer;

  // Grows with each box and is not cleared between runs, so a test that counts boxes needs a new
  // user for each run.
  std::vector<ShownBox> Boxes;
  // Stays -1, which is no page index, until the options dialog has come up.
  int ShownPage = -1;

  // Serves three kinds of dialog, because message boxes and the font dialog open while Script is
  // still working the options dialog. A click on Save or on the font button thus leads to a
  // second, nested call of this method, which answers the inner dialog before the click returns to
  // Script.
  int Answer(QDialog& shown) {
    if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
      Boxes.push_back({box->icon(), box->windowTitle(), box->text()});
      // A box nobody planned for is closed with Ok so that the test does not hang. It is still
      // recorded in Boxes, where its count gives it away.
      if (BoxAnswers.empty()) return QMessageBox::Ok;
      const QMessageBox::StandardButton answer = BoxAnswers.front();
      BoxAnswers.pop_front();
      return answer;
    }
    if (auto* font = qobject_cast<LimitedFontDialog*>(&shown)) {
      return FontAnswer ? FontAnswer(*font) : QDialog::Rejected;
    }
    // Any dialog that is none of the three kinds makes this cast throw.
    auto& dialog = dynamic_cast<TOptionsDialog&>(shown);
    // Taken before Script runs, which might turn to another page.
    ShownPage = dialog.Pages()->currentIndex();
    dialog.show();
    if (Script) Script(dialog);
    QTest::mouseClick(PressOk ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
    return dialog.result();
  }
};

// Settings that differ from the initial ones everywhere the dialog shows them.
TOptions Changed() {
  // UseINT13EXT, EnableWinErrorMsg and the font keep their initial values, and the test of the
  // shown settings expects both of those boxes to be checked. The test that saves and then closes
  // sets these same values by hand in the controls, so a change here has to be made there as well.
  TOptions options;
  options.UseINT13 = false;
  options.UseINT25 = false;
  options.EnableCache = false;
  options.LostDefaultSize = 8192;
  options.DeletedCharAnsi = "#";
  options.DeletedCharMultibyte = "##";
  options.DeletedUseMultiByte = true;
  options.FindLostFiles = false;
  options.OemCodePage = 850;
  options.KeepModificationTime = false;
  return options;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
  // temporary folder.
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  // Runs the dialog as the Options command does; answers what it answers.
  bool Run(OptionsUser& user, TOptions& options) {
    // The runner holds a reference to user and lives only for this call, so the same user can be
    // run again, with its recorded boxes carried over.
    ui::ScopedModalRunner runner([&user](QDialog& shown) { return user.Answer(shown); });
    return TOptionsDialog::Run(nullptr, options, store_);
  }

  // The temporary folder starts empty, so the file can only be there once the settings have been
  // written to disk.
  [[nodiscard]] bool StoreWritten() const { return QFile::exists(path_); }

  // The settings as a later start reads them from the store.
  [[nodiscard]] TOptions Stored() const {
    QSettings reader(path_, QSettings::IniFormat);
    TOptions stored;
    EXPECT_EQ(stored.Load(reader), std::nullopt);
    return stored;
  }

  // The order of these three matters: the path is built from the folder and the store from the
  // path. On destruction the store closes first and the folder is removed last.
  QTemporaryDir folder_;
  QString path_ = folder_.filePath("settings.ini");
  QSettings store_{path_, QSettings::IniFormat};
};

TEST_F(OptionsDialogTest, ShowsTheSettingsOnTheDriveAccessPageWithTheWin9xGroupsGreyed) {
  TOptions options = Changed();
  OptionsUser user;
  user.PressOk = false;
  user.Script = [&](TOptionsDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Options");
    EXPECT_EQ(d.Pages()->tabText(0), "Display");
    EXPECT_EQ(d.Pages()->tabText(1), "Files");
    EXPECT_EQ(d.Pages()->tabText(2), "Drive access");
    EXPECT_FALSE(d.CheckBoxUserINT13()->isChecked());
    EXPECT_TRUE(d.CheckBoxUserINT13EXT()->isChecked());
    // These two boxes and the cache box were switched off in Changed, while the boxes expected to
    // be checked kept their initial state. A dialog that ignored the settings and showed
    // everything checked or unchecked would fail.
    EXPECT_FALSE(d.CheckBoxUserINT25()->isChecked());
    EXPECT_FALSE(d.CheckBoxEnableCache()->isChecked());
    EXPECT_TRUE(d.CheckBoxEnableWinErrorMsg()->isChecked());
    // The Windows 9x switches keep their values but cannot be changed here.
    EXPECT_FALSE(d.GroupPhysicalDrives()->isEnabled());
    EXPECT_FALSE(d.GroupLogicalDrives()->isEnabled());
    EXPECT_TRUE(d.CheckBoxEnableCache()->isEnabled());
    EXPECT_EQ(d.EditFont()->text(), "Sans Serif");
    EXPECT_TRUE(d.EditFont()->isReadOnly());
    EXPECT_EQ(d.PanelSample()->text(), "AaBbYyZz");
    EXPECT_EQ(d.PanelSample()->font().pointSize(), 9);
    EXPECT_EQ(d.EditLostDefaultSize()->text(), "8192");
    EXPECT_EQ(d.EditDeletedCharAnsi()->text(), "#");
    EXPECT_EQ(d.EditDeletedCharMultibyte()->text(), "##");
    // The limits follow the two kinds of deletion text: one character for the single-byte form,
    // two for the multi-byte form.
    EXPECT_EQ(d.EditDeletedCharAnsi()->maxLength(), 1);
    EXPECT_EQ(d.EditDeletedCharMultibyte()->maxLength(), 2);
    EXPECT_TRUE(d.RadioButtonCharMultibyte()->isChecked());
    EXPECT_FALSE(d.RadioButtonCharAnsi()->isChecked());
    EXPECT_FALSE(d.CheckBoxFindLostFiles()->isChecked());
    // The code page is read from the data stored with the entry, so the test does not depend on
    // how the entry is worded.
    EXPECT_EQ(d.ComboBoxOemCodePage()->currentData().toUInt(), 850U);
    EXPECT_FALSE(d.CheckBoxKeepModificationTime()->isChecked());
  };
  EXPECT_FALSE(Run(user, options));
  // Index 2 is the "Drive access" page, which has to be in front although it is the last of the
  // three.
  EXPECT_EQ(user.ShownPage, 2);
}

TEST_F(OptionsDialogTest, OkStoresTheControlsCancelKeepsTheSettingsAndNeitherWrites) {
  struct Case {
    const char* Change;
    std::function<void(TOptionsDialog&)> Work;
    std::function<void(TOptions&)> Expect;
  };
  // Work changes the controls and Expect makes the same change to fresh settings. As the settings
  // are compared as a whole, a control that also altered some other setting would be noticed. A
  // click toggles a check box, so these cases rely on the box being checked at first.
  const Case cases[] = {
      {"cache off", [](TOptionsDialog& d) { d.CheckBoxEnableCache()->click(); },
       [](TOptions& o) { o.EnableCache = false; }},
      {"error messages off", [](TOptionsDialog& d) { d.CheckBoxEnableWinErrorMsg()->click(); },
       [](TOptions& o) { o.EnableWinErrorMsg = false; }},
      {"INT13 and INT25 off",
       [](TOptionsDialog& d) {
         // These boxes lie in the greyed groups, and a click on a disabled button does nothing.
         // setChecked works all the same and shows that OK still reads them.
         d.CheckBoxUserINT13()->setChecked(false);
         d.CheckBoxUserINT13EXT()->setChecked(false);
         d.CheckBoxUserINT25()->setChecked(false);
       },
       [](TOptions& o) { o.UseINT13 = o.UseINT13EXT = o.UseINT25 = false; }},
      {"multi-byte deletion text",
       [](TOptionsDialog& d) {
         // Both texts are typed although only one kind is selected, because OK has to store the
         // two of them whichever button is on.
         d.RadioButtonCharMultibyte()->click();
         d.EditDeletedCharMultibyte()->setText("**");
         d.EditDeletedCharAnsi()->setText("~");
       },
       [](TOptions& o) {
         o.DeletedUseMultiByte = true;
         o.DeletedCharMultibyte = "**";
         o.DeletedCharAnsi = "~";
       }},
      {"lost files off", [](TOptionsDialog& d) { d.CheckBoxFindLostFiles()->click(); },
       [](TOptions& o) { o.FindLostFiles = false; }},
      {"size 12abc", [](TOptionsDialog& d) { d.EditLostDefaultSize()->setText("12abc"); },
       [](TOptions& o) { o.LostDefaultSize = 12; }},
      {"size empty", [](TOptionsDialog& d) { d.EditLostDefaultSize()->clear(); },
       [](TOptions& o) { o.LostDefaultSize = 0; }},
      {"size in hex", [](TOptionsDialog& d) { d.EditLostDefaultSize()->setText("$2000"); },
       [](TOptions& o) { o.LostDefaultSize = 8192; }},
      {"size negative", [](TOptionsDialog& d) { d.EditLostDefaultSize()->setText("-1"); },
       [](TOptions& o) { o.LostDefaultSize = -1; }},
      {"code page 850",
       [](TOptionsDialog& d) {
         // The entry is looked up by its number, given as unsigned like the stored data.
         const int index = d.ComboBoxOemCodePage()->findData(QVariant::fromValue(850U));
         // findData gives -1 for a missing entry, and setting that index would clear the
         // selection. The assertion leaves only this lambda, so the dialog is still closed
         // afterwards.
         ASSERT_GE(index, 0);
         d.ComboBoxOemCodePage()->setCurrentIndex(index);
       },
       [](TOptions& o) { o.OemCodePage = 850; }},
      {"keep times off", [](TOptionsDialog& d) { d.CheckBoxKeepModificationTime()->click(); },
       [](TOptions& o) { o.KeepModificationTime = false; }},
  };
  for (const Case& c : cases) {
    for (const bool ok : {true, false}) {
      SCOPED_TRACE(std::string(c.Change) + (ok ? " + OK" : " + Cancel"));
      TOptions options;
      OptionsUser user;
      user.Script = c.Work;
      user.PressOk = ok;
      EXPECT_EQ(Run(user, options), ok);
      // Starts from the initial settings and takes the change only for OK. After Cancel the
      // settings must equal untouched ones.
      TOptions expected;
      if (ok) c.Expect(expected);
      EXPECT_EQ(options, expected);
      EXPECT_TRUE(user.Boxes.empty());
    }
  }
  // Checked once after the loop, because one store serves all the passes and a single write in any
  // of them would leave the file behind.
  EXPECT_FALSE(StoreWritten()) << "only Save writes the settings";
}

TEST_F(OptionsDialogTest, SaveAsksFirstAndNoWritesNothing) {
  TOptions options;
  OptionsUser user;
  user.Script = [](TOptionsDialog& d) {
    d.CheckBoxEnableCache()->click();
    // The warning opens and is answered with No inside this click, so the next line already sees
    // the dialog after the refusal.
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
  };
  user.BoxAnswers = {QMessageBox::No};
  user.PressOk = false;
  EXPECT_FALSE(Run(user, options));
  ASSERT_EQ(user.Boxes.size(), 1U);
  EXPECT_EQ(user.Boxes[0].Icon, QMessageBox::Warning);
  EXPECT_EQ(user.Boxes[0].Text, kSaveWarning);
  // A refused save leaves the settings object alone too, although the cache box had been switched
  // off. After an accepted save the object holds the new values even if Cancel follows.
  EXPECT_EQ(options, TOptions());
  EXPECT_FALSE(StoreWritten());
}

TEST_F(OptionsDialogTest, SaveThenCancelStoresTheValuesButAnswersFalse) {
  // Every control changed, the two settings of our own among them; the store gets them all and
  // a later start reads them back.
  const TOptions changed = Changed();
  for (const bool okAfterSave : {false, true}) {
    SCOPED_TRACE(okAfterSave ? "Save, then OK" : "Save, then Cancel");
    // Without this the second pass would find the file of the first, and StoreWritten would prove
    // nothing.
    QFile::remove(path_);
    TOptions options;
    OptionsUser user;
    user.Script = [](TOptionsDialog& d) {
      // setChecked brings each control to a fixed state whatever it was before, and it also
      // reaches the boxes in the greyed groups.
      d.CheckBoxUserINT13()->setChecked(false);
      d.CheckBoxUserINT25()->setChecked(false);
      d.CheckBoxEnableCache()->setChecked(false);
      d.EditLostDefaultSize()->setText("8192");
      d.EditDeletedCharAnsi()->setText("#");
      d.EditDeletedCharMultibyte()->setText("##");
      d.RadioButtonCharMultibyte()->setChecked(true);
      d.CheckBoxFindLostFiles()->setChecked(false);
      d.ComboBoxOemCodePage()->setCurrentIndex(
          d.ComboBoxOemCodePage()->findData(QVariant::fromValue(850U)));
      d.CheckBoxKeepModificationTime()->setChecked(false);
      QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
      EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    };
    user.BoxAnswers = {QMessageBox::Yes};
    user.PressOk = okAfterSave;
    EXPECT_EQ(Run(user, options), okAfterSave);
    ASSERT_EQ(user.Boxes.size(), 1U) << "the warning only";
    // The settings object holds what was saved either way; after Cancel the caller does not
    // apply it, so the program keeps working with the old values until an OK or the next start.
    EXPECT_EQ(options, changed);
    ASSERT_TRUE(StoreWritten());
    // Compares the settings as loaded from the store with the full set, so a value that is saved
    // but not read back, or the other way round, shows up here.
    EXPECT_EQ(Stored(), changed);
  }
}

TEST_F(OptionsDialogTest, AFailedSaveIsShownAndTheDialogStaysOpen) {
  // A plain file where the settings folder belongs makes every write fail.
  QFile blocker(folder_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QSettings blocked(folder_.filePath("blocker/settings.ini"), QSettings::IniFormat);
  TOptions options;
  OptionsUser user;
  user.Script = [](TOptionsDialog& d) {
    d.CheckBoxEnableCache()->click();
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  };
  // Yes goes to the warning and Ok to the error box that follows it.
  user.BoxAnswers = {QMessageBox::Yes, QMessageBox::Ok};
  // The fixture's Run always uses store_, so the blocked store needs a runner of its own.
  ui::ScopedModalRunner runner([&user](QDialog& shown) { return user.Answer(shown); });
  // The failed save does not spoil the dialog: OK still closes it with true, and the switched-off
  // cache reaches the settings as checked below.
  EXPECT_TRUE(TOptionsDialog::Run(nullptr, options, blocked));
  ASSERT_EQ(user.Boxes.size(), 2U);
  EXPECT_EQ(user.Boxes[1].Icon, QMessageBox::Critical);
  // Only the start of the message is compared, so the wording after the colon is left open.
  EXPECT_TRUE(user.Boxes[1].Text.startsWith("Could not write to registry: "))
      << user.Boxes[1].Text.toStdString();
  EXPECT_FALSE(options.EnableCache);
}

TEST_F(OptionsDialogTest, TheFontDialogOffersEightToFourteenPointsAndOnlyOkTakesTheFont) {
  TOptions options;
  QStringList offered;
  QString chosenFamily;
  OptionsUser user;
  user.FontAnswer = [&](LimitedFontDialog& font) {
    for (int row = 0; row < font.SizeList()->count(); ++row) {
      offered << font.SizeList()->item(row)->text();
    }
    EXPECT_EQ(font.SelectedFont().pointSize(), 9) << "starts from the sample's font";
    // The last row is the largest size, 14 points, and the sample in the font dialog has to follow
    // at once.
    font.SizeList()->setCurrentRow(font.SizeList()->count() - 1);
    // The family is taken from the dialog and not written down here, because the fonts on offer
    // differ from system to system.
    chosenFamily = font.SelectedFont().family();
    EXPECT_EQ(font.Sample()->font().pointSize(), 14);
    QTest::mouseClick(font.OkButton(), Qt::LeftButton);
    return font.result();
  };
  user.Script = [&](TOptionsDialog& d) {
    QTest::mouseClick(d.ButtonSelectFont(), Qt::LeftButton);
    EXPECT_EQ(d.PanelSample()->font().pointSize(), 14);
    EXPECT_EQ(d.EditFont()->text(), chosenFamily);
    // The sample already has 14 points here while the settings still have 9, so the chosen font
    // waits in the dialog until OK.
    EXPECT_EQ(options.Font.Size(), 9) << "nothing reaches the settings before OK";
  };
  user.PressOk = false;
  EXPECT_FALSE(Run(user, options));
  // Has to be checked before the second run, which opens the font dialog again and appends the
  // same seven sizes once more.
  EXPECT_EQ(offered, (QStringList{"8", "9", "10", "11", "12", "13", "14"}));
  EXPECT_EQ(options, TOptions());

  // The same script now ends with OK. The font dialog starts at 9 points again, because the
  // cancelled run left the settings unchanged.
  user.PressOk = true;
  EXPECT_TRUE(Run(user, options));
  EXPECT_EQ(options.Font.Size(), 14);
  EXPECT_EQ(options.Font.Name, chosenFamily.toStdString());
}

// A size outside the limits is moved to the nearer one: 6 becomes 8 and 20 becomes 14, while 8, 11
// and 14 stay. These dialogs are only built and never executed, so the loop needs no runner.
TEST(LimitedFontDialog, StartsWithinTheLimitsAndCancelGivesNothing) {
  const std::pair<int, int> starts[] = {{6, 8}, {8, 8}, {11, 11}, {14, 14}, {20, 14}};
  for (const auto& [size, shown] : starts) {
    QFont initial;
    initial.setPointSize(size);
    LimitedFontDialog dialog(initial);
    EXPECT_EQ(dialog.SelectedFont().pointSize(), shown) << size << " points";
  }
  QFont initial;
  initial.setPointSize(10);
  ui::ScopedModalRunner runner([](QDialog& shown) {
    auto& font = dynamic_cast<LimitedFontDialog&>(shown);
    // Picks 8 points in place of 10 before cancelling, so an empty result shows that the choice
    // was dropped and not that there was none.
    font.SizeList()->setCurrentRow(0);
    QTest::mouseClick(font.CancelButton(), Qt::LeftButton);
    return font.result();
  });
  EXPECT_EQ(LimitedFontDialog::GetFont(nullptr, initial), std::nullopt);
}

TEST(OptionsDialogFont, AnUnchangedSizeKeepsTheStoredHeight) {
  // 14 pixels at 96 pixels per inch are 10.5 points: shown as 11, but a dialog that did not
  // change the size must not turn the height into 15 pixels.
  settings::TFontValues values;
  values.Height = -14;
  // Goes there and back without a change. A plain conversion of 11 points would give 11 * 96 / 72,
  // about 14.7, and so the 15 pixels that must not appear.
  TOptionsDialog::StoreFont(TOptionsDialog::FontOf(values), values);
  EXPECT_EQ(values.Height, -14);
  QFont larger = TOptionsDialog::FontOf(values);
  larger.setPointSize(12);
  TOptionsDialog::StoreFont(larger, values);
  // A size that was really changed is converted: 12 * 96 / 72 is 16 pixels, stored as a negative
  // height like the -14 before it.
  EXPECT_EQ(values.Height, -16);
}

TEST(OptionsDialogCodePages, OffersTheCodePagesTheSystemDecodesAndKeepsAnUnknownOne) {
  const std::vector<std::uint32_t> pages = TOptionsDialog::OemCodePages();
  for (const std::uint32_t page : {437U, 850U, 932U, 936U, 950U}) {
    // Only asks that these pages are among those offered, so a system that decodes more of them
    // passes too.
    EXPECT_THAT(pages, ::testing::Contains(page));
  }
  // A stored code page the list does not know stays selected, so OK leaves it alone.
  QTemporaryDir folder;
  QSettings store(folder.filePath("settings.ini"), QSettings::IniFormat);
  TOptions options;
  options.OemCodePage = 65001;
  ui::ScopedModalRunner runner([](QDialog& shown) {
    auto& dialog = dynamic_cast<TOptionsDialog&>(shown);
    // The dialog has to select the unknown page already when it opens. With no entry selected the
    // data would read as 0, and OK could not give the stored number back.
    EXPECT_EQ(dialog.ComboBoxOemCodePage()->currentData().toUInt(), 65001U);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    return dialog.result();
  });
  EXPECT_TRUE(TOptionsDialog::Run(nullptr, options, store));
  EXPECT_EQ(options.OemCodePage, 65001U);
}

}  // namespace
}  // namespace vestrand::test
