/*
 * Draws a byte source as rows of hex and characters in a scroll area whose bar is a scaled picture
 * of the top line. CalcLayout turns viewport and font size into lines per page, bytes per line and
 * line count, and UpdateScrollRange derives the lines per bar unit from them. Keys, wheel, mouse
 * and bar actions end in SetTopLine or SetCurrentLine, which clamp the position. paintEvent reads
 * the exposed lines in one call and draws them. A new line width for the same source goes through
 * Relayout, because a line number then stands for other bytes.
 */
#include "ui/viewer/hex_dump.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vestrand::ui {
namespace {

constexpr int kWheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree
constexpr char kHexDigits[] = "0123456789ABCDEF";

[[nodiscard]] QChar ShownCharacter(std::byte value) {
  const auto code = std::to_integer<unsigned char>(value);
  return code >= 0x20 && code < 0x7F ? QChar(code) : QChar(u'.');
}

}  // namespace

THexDump::THexDump(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setRange(0, kScrollRange - 1);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &THexDump::ScrollBarAction);
  MeasureFont();
  CalcLayout();
  UpdateScrollRange();
}

// The size is asked for once and kept in dataSize_. The source has to stay alive until it is
// replaced or detached with nullptr. Both lines go to 0 before CalcLayout, since 0 fits whatever
// line count comes out.
void THexDump::SetStream(ByteSource* source) {
  source_ = source;
  dataSize_ = source != nullptr ? source->Size() : 0;
  SetCurrentLine(0);
  SetTopLine(0);
  CalcLayout();
  InvalidateAll();
  UpdateScrollRange();
}

void THexDump::CalcLayout() {
  if (lineHeight_ <= 0 || charWidth_ <= 0) return;
  // Counts the partly visible row at the bottom too: 400 pixels at 16 per line give 26, of which
  // linesPerPage_ - 1 = 25 are whole.
  linesPerPage_ = viewport()->height() / lineHeight_ + 1;
  const int cells = viewport()->width() / charWidth_ - (showOffsets_ ? kOffsetCells : 0);
  const int cellsPerByte = displayMode_ == 0 ? 3 : 4;
  // With offsets and characters on, 50 cells leave 40, which hold 10 bytes; 100 cells would hold
  // 22 and are cut to 16. The lower bound keeps the divisions by bytesPerLine_ valid in a very
  // narrow viewport.
  bytesPerLine_ = std::clamp(cells / cellsPerByte, 1, kMaxBytesPerLine);
  const auto perLine = static_cast<std::uint64_t>(bytesPerLine_);
  // Rounds up without adding to dataSize_, which could overflow: 33 bytes at 16 per line make 3
  // lines.
  lineCount_ = static_cast<std::int64_t>(dataSize_ / perLine + (dataSize_ % perLine != 0 ? 1 : 0));
}

void THexDump::UpdateScrollRange() {
  scrollScale_ = static_cast<double>(lineCount_) / kScrollRange;
  QScrollBar* bar = verticalScrollBar();
  // A new range can alter the bar's value, and that signal would come back as scrollContentsBy and
  // move the top line.
  const QSignalBlocker blocker(bar);
  bar->setRange(0, kScrollRange - 1);
  const double page = scrollScale_ > 0 ? (linesPerPage_ - 1) / scrollScale_ : kScrollRange;
  bar->setPageStep(static_cast<int>(std::clamp(std::lround(page), 1L, long{kScrollRange - 1})));
  SyncScrollBar();
}

void THexDump::SyncScrollBar() {
  if (followingScrollBar_) return;
  const long position =
      scrollScale_ > 0 ? std::lround(static_cast<double>(topLine_) / scrollScale_) : 0;
  updatingScrollBar_ = true;
  verticalScrollBar()->setValue(static_cast<int>(std::clamp(position, 0L, long{kScrollRange - 1})));
  updatingScrollBar_ = false;
}

void THexDump::SetTopLine(std::int64_t line) {
  if (line == topLine_) return;
  line = std::clamp<std::int64_t>(line, 0, std::max<std::int64_t>(lineCount_ - 1, 0));
  if (line == topLine_) return;
  const std::int64_t moved = line - topLine_;
  topLine_ = line;
  SyncScrollBar();
  if (moved != 1 && moved != -1) {
    InvalidateAll();
    return;
  }
  // One line: keep what stays visible and paint only the strip that comes into view.
  const QRect area = viewport()->rect();
  // Going down one 16-pixel line shifts the picture up by 16. scroll() itself has the uncovered
  // strip repainted; lastInvalidated_ just records it.
  viewport()->scroll(0, moved == 1 ? -lineHeight_ : lineHeight_);
  lastInvalidated_ = moved == 1 ? QRect(0, area.height() - lineHeight_, area.width(), lineHeight_)
                                : QRect(0, 0, area.width(), lineHeight_);
}

void THexDump::SetCurrentLine(std::int64_t line) {
  if (line == currentLine_) return;
  line = std::max<std::int64_t>(line, 0);
  if (currentLine_ >= topLine_ && currentLine_ <= topLine_ + linesPerPage_ - 2) {
    InvalidateLine(currentLine_);
  }
  currentLine_ = std::min(line, std::max<std::int64_t>(lineCount_ - 1, 0));
  InvalidateLine(currentLine_);
  EnsureCurrentVisible();
}

bool THexDump::EnsureCurrentVisible() {
  if (currentLine_ < topLine_) {
    SetTopLine(currentLine_);
    return true;
  }
  if (currentLine_ >= topLine_ + linesPerPage_ - 1) {
    SetTopLine(currentLine_ - linesPerPage_ + 2);
    return true;
  }
  return false;
}

void THexDump::SetDisplayMode(int mode) {
  displayMode_ = mode == 0 ? 0 : 1;
  Relayout();
}

void THexDump::SetShowOffsets(bool show) {
  showOffsets_ = show;
  Relayout();
}

QString THexDump::LineText(std::int64_t line) {
  if (source_ == nullptr || line < 0 || line >= lineCount_) return {};
  std::vector<std::byte> bytes(static_cast<std::size_t>(bytesPerLine_));
  const std::size_t read = source_->Read(
      static_cast<std::uint64_t>(line) * static_cast<std::uint64_t>(bytesPerLine_), bytes);
  return FormatLine(line, bytes, read);
}

QString THexDump::FormatLine(std::int64_t line, std::span<const std::byte> bytes,
                             std::size_t available) const {
  const std::uint64_t first =
      static_cast<std::uint64_t>(line) * static_cast<std::uint64_t>(bytesPerLine_);
  QString text;
  if (showOffsets_) {
    text += QStringLiteral("%1").arg(first, 8, 16, QChar(u'0')).toUpper();
    text += QString(kOffsetCells - 8, u' ');
  }
  QString characters;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (first + i >= dataSize_) {
      text += QStringLiteral("   ");
      characters += u' ';
    } else if (i >= available) {
      // Promised by the size but not delivered by the source.
      text += QStringLiteral("?? ");
      characters += u'?';
    } else {
      const auto value = std::to_integer<unsigned>(bytes[i]);
      text += QChar(kHexDigits[value >> 4]);
      text += QChar(kHexDigits[value & 0xF]);
      text += u' ';
      characters += ShownCharacter(bytes[i]);
    }
  }
  if (displayMode_ == 1) text += characters;
  return text;
}

QRect THexDump::LineRect(std::int64_t line) const {
  const auto row = static_cast<int>(std::clamp<std::int64_t>(line - topLine_, -1, linesPerPage_));
  return {0, row * lineHeight_, viewport()->width(), lineHeight_};
}

void THexDump::InvalidateAll() {
  lastInvalidated_ = viewport()->rect();
  viewport()->update();
}

void THexDump::InvalidateLine(std::int64_t line) {
  if (line < topLine_ || line >= topLine_ + linesPerPage_) return;
  lastInvalidated_ = LineRect(line);
  viewport()->update(lastInvalidated_);
}

void THexDump::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect();
  if (reading_) {
    paintedLater_ += area;
    return;
  }
  const std::int64_t first = lineHeight_ > 0 ? topLine_ + area.top() / lineHeight_ : 0;
  const std::int64_t last =
      lineHeight_ > 0 ? std::min(topLine_ + area.bottom() / lineHeight_, lineCount_ - 1) : -1;
  const bool drawsLines = source_ != nullptr && first <= last;

  // The lines to paint, read in one go before any painting starts.
  const auto perLine = static_cast<std::size_t>(bytesPerLine_);
  std::vector<std::byte> bytes(drawsLines ? static_cast<std::size_t>(last - first + 1) * perLine
                                          : 0);
  std::size_t read = 0;
  if (drawsLines) {
    reading_ = true;
    read = source_->Read(static_cast<std::uint64_t>(first) * perLine, bytes);
    reading_ = false;
  }
  if (!paintedLater_.isEmpty()) {
    viewport()->update(paintedLater_);
    paintedLater_ = QRegion();
  }

  // Opened after the read, so no painter is active on the viewport while a nested paint event may
  // arrive.
  QPainter painter(viewport());
  painter.fillRect(area, palette().base());
  if (!drawsLines) return;
  const QFontMetrics metrics(font());
  painter.setFont(font());
  for (std::int64_t line = first; line <= last; ++line) {
    const auto index = static_cast<std::size_t>(line - first);
    const std::span<const std::byte> lineBytes =
        std::span<const std::byte>(bytes).subspan(index * perLine, perLine);
    // The share of the read that falls to this line: 40 bytes at 16 per line leave 8 for index 2
    // and 0 for index 3. The comparison comes first because the unsigned subtraction would wrap.
    const std::size_t available =
        read > index * perLine ? std::min(read - index * perLine, perLine) : 0;
    const QRect strip = LineRect(line);
    const bool current = line == currentLine_;
    if (current) painter.fillRect(strip, palette().highlight());
    painter.setPen(current ? palette().highlightedText().color() : palette().text().color());
    painter.drawText(charWidth_ / 2, strip.top() + metrics.ascent(),
                     FormatLine(line, lineBytes, available));
  }
}

void THexDump::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void THexDump::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    MeasureFont();
    Relayout();
  }
}

void THexDump::MeasureFont() {
  const QFontMetrics metrics(font());
  lineHeight_ = std::max(metrics.height(), 1);
  charWidth_ = std::max(metrics.horizontalAdvance(QChar(u'0')), 1);
}

void THexDump::Relayout() {
  const auto oldPerLine = static_cast<std::uint64_t>(bytesPerLine_);
  const std::uint64_t topByte = static_cast<std::uint64_t>(topLine_) * oldPerLine;
  const std::uint64_t currentByte = static_cast<std::uint64_t>(currentLine_) * oldPerLine;
  CalcLayout();
  const auto perLine = static_cast<std::uint64_t>(bytesPerLine_);
  const std::int64_t lastLine = std::max<std::int64_t>(lineCount_ - 1, 0);
  // Set directly: SetTopLine could take its one-line shortcut and scroll pixels drawn in the old
  // format.
  topLine_ = std::min(static_cast<std::int64_t>(topByte / perLine), lastLine);
  currentLine_ = std::min(static_cast<std::int64_t>(currentByte / perLine), lastLine);
  UpdateScrollRange();
  EnsureCurrentVisible();
  InvalidateAll();
}

void THexDump::MoveCurrentBy(std::int64_t lines) {
  SetCurrentLine(currentLine_ + lines);
}

void THexDump::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  const std::int64_t page = std::max(linesPerPage_ - 1, 1);
  switch (event->key()) {
    case Qt::Key_Up:
      MoveCurrentBy(-1);
      break;
    case Qt::Key_Down:
      MoveCurrentBy(1);
      break;
    // Moving the top line by the same page first keeps the current line in its row: with 25 whole
    // lines, top 50 and current 60 become 25 and 35.
    case Qt::Key_PageUp:
      SetTopLine(topLine_ - page);
      MoveCurrentBy(-page);
      break;
    case Qt::Key_PageDown:
      SetTopLine(topLine_ + page);
      MoveCurrentBy(page);
      break;
    case Qt::Key_Home:
      SetCurrentLine(control ? 0 : topLine_);
      break;
    case Qt::Key_End:
      SetCurrentLine(control ? lineCount_ - 1 : topLine_ + std::max(linesPerPage_ - 2, 0));
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void THexDump::wheelEvent(QWheelEvent* event) {
  // Small steps of a touchpad add up: 50 + 50 + 50 make one notch and leave 30 for the next event.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / kWheelStep;
  wheelRemainder_ %= kWheelStep;
  if (notches != 0) SetTopLine(topLine_ - std::int64_t{notches} * QApplication::wheelScrollLines());
  event->accept();
}

void THexDump::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton && lineHeight_ > 0) {
    const auto row = static_cast<std::int64_t>(event->position().y()) / lineHeight_;
    if (topLine_ + row < lineCount_) SetCurrentLine(topLine_ + row);
  }
  event->accept();
}

void THexDump::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The scroll bar was dragged or set from outside: follow it, painting ourselves.
  if (updatingScrollBar_) return;
  // SetTopLine ends in SyncScrollBar, which must leave a bar under the user's hand where it is
  // instead of snapping it to the rounded line.
  followingScrollBar_ = true;
  SetTopLine(std::llround(verticalScrollBar()->value() * scrollScale_));
  followingScrollBar_ = false;
}

// One bar unit can stand for many lines or for a small fraction of one, so steps and pages become
// line moves here.
void THexDump::ScrollBarAction(int action) {
  const std::int64_t page = std::max(linesPerPage_ - 1, 1);
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      SetTopLine(topLine_ + 1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      SetTopLine(topLine_ - 1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      SetTopLine(topLine_ + page);
      break;
    case QAbstractSlider::SliderPageStepSub:
      SetTopLine(topLine_ - page);
      break;
    case QAbstractSlider::SliderToMinimum:
      SetTopLine(0);
      break;
    case QAbstractSlider::SliderToMaximum:
      SetTopLine(lineCount_ - 1);
      break;
    default:
      return;  // dragging: the new value arrives through scrollContentsBy
  }
  // Steps move by lines, not by scroll bar units: keep the bar where the top line put it.
  verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

}  // namespace vestrand::ui
