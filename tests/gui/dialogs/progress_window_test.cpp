// The progress window: what the engine's progress logic shows, and the three ways to cancel.
#include "ui/dialogs/progress_window.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "support/fake_clock.h"

namespace vestrand::test {
namespace {

// Runs a progress window the way an operation does and checks what the dialog shows and how a
// cancel comes back. The tests write titles, lines and counters into Status() and read the result
// from Dialog(); in the other direction a click, Esc or the close box sets the Cancelled flag
// there. An operation calls Start, sets its counters, calls Show and ends with Hide. Time comes
// from a clock the test advances by hand, so the estimate of the time left is repeatable.
class ProgressWindowTest : public ::testing::Test {
 protected:
  void StartOperation() {
    status().Start("Saving", "file one", "line two", "line three", "line four", true, true);
    // With Max 10 and Step 1, one StepIt is worth ten per cent of the bar.
    status().Max = 10;
    status().Step = 1;
    status().Interval = 500;
    status().Show();
  }
  disk::TStatusDialog& status() { return progress_.Status(); }

  // Declared before progress_, which is built from it: members are initialised in this order and
  // destroyed in reverse.
  ManualClock clock_{1000};
  ui::ProgressWindow progress_{clock_};
};

TEST_F(ProgressWindowTest, ShowsTheTextsTheBarAndTheTimeLeft) {
  StartOperation();
  const ui::ProgressDialog& dialog = progress_.Dialog();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal());
  EXPECT_EQ(dialog.windowTitle(), "Saving");
  EXPECT_EQ(dialog.Line(0), "file one");
  EXPECT_EQ(dialog.Line(3), "line four");
  EXPECT_TRUE(dialog.BarShown());
  EXPECT_EQ(dialog.Percent(), 0);

  status().StepIt();  // first refresh: starts the estimate's window
  for (int i = 0; i < 4; ++i)
    status().StepIt();
  // The clock stood still for the first five steps, so the sixth is the first to see time pass,
  // well beyond the Interval of 500.
  clock_.Advance(5001);
  status().StepIt();  // 6 of 10 after five seconds
  EXPECT_EQ(dialog.Percent(), 60);
  // Six steps took 5.001 s, so at that pace the four left need 5.001 * 4 / 6, about 3.3 s, shown
  // in whole seconds.
  EXPECT_EQ(dialog.TimeLeftText(), "Time left: 3 秒");

  // A second Start without a Hide reuses the open window, so the bar and the old lines must go.
  status().Start("Scanning", "", "", "", "", false, false);
  EXPECT_FALSE(dialog.BarShown());
  EXPECT_EQ(dialog.Line(0), "");
  status().Hide();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressWindowTest, CancelEscAndTheCloseBoxEachCancelAndLeaveTheWindowUp) {
  struct Way {
    const char* Name;
    std::function<void(ui::ProgressDialog&)> Cancel;
  };
  const Way ways[] = {
      {"Cancel button",
       [](ui::ProgressDialog& dialog) {
         QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
       }},
      {"Esc", [](ui::ProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"close box", [](ui::ProgressDialog& dialog) { dialog.close(); }},
  };
  // The rounds share one window, and the flag set in one round is still set when the next begins;
  // only StartOperation clears it.
  for (const Way& way : ways) {
    StartOperation();
    ASSERT_FALSE(status().Cancelled) << "showing clears it";
    way.Cancel(progress_.Dialog());
    EXPECT_TRUE(status().Cancelled) << way.Name;
    EXPECT_TRUE(progress_.Dialog().isVisible()) << way.Name << ": the operation hides it";
    status().Hide();
    EXPECT_TRUE(status().Cancelled) << way.Name << ": kept after hiding";
  }
}

TEST_F(ProgressWindowTest, LetsQtHandleEventsWhenTheOperationAsks) {
  StartOperation();
  ASSERT_TRUE(status().ProcessMessages);
  // A click queued as an event is only seen when the operation processes messages.
  QMetaObject::invokeMethod(progress_.Dialog().CancelButton(), &QPushButton::click,
                            Qt::QueuedConnection);
  // Shows that the click is still waiting in the queue; without this check the test would pass
  // even if the click had arrived at once.
  EXPECT_FALSE(status().Cancelled);
  status().ProcessPendingMessages();
  EXPECT_TRUE(status().Cancelled);
  status().Hide();
}

TEST_F(ProgressWindowTest, DisablesTheMainWindowOnlyWhileItShows) {
  QMainWindow window;
  window.show();
  {
    // The guard ends with this block, so the operation after it shows that the window is left
    // alone from then on.
    const ui::DisabledWhileProgress disabled(progress_, &window);
    StartOperation();
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(progress_.Dialog().isEnabled()) << "the progress window is no child of it";
    QTest::mouseClick(progress_.Dialog().CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(status().Cancelled);
    status().Hide();
    EXPECT_TRUE(window.isEnabled());
  }
  StartOperation();
  EXPECT_TRUE(window.isEnabled()) << "the guard is gone";
  status().Hide();
}

TEST(ProgressDialogLanguage, TheCancelButtonFollowsTheInterfaceLanguage) {
  const std::pair<platform::InterfaceLanguage, QString> cases[] = {
      {platform::InterfaceLanguage::English, "Cancel"},
      {platform::InterfaceLanguage::SimplifiedChinese, "取消"},
      {platform::InterfaceLanguage::Japanese, "キャンセル"},
  };
  // One dialog goes through all the languages, so SetLanguage must change the caption of a button
  // that already exists.
  ui::ProgressWindow progress;
  for (const auto& [language, caption] : cases) {
    progress.Dialog().SetLanguage(language);
    EXPECT_EQ(progress.Dialog().CancelButton()->text(), caption);
  }
}

}  // namespace
}  // namespace vestrand::test
