/*
 * Shows the debug trace in a small tool window that is positioned by hand in a screen corner.
 * Lines go straight into the list widget, shown or not. Corner and size are kept as state, and
 * each change to either, like each showing, goes through Place, which works out the position anew.
 */
#include "ui/dialogs/debug_box.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

namespace vestrand::ui {

DebugBox::DebugBox(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Debug Box"));
  list_ = new QListWidget(this);
  QFont font = list_->font();
  font.setPointSize(7);
  list_->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  resize(size_);
  hide();
}

void DebugBox::AddLine(std::string line) {
  QString text = QString::fromStdString(line);
  if (TimeStamp) {
    text = QLocale().toString(QTime::currentTime(), QLocale::LongFormat) + " - " + text;
  }
  list_->addItem(text);
  list_->setCurrentRow(list_->count() - 1);
}

QPoint DebugBox::CornerPosition(Corner corner, const QRect& screen, QSize window) {
  // Computed from left plus width because QRect::right() is one pixel less. On a 1920 pixel wide
  // screen starting at 0, a 250 pixel window gets x = 1670.
  const int right = screen.left() + screen.width() - window.width();
  const int bottom = screen.top() + screen.height() - window.height();
  switch (corner) {
    case Corner::TopLeft:
      return screen.topLeft();
    case Corner::BottomLeft:
      return {screen.left(), bottom};
    case Corner::TopRight:
      return {right, screen.top()};
    case Corner::BottomRight:
      return {right, bottom};
  }
  return screen.topLeft();
}

void DebugBox::Place() {
  resize(size_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) move(CornerPosition(corner_, screen->geometry(), size_));
}

void DebugBox::SetBoxVisible(bool visible) {
  // Hidden first in both cases, so the window is resized and moved out of sight.
  hide();
  if (!visible) return;
  Place();
  show();
}

void DebugBox::SetCorner(Corner corner) {
  corner_ = corner;
  Place();
}

void DebugBox::SetBoxSize(QSize size) {
  size_ = size;
  Place();
}

}  // namespace vestrand::ui
