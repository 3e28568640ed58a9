// A hex dump of a byte source: one line per BytesPerLine bytes, an offset column, the bytes in
// hex and as characters, and a highlighted current line.
//
// Only the lines being painted are read from the source. The vertical scroll bar always runs from
// 0 to 65535, one unit standing for ScrollScale lines, so files of any size fit it. Moving the top
// line by one line scrolls the pixels already drawn and repaints only the line strip uncovered.
// The control refers to its source without owning it.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QRegion>
#include <cstdint>

#include "ui/viewer/byte_source.h"

namespace vestrand::ui {

class THexDump final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Cells a line offset takes when ShowOffsets is on.
  static constexpr int kOffsetCells = 10;
  static constexpr int kMaxBytesPerLine = 16;
  static constexpr int kScrollRange = 65536;

  explicit THexDump(QWidget* parent = nullptr);

  // Attaches source (none: nullptr), goes back to the first line and repaints everything.
  void SetStream(ByteSource* source);
  [[nodiscard]] bool HasStream() const { return source_ != nullptr; }

  // Works out LinesPerPage, BytesPerLine and LineCount from the client size and the data size.
  void CalcLayout();
  // Sets ScrollScale and the scroll bar to the data's lines.
  void UpdateScrollRange();
  void SetTopLine(std::int64_t line);
  void SetCurrentLine(std::int64_t line);
  // Moves the top line so that the current line is wholly visible. True when it had to move.
  bool EnsureCurrentVisible();

  // 0: 3 character cells per byte (hex only); 1: 4 cells per byte (hex and characters).
  void SetDisplayMode(int mode);
  void SetShowOffsets(bool show);

  [[nodiscard]] std::uint64_t DataSize() const { return dataSize_; }
  [[nodiscard]] std::int64_t TopLine() const { return topLine_; }
  [[nodiscard]] std::int64_t CurrentLine() const { return currentLine_; }
  [[nodiscard]] std::int64_t LineCount() const { return lineCount_; }
  [[nodiscard]] int LinesPerPage() const { return linesPerPage_; }
  [[nodiscard]] int BytesPerLine() const { return bytesPerLine_; }
  [[nodiscard]] int LineHeight() const { return lineHeight_; }
  [[nodiscard]] int CharWidth() const { return charWidth_; }
  [[nodiscard]] int DisplayMode() const { return displayMode_; }
  [[nodiscard]] bool ShowOffsets() const { return showOffsets_; }
  [[nodiscard]] double ScrollScale() const { return scrollScale_; }

  // The text of a line as it is drawn (reads its bytes); empty beyond the data.
  [[nodiscard]] QString LineText(std::int64_t line);
  // The part of the viewport the last move or change asked to be repainted.
  [[nodiscard]] QRect LastInvalidated() const { return lastInvalidated_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  void MeasureFont();
  // Lays the lines out again after a change of size, font or format, keeping the byte at the top
  // and the current byte in view.
  void Relayout();
  void SyncScrollBar();
  void InvalidateAll();
  void InvalidateLine(std::int64_t line);
  void ScrollBarAction(int action);
  void MoveCurrentBy(std::int64_t lines);
  [[nodiscard]] QRect LineRect(std::int64_t line) const;
  [[nodiscard]] QString FormatLine(std::int64_t line, std::span<const std::byte> bytes,
                                   std::size_t available) const;

  ByteSource* source_ = nullptr;
  std::uint64_t dataSize_ = 0;
  std::int64_t topLine_ = 0;
  std::int64_t currentLine_ = 0;
  std::int64_t lineCount_ = 0;
  double scrollScale_ = 0.0;
  int linesPerPage_ = 1;
  int bytesPerLine_ = kMaxBytesPerLine;
  int lineHeight_ = 0;
  int charWidth_ = 0;
  int displayMode_ = 1;
  bool showOffsets_ = true;
  bool followingScrollBar_ = false;  // the scroll bar moved itself: do not move it back
  bool updatingScrollBar_ = false;   // the scroll bar is being moved to the top line
  // A paint reads its lines before it paints. A read may ask what to do about a bad sector, and
  // the areas asked to be painted meanwhile are painted once the read is over.
  bool reading_ = false;
  QRegion paintedLater_;
  int wheelRemainder_ = 0;  // wheel angle not yet turned into lines
  QRect lastInvalidated_;
};

}  // namespace vestrand::ui
