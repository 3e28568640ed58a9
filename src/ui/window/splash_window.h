// The splash window: a borderless 499 by 350 picture with the product's name on it, shown at
// start-up and again by Help > About. It closes on a click on the picture or at the next tick of
// its timer, which starts when the window is created and is never stopped: shown again later, the
// window may therefore stay for less than a full interval.
//
// The picture is a JPEG in the program's resources, decoded with libjpeg.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <cstddef>
#include <span>

class QLabel;

namespace vestrand::ui {

// Decodes a baseline or progressive JPEG (greyscale or colour) into an RGB image; a null image
// when the data is not a JPEG libjpeg can read.
[[nodiscard]] QImage DecodeJpeg(std::span<const std::byte> data);

// The splash picture of the program's resources, decoded; null if it cannot be read.
[[nodiscard]] QImage SplashPicture();

class SplashWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 499;
  static constexpr int kHeight = 350;
  static constexpr int kIntervalMs = 5000;

  // intervalMs: the timer's interval (tests shorten it).
  explicit SplashWindow(QWidget* parent = nullptr, int intervalMs = kIntervalMs);

  // Shows the window modally; returns when it closes (click or timer tick).
  void ShowModal();

  [[nodiscard]] QLabel* Picture() const { return picture_; }
  [[nodiscard]] QLabel* NameLabel() const { return name_; }
  [[nodiscard]] QTimer& Timer() { return timer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TimerTick();

  QLabel* picture_ = nullptr;
  QLabel* name_ = nullptr;
  QTimer timer_;
};

}  // namespace vestrand::ui
