/*
 * Drives a TStatusDialog with a hand-set clock and a view that records what it is told, so bar
 * refreshes, time estimates and texts can be checked to the millisecond. Most tests begin an
 * operation, move the clock and step, then compare the dialog's public counters and the view's log
 * with expected values. The log is emptied between phases, so each comparison sees only the calls
 * since the last one. Elapsed, TimerStartTick and LastUpdateTick carry over from step to step,
 * which makes the order of steps within a test matter.
 */
#include "disk/progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_clock.h"

namespace vestrand::disk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Keeps what the dialog last showed and a log of every call, so that tests can check both the
// picture and that the view only hears of changes.
class RecordingView final : public ProgressView {
 public:
  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4) override {
    Caption = caption;
    Lines = {line1, line2, line3, line4};
    Log.push_back("texts " + caption + "|" + line1 + "|" + line2 + "|" + line3 + "|" + line4);
  }
  // The percentage is logged for a hidden bar too, which lets a test see what the dialog still
  // passes along, as in "bar hidden 14".
  void ShowBar(bool visible, int percent) override {
    BarVisible = visible;
    Percent = percent;
    Log.push_back(std::string(visible ? "bar shown " : "bar hidden ") + std::to_string(percent));
  }
  void ShowTimeLeft(const std::string& text) override {
    TimeLeft = text;
    Log.push_back("time " + text);
  }
  void SetVisible(bool visible) override {
    Visible = visible;
    Log.push_back(visible ? "show" : "hide");
  }

  std::string Caption;
  std::array<std::string, 4> Lines;
  bool BarVisible = false;
  // Starts at a value no percentage has, so a bar that was never shown cannot pass for one shown
  // at 0.
  int Percent = -1;
  std::string TimeLeft;
  bool Visible = false;
  std::vector<std::string> Log;
};

class StatusDialogTest : public ::testing::Test {
 protected:
  // Ticks in the tests are offsets from here: a real tick count is never 0.
  static constexpr std::uint64_t kStartTick = 100'000;

  // Starts an operation with the bar, set up the way the scans and the save set it up.
  void StartWithBar(std::uint64_t max, std::int64_t step, std::uint32_t interval,
                    bool showTimeLeft = false) {
    // The clock is set before Start so that a case does not inherit the tick at which the previous
    // one ended. The log is cleared last, so the calls Start makes itself stay out of the expected
    // lists.
    clock_.Set(kStartTick);
    dialog_.Start("Working", "", "", "", "", true, showTimeLeft);
    dialog_.Max = max;
    dialog_.Step = step;
    dialog_.Interval = interval;
    view_.Log.clear();
  }
  // The offset counts from kStartTick, not from the previous step: StepAt(500) followed by
  // StepAt(600) moves the clock by 100 ms.
  void StepAt(std::uint64_t offset) {
    clock_.Set(kStartTick + offset);
    dialog_.StepIt();
  }
  // Asking changes the dialog: a true answer uses up the reason for it, so the same question at
  // the same tick can get a different answer.
  [[nodiscard]] bool NeedsUpdateAt(std::uint64_t offset) {
    clock_.Set(kStartTick + offset);
    return dialog_.NeedsUpdate();
  }
  [[nodiscard]] std::vector<std::string> TakeLog() { return std::exchange(view_.Log, {}); }

  // The clock and the view must stay declared before the dialog, which is constructed from them;
  // members are built in this order and destroyed in reverse.
  test::ManualClock clock_{kStartTick};
  RecordingView view_;
  TStatusDialog dialog_{view_, clock_};
};

// ---------------------------------------------------------------------------------------------
// When the bar moves

TEST_F(StatusDialogTest, StepRefreshesOnlyOnceTheIntervalHasStrictlyPassed) {
  struct Case {
    const char* Name;
    std::uint32_t Interval;
    std::vector<std::uint64_t> StepTicks;
    std::vector<std::string> Bars;  // with Max 100 and Step 1 the percentage is the step number
  };
  // In the first case the step at 500 is exactly one interval after the refresh at 0 and is passed
  // over. The one at 501 refreshes and is the fourth step, so the bar jumps from 1 to 4: steps
  // without a refresh still count. The next refresh needs a tick above 1001, hence 1002 and step
  // 7.
  const Case cases[] = {
      {"500 ms: the first step, then strictly after 500 ms",
       500,
       {0, 100, 500, 501, 1000, 1001, 1002},
       {"bar shown 1", "bar shown 4", "bar shown 7"}},
      {"500 ms: steps further apart refresh each time",
       500,
       {0, 600, 1200},
       {"bar shown 1", "bar shown 2", "bar shown 3"}},
      {"0 ms: every step once the tick has moved on",
       0,
       {0, 0, 1, 1, 2, 5},
       {"bar shown 1", "bar shown 3", "bar shown 5", "bar shown 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWithBar(100, 1, c.Interval);
    for (const std::uint64_t tick : c.StepTicks)
      StepAt(tick);
    EXPECT_EQ(TakeLog(), c.Bars);
  }
}

TEST_F(StatusDialogTest, NeedsUpdateFollowsForcedAndTimedRefreshes) {
  enum class Call { Step, Ask };
  struct Action {
    Call What;
    std::uint64_t At;
    bool Answer;  // NeedsUpdate's answer (Ask only)
    const char* Why;
  };
  // The first two questions both get true because a forced answer does not record a refresh; only
  // the second, timed one does. Steps and questions share that record: the refresh at 501 holds
  // back the step at 600, and the step at 1002 comes 501 ms after it. That step also forces one
  // more true answer for the texts.
  const Action actions[] = {
      {Call::Ask, 0, true, "forced by Start"},
      {Call::Ask, 0, true, "no refresh yet since Start"},
      {Call::Ask, 0, false, "just refreshed"},
      {Call::Ask, 500, false, "interval not strictly passed"},
      {Call::Ask, 501, true, "interval passed without a step"},
      {Call::Ask, 501, false, "just refreshed"},
      {Call::Step, 600, false, "no bar refresh, nothing forced"},
      {Call::Ask, 600, false, "still within the interval"},
      {Call::Step, 1002, false, "bar refresh forces the texts"},
      {Call::Ask, 1002, true, "forced by the step"},
      {Call::Ask, 1002, false, "force used up"},
  };
  StartWithBar(100, 1, 500);
  for (const Action& action : actions) {
    SCOPED_TRACE(action.Why);
    if (action.What == Call::Step) {
      StepAt(action.At);
    } else {
      EXPECT_EQ(NeedsUpdateAt(action.At), action.Answer) << "at " << action.At;
    }
  }
}

TEST_F(StatusDialogTest, BarShowsTheNearestPercentageWithHalvesToEven) {
  struct Case {
    std::uint64_t Position;
    std::uint64_t Max;
    int Percent;
  };
  // In the last case, Position times 100 does not fit in 64 bits: 2^62 * 100 is 25 * 2^64, which
  // would wrap to 0 and show an empty bar instead of 50.
  const Case cases[] = {
      {1, 8, 12},   // 12.5
      {3, 8, 38},   // 37.5
      {1, 200, 0},  // 0.5
      {3, 200, 2},  // 1.5
      {2, 3, 67},
      {100, 100, 100},
      {150, 100, 100},           // beyond Max: full, never more
      {5, 0, 0},                 // no total: empty, no division by zero
      {5 * kGiB, 8 * kGiB, 62},  // byte counts past 4 GiB; 62.5
      {std::uint64_t{1} << 62, std::uint64_t{1} << 63, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Position << " of " << c.Max);
    // The step is as large as the wanted position, so the single step below lands on it, and as
    // the first after Start it refreshes at once.
    StartWithBar(c.Max, static_cast<std::int64_t>(c.Position), 500);
    StepAt(0);
    EXPECT_EQ(dialog_.Position, c.Position);
    EXPECT_TRUE(view_.BarVisible);
    EXPECT_EQ(view_.Percent, c.Percent);
  }
}

TEST_F(StatusDialogTest, ViewHearsOfTheBarOnlyWhenThePercentageChanges) {
  // An interval of 0 with a new tick for each step makes all 30 steps refresh. Start has already
  // shown 0, so steps 1 to 5, which round to 0, leave the log empty.
  StartWithBar(1000, 1, 0);
  for (std::uint64_t tick = 1; tick <= 30; ++tick)
    StepAt(tick);
  // Every step refreshed; tenths of a percent round to 1 at 6, to 2 at 15 (1.5) and stay 2 at 25
  // (2.5), to 3 at 26.
  EXPECT_EQ(dialog_.LastUpdateTick, kStartTick + 30);
  EXPECT_THAT(TakeLog(), ElementsAre("bar shown 1", "bar shown 2", "bar shown 3"));
}

// ---------------------------------------------------------------------------------------------
// The time-left estimate

TEST_F(StatusDialogTest, TimeLeftIsShownInSecondsUpToAMinuteThenInMinutes) {
  // The total is Elapsed * Max / Position, rounded to whole seconds before Elapsed is taken off:
  // 100 s for 2 of 8 GiB gives 400 s in all and 300 s left, shown as 5 minutes. Sixty seconds is
  // still given in seconds; 61 is the first value given in minutes.
  struct Case {
    std::uint64_t Max;
    std::uint64_t Position;
    std::uint32_t Elapsed;
    const char* Text;
  };
  // With this Max and 4,000,000,000 s elapsed, the product is far beyond 64 bits. The limit
  // applies to the time left, not to the total: 4294967295 / 60 gives the 71582788 minutes
  // expected, while a limited total would leave only 294967295 s.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 63;
  const Case cases[] = {
      {2, 1, 60, "Time left: 60 秒"},
      {2, 1, 61, "剩余时间: 1 分"},
      {2, 1, 90, "剩余时间: 2 分"},   // 1.5 minutes
      {2, 1, 150, "剩余时间: 2 分"},  // 2.5 minutes
      {2, 1, 210, "剩余时间: 4 分"},  // 3.5 minutes
      {3, 2, 5, "Time left: 3 秒"},   // total 7.5 s rounds to 8
      {5, 2, 1, "Time left: 1 秒"},   // total 2.5 s rounds to 2
      {100, 100, 30, "Time left: 0 秒"},
      {100, 150, 30, "Time left: 0 秒"},  // beyond Max: nothing left, not a wrapped number
      {0, 5, 30, "Time left: 0 秒"},
      {8 * kGiB, 2 * kGiB, 100, "剩余时间: 5 分"},
      {kHuge, 1, 4'000'000'000, "剩余时间: 71582788 分"},  // held at 2^32 - 1 seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Position << " of " << c.Max << " in " << c.Elapsed);
    // The fields are set directly, without steps or clock, so only the arithmetic and the text are
    // under test.
    dialog_.Max = c.Max;
    dialog_.Position = c.Position;
    dialog_.Elapsed = c.Elapsed;
    dialog_.UpdateTimeLeft();
    EXPECT_EQ(view_.TimeLeft, c.Text);
  }
}

TEST_F(StatusDialogTest, TimeLeftWithoutProgressKeepsTheEstimate) {
  dialog_.Max = 2;
  dialog_.Position = 1;
  dialog_.Elapsed = 60;
  dialog_.UpdateTimeLeft();
  view_.Log.clear();

  // Position is the divisor of the estimate, so at 0 there is no rate to work from. The view must
  // not be called at all, and the text of the earlier estimate stays.
  dialog_.Position = 0;
  dialog_.UpdateTimeLeft();
  EXPECT_THAT(TakeLog(), IsEmpty());
  EXPECT_EQ(view_.TimeLeft, "Time left: 60 秒");
}

TEST_F(StatusDialogTest, EstimateCountsWholeSecondsOfEachWindowWithHalvesToEven) {
  struct Case {
    std::uint64_t WindowMs;  // from the first refresh to the next step
    std::uint32_t Elapsed;
  };
  // A window is rounded to whole seconds when it closes: 5500 ms and 6500 ms both count as 6, 7500
  // ms as 8.
  const Case cases[] = {
      {5000, 0},  // not strictly past five seconds: no estimate yet
      {5001, 5}, {5500, 6}, {6500, 6}, {7499, 7}, {7500, 8}, {60'000, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.WindowMs << " ms");
    StartWithBar(1000, 1, 0, true);
    StepAt(0);
    EXPECT_EQ(dialog_.TimerStartTick, kStartTick) << "the first refresh opens the window";
    StepAt(c.WindowMs);
    EXPECT_EQ(dialog_.Elapsed, c.Elapsed);
    if (c.Elapsed == 0) {
      EXPECT_EQ(dialog_.TimerStartTick, kStartTick);
      EXPECT_EQ(view_.TimeLeft, "");
    } else {
      // The next window opens at the very tick that closed this one, so the rounded-off part is
      // not carried over: after 5001 ms the odd millisecond is dropped.
      EXPECT_EQ(dialog_.TimerStartTick, kStartTick + c.WindowMs);
      EXPECT_NE(view_.TimeLeft, "");
    }
  }
}

TEST_F(StatusDialogTest, NoEstimateWithinFiveSecondsOfTheFirstRefresh) {
  // The estimate is made only when a step refreshes the bar, so it can appear later than five
  // seconds after the window opened.
  StartWithBar(1000, 1, 500, true);
  // The first refresh comes with the first step, 300 ms after Start; the window opens there.
  std::uint64_t tick = 300;
  for (; tick <= 5300; tick += 100)
    StepAt(tick);
  EXPECT_EQ(view_.TimeLeft, "");
  EXPECT_EQ(dialog_.Elapsed, 0u);

  // Refreshes fall every 600 ms from 300; the first one past 5300 is at 5700.
  while (view_.TimeLeft.empty() && tick < 10'000)
    StepAt(tick += 100);
  // If no estimate ever came, the loop would stop at 10 s and this check would fail instead of the
  // test hanging.
  EXPECT_EQ(tick, 5700u);
  EXPECT_EQ(dialog_.Elapsed, 5u);  // 5.4 s
  // 55 steps of 1000 in 5 s: 91 s in all, 86 s left.
  EXPECT_EQ(view_.TimeLeft, "剩余时间: 1 分");
}

TEST_F(StatusDialogTest, NoEstimateWhenNotAskedFor) {
  StartWithBar(1000, 1, 500, false);
  for (std::uint64_t tick = 0; tick <= 20'000; tick += 1000)
    StepAt(tick);
  // A start tick of 0 means no window was ever opened, although 20 s passed with a refresh at each
  // step.
  EXPECT_EQ(dialog_.TimerStartTick, 0u);
  EXPECT_EQ(dialog_.Elapsed, 0u);
  EXPECT_THAT(TakeLog(), testing::Each(testing::StartsWith("bar ")));
}

TEST_F(StatusDialogTest, RestartTimerLeavesOutTheTimeSpentWaiting) {
  StartWithBar(1000, 1, 0, true);
  StepAt(0);
  StepAt(5001);
  ASSERT_EQ(dialog_.Elapsed, 5u);

  dialog_.RestartTimer();  // a message box then waits for the user until 60 s
  // The first refresh after RestartTimer only opens a new window. Without the restart, the 55 s
  // since the last refresh would have been added to Elapsed.
  StepAt(60'000);
  EXPECT_EQ(dialog_.Elapsed, 5u);
  EXPECT_EQ(dialog_.TimerStartTick, kStartTick + 60'000);
  StepAt(65'001);
  // Elapsed is the sum of the closed windows: 5 s before the wait and 5 s after it.
  EXPECT_EQ(dialog_.Elapsed, 10u);
}

TEST_F(StatusDialogTest, SecondOperationStartsItsEstimateAfresh) {
  StartWithBar(1000, 1, 0, true);
  StepAt(0);
  StepAt(20'000);
  ASSERT_EQ(dialog_.Elapsed, 20u);
  ASSERT_NE(view_.TimeLeft, "");

  clock_.Set(kStartTick + 30'000);
  dialog_.Start("Again", "", "", "", "", true, true);
  EXPECT_EQ(dialog_.Elapsed, 0u);
  EXPECT_EQ(dialog_.TimerStartTick, 0u);
  // The old estimate must be gone as soon as Start returns, before any step of the new operation.
  EXPECT_EQ(view_.TimeLeft, "");
  EXPECT_EQ(view_.Percent, 0);

  StepAt(30'000);
  StepAt(36'000);
  EXPECT_EQ(dialog_.Elapsed, 6u);
  // 2 steps of 1000 in 6 s: 3000 s in all, 2994 s left (with the first operation's 20 s
  // counted it would be 13000 s).
  EXPECT_EQ(view_.TimeLeft, "剩余时间: 50 分");
}

// ---------------------------------------------------------------------------------------------
// Texts, Start and the window

TEST_F(StatusDialogTest, StartWithProgressResetsTheCountersAndSetsEveryText) {
  StartWithBar(100, 7, 0, true);
  StepAt(0);
  StepAt(6000);
  // All five texts are filled so that the empty ones given to Start below have something to erase.
  dialog_.SetTexts("Old", "a", "b", "c", "d");
  view_.Log.clear();

  clock_.Set(kStartTick + 7000);
  dialog_.Start("New", "one", "", "", "four", true, false);
  EXPECT_EQ(dialog_.Position, 0u);
  EXPECT_EQ(dialog_.LastUpdateTick, 0u);
  EXPECT_EQ(dialog_.TimerStartTick, 0u);
  EXPECT_EQ(dialog_.Elapsed, 0u);
  EXPECT_TRUE(dialog_.ForceUpdate);
  EXPECT_FALSE(dialog_.ShowTimeLeft);
  // The time line is emptied even though this operation asked for no estimate; otherwise the
  // previous one's text would stay on screen.
  EXPECT_THAT(TakeLog(), ElementsAre("time ", "bar shown 0", "texts New|one|||four"));
  EXPECT_FALSE(view_.Visible) << "Start does not show the window";
}

TEST_F(StatusDialogTest, StartWithoutProgressKeepsTheCountersAndHidesTheBar) {
  StartWithBar(100, 7, 0, true);
  StepAt(0);
  StepAt(6000);
  // Taken before Start so that the values can be compared afterwards; two steps of 7 have brought
  // the position to 14 and the second closed a 6 s window.
  const std::uint64_t lastUpdate = dialog_.LastUpdateTick;
  const std::uint64_t timerStart = dialog_.TimerStartTick;
  const std::string timeLeft = view_.TimeLeft;
  ASSERT_EQ(dialog_.Position, 14u);
  ASSERT_EQ(dialog_.Elapsed, 6u);
  ASSERT_TRUE(dialog_.NeedsUpdate());  // uses up the step's forced refresh
  view_.Log.clear();

  dialog_.Start("Scanning devices", "", "Please wait...", "", "", false, false);
  EXPECT_EQ(dialog_.Position, 14u);
  EXPECT_EQ(dialog_.LastUpdateTick, lastUpdate);
  EXPECT_EQ(dialog_.TimerStartTick, timerStart);
  EXPECT_EQ(dialog_.Elapsed, 6u);
  EXPECT_FALSE(dialog_.ForceUpdate);
  EXPECT_FALSE(dialog_.ShowTimeLeft);
  // Only the bar goes; the estimate's line is left as it stood.
  EXPECT_THAT(TakeLog(), ElementsAre("bar hidden 14", "texts Scanning devices||Please wait...||"));
  EXPECT_EQ(view_.TimeLeft, timeLeft);
}

TEST_F(StatusDialogTest, SetTextsReplacesOnlyTheTextsGiven) {
  struct Case {
    const char* Name;
    std::array<const char*, 5> Given;
    std::vector<std::string> Log;
  };
  const Case cases[] = {
      {"all empty: nothing changes", {"", "", "", "", ""}, {}},
      {"the same texts again: nothing to redraw", {"Cap", "a", "", "c", ""}, {}},
      {"some given", {"", "x", "", "", "y"}, {"texts Cap|x|b|c|y"}},
      {"all given", {"C2", "1", "2", "3", "4"}, {"texts C2|1|2|3|4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts the same five texts back before each case. Start takes empty texts literally, whereas
    // SetTexts reads an empty text as "keep the present one" and so cannot blank a line.
    dialog_.Start("Cap", "a", "b", "c", "d", false, false);
    view_.Log.clear();
    dialog_.SetTexts(c.Given[0], c.Given[1], c.Given[2], c.Given[3], c.Given[4]);
    EXPECT_EQ(TakeLog(), c.Log);
  }
}

TEST_F(StatusDialogTest, CancelStaysSetUntilTheNextShow) {
  dialog_.Start("Saving", "", "", "", "", true, false);
  dialog_.Show();
  EXPECT_TRUE(view_.Visible);
  EXPECT_FALSE(dialog_.Cancelled);

  dialog_.Cancel();
  EXPECT_TRUE(dialog_.Cancelled);
  EXPECT_TRUE(view_.Visible) << "the operation decides when to stop";

  dialog_.Hide();
  EXPECT_FALSE(view_.Visible);
  EXPECT_TRUE(dialog_.Cancelled) << "read after hiding";
  // Start leaves the flag alone, so an operation that is started but not shown still sees the
  // cancel of the one before.
  dialog_.Start("Next", "", "", "", "", true, false);
  EXPECT_TRUE(dialog_.Cancelled);

  // From here the log must hold a single "show", since the second Show finds the window already
  // visible.
  view_.Log.clear();
  dialog_.Show();
  EXPECT_FALSE(dialog_.Cancelled);
  dialog_.Cancel();
  dialog_.Show();  // already shown: only the flag changes
  EXPECT_FALSE(dialog_.Cancelled);
  EXPECT_THAT(TakeLog(), ElementsAre("show"));
}

}  // namespace
}  // namespace vestrand::disk
