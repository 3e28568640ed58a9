// The debug box: a stay-on-top list window showing the debug trace, one line per text, which
// ordinary users never see. It is a sink of the engine's DebugTrace; the lines accumulate for the
// whole run whether the window shows or not.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>

#include "disk/debug_trace.h"

class QListWidget;

namespace vestrand::ui {

class DebugBox final : public QWidget, public disk::DebugSink {
  Q_OBJECT

 public:
  enum class Corner { TopLeft, BottomLeft, TopRight, BottomRight };

  // A hidden window, captioned "Debug Box", 250 by 200, in the top right corner.
  explicit DebugBox(QWidget* parent = nullptr);

  // Appends the line (after the time and " - " when TimeStamp is set) and scrolls to it.
  void AddLine(std::string line) override;
  bool TimeStamp = false;

  // Hides the window, or hides it, places it in its corner with its size and shows it.
  void SetBoxVisible(bool visible);
  void SetCorner(Corner corner);
  void SetBoxSize(QSize size);
  [[nodiscard]] Corner CornerOfBox() const { return corner_; }

  // Where a window of the given size stands in a corner of a screen area.
  [[nodiscard]] static QPoint CornerPosition(Corner corner, const QRect& screen, QSize window);

  [[nodiscard]] QListWidget* Lines() const { return list_; }

 private:
  void Place();

  Corner corner_ = Corner::TopRight;
  QSize size_{250, 200};
  QListWidget* list_ = nullptr;
};

}  // namespace vestrand::ui
