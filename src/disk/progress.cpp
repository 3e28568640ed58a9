#include "disk/progress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vestrand::disk {

namespace {

// The estimate moves at most once per this many milliseconds of timed work.
constexpr std::uint64_t kEstimateWindowMs = 5000;
constexpr std::uint64_t kMsPerSecond = 1000;
constexpr std::uint64_t kSecondsPerMinute = 60;
// Up to this many seconds left the estimate is shown in seconds, above it in minutes.
constexpr std::uint64_t kLongestSecondsText = 60;
constexpr int kFullBar = 100;

// numerator / denominator to the nearest integer, an exact half to the even neighbour.
constexpr std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
  const std::uint64_t quotient = numerator / denominator;
  const std::uint64_t remainder = numerator % denominator;
  const std::uint64_t toNext = denominator - remainder;  // compared instead of doubling remainder
  const bool roundUp = remainder > toNext || (remainder == toNext && quotient % 2 == 1);
  return roundUp ? quotient + 1 : quotient;
}

// The nearest integer, an exact half to the even neighbour (the default rounding mode).
double Nearest(double value) {
  return std::nearbyint(value);
}

std::string TimeLeftText(Wording wording, std::uint64_t secondsLeft) {
  if (secondsLeft <= kLongestSecondsText) {
    return TextOf(wording, TextId::TimeLeftSeconds, {std::to_string(secondsLeft)});
  }
  return TextOf(wording, TextId::TimeLeftMinutes,
                {std::to_string(RoundedQuotient(secondsLeft, kSecondsPerMinute))});
}

}  // namespace

TStatusDialog::TStatusDialog(ProgressView& view, const platform::MillisecondClock& clock)
    : view_(view), clock_(clock) {}

void TStatusDialog::Start(const std::string& caption, const std::string& line1,
                          const std::string& line2, const std::string& line3,
                          const std::string& line4, bool showProgress, bool showTimeLeft) {
  if (showProgress) {
    SetTimeLeftText({});
    SetBar({.Visible = true, .Percent = 0});
    Position = 0;
    LastUpdateTick = 0;
    TimerStartTick = 0;
    Elapsed = 0;
    ForceUpdate = true;
  } else {
    SetBar({.Visible = false, .Percent = bar_.Get().Percent});
  }
  ShowTimeLeft = showTimeLeft;
  ShowTexts({caption, {line1, line2, line3, line4}});
}

void TStatusDialog::SetTexts(const std::string& caption, const std::string& line1,
                             const std::string& line2, const std::string& line3,
                             const std::string& line4) {
  Texts texts = texts_.Get();
  const auto replaceUnlessEmpty = [](std::string& text, const std::string& newText) {
    if (!newText.empty()) text = newText;
  };
  replaceUnlessEmpty(texts.Caption, caption);
  replaceUnlessEmpty(texts.Lines[0], line1);
  replaceUnlessEmpty(texts.Lines[1], line2);
  replaceUnlessEmpty(texts.Lines[2], line3);
  replaceUnlessEmpty(texts.Lines[3], line4);
  ShowTexts(texts);
}

void TStatusDialog::StepIt() {
  // Unsigned arithmetic wraps, so a negative Step counts back.
  Position += static_cast<std::uint64_t>(Step);
  const std::uint64_t now = clock_.NowMs();
  if (!RefreshDue(now)) return;
  ForceUpdate = true;
  LastUpdateTick = now;
  SetBar({.Visible = bar_.Get().Visible, .Percent = BarPercent()});
  if (ShowTimeLeft) RefreshEstimate(now);
}

bool TStatusDialog::NeedsUpdate() {
  if (ForceUpdate) {
    ForceUpdate = false;
    return true;
  }
  const std::uint64_t now = clock_.NowMs();
  if (!RefreshDue(now)) return false;
  LastUpdateTick = now;
  return true;
}

void TStatusDialog::UpdateTimeLeft() {
  if (Position == 0) return;  // nothing done yet: no rate to go by
  // Max * Elapsed / Position rather than Max / Position * Elapsed: one rounding instead of two,
  // so that an exact half stays exact.
  const double total = Nearest(static_cast<double>(Max) * static_cast<double>(Elapsed) /
                               static_cast<double>(Position));
  const double elapsed = static_cast<double>(Elapsed);
  // Past Max the total falls below the time already spent: nothing is left, never less.
  constexpr double kLongest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  const double secondsLeft = total > elapsed ? std::fmin(total - elapsed, kLongest) : 0.0;
  SetTimeLeftText(TimeLeftText(TextWording, static_cast<std::uint64_t>(secondsLeft)));
}

void TStatusDialog::Show() {
  Cancelled = false;
  SetVisible(true);
}

void TStatusDialog::Hide() {
  SetVisible(false);
}

bool TStatusDialog::RefreshDue(std::uint64_t now) const {
  return LastUpdateTick == 0 || now > LastUpdateTick + Interval;
}

int TStatusDialog::BarPercent() const {
  if (Max == 0) return 0;
  if (Position >= Max) return kFullBar;
  // Position * 100 is exact in a double up to 2^53 / 100 units, so the division rounds once.
  return static_cast<int>(
      Nearest(static_cast<double>(Position) * kFullBar / static_cast<double>(Max)));
}

// The estimate's five-second windows: the first refresh opens one; a refresh after it has passed
// adds its length to Elapsed, opens the next and recomputes the estimate.
void TStatusDialog::RefreshEstimate(std::uint64_t now) {
  if (TimerStartTick == 0) {
    TimerStartTick = now;
    return;
  }
  if (now <= TimerStartTick + kEstimateWindowMs) return;
  const std::uint64_t seconds = RoundedQuotient(now - TimerStartTick, kMsPerSecond);
  Elapsed = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(Elapsed + seconds, std::numeric_limits<std::uint32_t>::max()));
  TimerStartTick = now;
  UpdateTimeLeft();
}

void TStatusDialog::SetBar(const Bar& bar) {
  if (bar_.Set(bar)) view_.ShowBar(bar.Visible, bar.Percent);
}

void TStatusDialog::SetTimeLeftText(const std::string& text) {
  if (timeLeft_.Set(text)) view_.ShowTimeLeft(text);
}

void TStatusDialog::SetVisible(bool visible) {
  if (visible_.Set(visible)) view_.SetVisible(visible);
}

void TStatusDialog::ShowTexts(const Texts& texts) {
  if (texts_.Set(texts)) {
    view_.ShowTexts(texts.Caption, texts.Lines[0], texts.Lines[1], texts.Lines[2], texts.Lines[3]);
  }
}

}  // namespace vestrand::disk
