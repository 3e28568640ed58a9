// The progress window of long operations (device scan, lost drive search, lost data scan,
// saving).
//
// ProgressDialog is the window: not modal, the caption and four text lines, a bar (0 to 100) and
// the time-left line; its Cancel button, the Esc key and the window's close box all cancel the
// running operation (which decides itself when to stop; the window stays until it is hidden).
// ProgressWindow owns the window and the engine's TStatusDialog wired to it, whose
// ProcessMessages lets Qt handle pending events, so that Cancel and repainting work while an
// operation runs on the one thread. The window has no parent widget: a main window that is
// disabled during an operation must not disable its progress window with it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "disk/progress.h"
#include "platform/clock.h"
#include "platform/system_locale.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vestrand::ui {

class ProgressDialog final : public QDialog, public disk::ProgressView {
  Q_OBJECT

 public:
  // onCancel is called for the Cancel button, Esc and the close box.
  explicit ProgressDialog(std::function<void()> onCancel);

  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4) override;
  void ShowBar(bool visible, int percent) override;
  void ShowTimeLeft(const std::string& text) override;
  void SetVisible(bool visible) override;

  // What the window shows now.
  [[nodiscard]] QString Line(std::size_t index) const;  // 0 to 3
  [[nodiscard]] QString TimeLeftText() const;
  [[nodiscard]] bool BarShown() const;
  [[nodiscard]] int Percent() const;
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

  void SetOwnerWindow(QWidget* owner);
  // The Cancel button's caption follows the interface language.
  void SetLanguage(platform::InterfaceLanguage language);
  void SetWindowToDisable(QWidget* window);
  [[nodiscard]] QWidget* WindowToDisable() const { return disabled_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::function<void()> onCancel_;
  std::array<QLabel*, 4> lines_{};
  QProgressBar* bar_ = nullptr;
  QLabel* timeLeft_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPointer<QWidget> owner_;
  QPointer<QWidget> disabled_;
};

class ProgressWindow {
 public:
  explicit ProgressWindow(
      const platform::MillisecondClock& clock = platform::SteadyClock::Instance());
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow();

  // The engine's progress logic; operations take this.
  [[nodiscard]] disk::TStatusDialog& Status() { return status_; }
  [[nodiscard]] ProgressDialog& Dialog() { return *dialog_; }

  // The window the progress window is placed over (it stays above it); may be null.
  void SetOwnerWindow(QWidget* owner) { dialog_->SetOwnerWindow(owner); }

  // window (may be null: none) is disabled whenever the progress window shows and enabled again
  // when it hides.
  void SetWindowToDisable(QWidget* window) { dialog_->SetWindowToDisable(window); }
  [[nodiscard]] QWidget* WindowToDisable() const { return dialog_->WindowToDisable(); }

 private:
  std::unique_ptr<ProgressDialog> dialog_;
  disk::TStatusDialog status_;
};

// Disables window while the progress window shows, as long as this object lives (the save and
// the lost data scan).
class DisabledWhileProgress {
 public:
  DisabledWhileProgress(ProgressWindow& progress, QWidget* window);
  ~DisabledWhileProgress();
  DisabledWhileProgress(const DisabledWhileProgress&) = delete;
  DisabledWhileProgress& operator=(const DisabledWhileProgress&) = delete;

 private:
  ProgressWindow& progress_;
  QWidget* previous_;
};

}  // namespace vestrand::ui
