// The progress of a long operation: up to five texts, a bar, an estimate of the time left and a
// cancel flag.
//
// TStatusDialog is the logic of the program's one progress window, kept apart from any window so
// that engine operations and tests drive it alike. A ProgressView shows what it decides (the
// desktop program's dialog, a line on a terminal, nothing at all); its Cancel button calls Cancel.
// Time comes from an injectable millisecond clock. Long operations follow one pattern: Start, then
// for each unit of work: if NeedsUpdate, write the texts with SetTexts and ProcessMessages (which
// is when a click on Cancel is seen); do the unit; stop if Cancelled; StepIt.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "disk/engine_texts.h"
#include "platform/clock.h"

namespace vestrand::disk {

// What shows the progress. The dialog calls it only when something it shows changes (and the
// first time each part is decided), so a view may redraw on every call.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // The caption and the four lines as they now stand.
  virtual void ShowTexts(const std::string& caption, const std::string& line1,
                         const std::string& line2, const std::string& line3,
                         const std::string& line4) = 0;
  // The bar: shown or hidden, and its percentage (0 to 100).
  virtual void ShowBar(bool visible, int percent) = 0;
  // The time-left text (empty: none).
  virtual void ShowTimeLeft(const std::string& text) = 0;
  virtual void SetVisible(bool visible) = 0;
};

// The view's state follows the dialog's; the dialog borrows the view and the clock, which must
// outlive it. Cancelled true: the user asked to stop; it stays set until the next Show.
class TStatusDialog {
 public:
  TStatusDialog(ProgressView& view, const platform::MillisecondClock& clock);

  // Prepares the dialog for a new operation (it does not show it). With showProgress the bar is
  // shown at 0 and the counters and the estimate start again; without it the bar is hidden and
  // the counters stay. Every text is set, empty ones included.
  void Start(const std::string& caption, const std::string& line1, const std::string& line2,
             const std::string& line3, const std::string& line4, bool showProgress,
             bool showTimeLeft);
  // Sets each text whose new value is not empty; empty arguments leave their text unchanged.
  void SetTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                const std::string& line3, const std::string& line4);
  // Adds Step to Position; when a refresh is due, moves the bar and, every five seconds, the
  // estimate.
  void StepIt();
  // True when the caller should rewrite its texts and process messages now.
  [[nodiscard]] bool NeedsUpdate();
  // Recomputes the estimate from Max, Position and Elapsed and shows it. Position 0 leaves the
  // estimate as it is; Position at or beyond Max shows 0 seconds left.
  void UpdateTimeLeft();
  // Forgets the time since the last five-second mark (after a message box waited for the user).
  void RestartTimer() { TimerStartTick = 0; }

  // Shows the window, which clears Cancelled; hides it again.
  void Show();
  void Hide();
  // The view's Cancel button (or Esc).
  void Cancel() { Cancelled = true; }

  // Lets the platform handle pending window messages; the desktop program sets it, others leave
  // it empty.
  std::function<void()> ProcessMessages;
  void ProcessPendingMessages() const {
    if (ProcessMessages) ProcessMessages();
  }

  std::uint64_t LastUpdateTick = 0;  // ms; 0: no refresh yet
  std::uint64_t TimerStartTick = 0;  // ms; 0: the estimate's window has not started
  std::uint32_t Elapsed = 0;         // seconds counted for the estimate
  bool ShowTimeLeft = false;
  bool ForceUpdate = false;
  bool Cancelled = false;
  std::uint64_t Position = 0;             // units done
  std::uint64_t Max = 0;                  // units in all; at least 1 while the bar is used
  std::int64_t Step = 0;                  // units each StepIt adds
  std::uint32_t Interval = 0;             // least ms between two refreshes
  Wording TextWording = Wording::Window;  // of the estimate's text

 private:
  // The caption and the four lines.
  struct Texts {
    std::string Caption;
    std::array<std::string, 4> Lines;
    bool operator==(const Texts&) const = default;
  };
  struct Bar {
    bool Visible = false;
    int Percent = 0;
    bool operator==(const Bar&) const = default;
  };
  // A part of the window as the view was last told it. Set answers true when the view must hear
  // of the new value: it differs, or the view has not been told anything yet.
  template <typename T>
  class Shown {
   public:
    [[nodiscard]] bool Set(const T& value) {
      if (told_ && value == value_) return false;
      value_ = value;
      told_ = true;
      return true;
    }
    [[nodiscard]] const T& Get() const { return value_; }

   private:
    T value_{};
    bool told_ = false;
  };

  [[nodiscard]] bool RefreshDue(std::uint64_t now) const;
  [[nodiscard]] int BarPercent() const;
  void RefreshEstimate(std::uint64_t now);
  void SetBar(const Bar& bar);
  void SetTimeLeftText(const std::string& text);
  void SetVisible(bool visible);
  void ShowTexts(const Texts& texts);

  ProgressView& view_;
  const platform::MillisecondClock& clock_;
  Shown<Texts> texts_;
  Shown<Bar> bar_;
  Shown<std::string> timeLeft_;
  Shown<bool> visible_;
};

}  // namespace vestrand::disk
