// The hex dump control: how its lines are laid out, how it scrolls, what it repaints and which
// bytes it reads, over a byte source that records its reads.
#include "ui/viewer/hex_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <vector>

namespace vestrand::test {
namespace {

using ui::THexDump;

// size bytes, each the low byte of its offset; only the first `deliverable` can be read.
// Every read is recorded.
class CountingSource final : public ui::ByteSource {
 public:
  struct ReadCall {
    std::uint64_t Offset;
    // Count is the size of the buffer passed in, not the number of bytes delivered, so BytesRead()
    // adds up what was asked for.
    std::size_t Count;
  };

  // By default everything up to size can be read; a smaller deliverable makes Size() promise more
  // than Read() gives. The minimum keeps deliverable_ from exceeding size_.
  explicit CountingSource(std::uint64_t size,
                          std::uint64_t deliverable = std::numeric_limits<std::uint64_t>::max())
      : size_(size), deliverable_(std::min(size, deliverable)) {}

  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  [[nodiscard]] std::size_t Read(std::uint64_t offset, std::span<std::byte> buffer) override {
    // The call is recorded before the range check, so a read that delivers nothing still counts.
    Reads.push_back({offset, buffer.size()});
    // Without this return the unsigned difference below would wrap around for an offset beyond
    // deliverable_.
    if (offset >= deliverable_) return 0;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), deliverable_ - offset));
    for (std::size_t i = 0; i < count; ++i)
      buffer[i] = static_cast<std::byte>(offset + i);
    return count;
  }

  [[nodiscard]] std::uint64_t BytesRead() const {
    std::uint64_t total = 0;
    for (const auto& call : Reads)
      total += call.Count;
    return total;
  }

  std::vector<ReadCall> Reads;

 private:
  std::uint64_t size_;
  std::uint64_t deliverable_;
};

// Records the regions the viewport is asked to paint.
class PaintRecorder final : public QObject {
 public:
  explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    // Regions are united, so several paint events between two resets add up to one region.
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    // Returning false passes the event on, so the viewport still paints and the reads of that
    // paint take place.
    return false;
  }
  QRegion Painted;
};

// Shows the control with a viewport of exactly width by height pixels.
void ShowWithViewport(THexDump& view, int width, int height) {
  // The control is shown before measuring, because the frame is the difference between the laid
  // out sizes of control and viewport. A failed ASSERT here returns from this helper only, not
  // from the calling test.
  view.show();
  const QSize frame = view.size() - view.viewport()->size();
  view.resize(width + frame.width(), height + frame.height());
  ASSERT_EQ(view.viewport()->size(), QSize(width, height));
}

// A width of cells character cells, with some pixels to spare that do not make another cell.
int CellsWide(const THexDump& view, int cells) {
  // The spare half cell must vanish in a division by the cell width: with cells of 8 pixels, 74
  // cells give 596 pixels, and 596 / 8 is 74 again.
  return cells * view.CharWidth() + view.CharWidth() / 2;
}

struct LayoutCase {
  const char* Name;
  std::uint64_t DataSize;
  int Cells;
  int DisplayMode;
  bool ShowOffsets;
  int BytesPerLine;
  std::int64_t LineCount;
};

TEST(HexDumpLayout, BytesPerLineFollowTheWidthAndLinesTheData) {
  // The offset column takes 10 cells and a byte takes 3 in the hex part plus 1 as a character, so
  // 16 bytes need 74 cells. With 73 cells, (73 - 10) / 4 leaves 15 bytes. Without offsets and
  // characters a byte takes 3 cells, so 47 cells hold 15. Line counts round up: 100 bytes at 16
  // per line make 7 lines.
  const LayoutCase cases[] = {
      {"33 bytes at 16 per line", 33, 10 + 4 * 16, 1, true, 16, 3},
      {"one cell short of 16 bytes", 33, 10 + 4 * 16 - 1, 1, true, 15, 3},
      {"32 bytes fill two lines", 32, 10 + 4 * 16, 1, true, 16, 2},
      {"very narrow still shows a byte", 33, 0, 1, true, 1, 33},
      {"very wide shows at most 16", 33, 400, 1, true, 16, 3},
      {"hex only without offsets", 100, 3 * 16, 0, false, 16, 7},
      {"hex only, one cell short", 100, 3 * 16 - 1, 0, false, 15, 7},
      {"no data, no lines", 0, 10 + 4 * 16, 1, true, 16, 0},
  };
  for (const LayoutCase& test : cases) {
    SCOPED_TRACE(test.Name);
    CountingSource source(test.DataSize);
    THexDump view;
    view.SetDisplayMode(test.DisplayMode);
    view.SetShowOffsets(test.ShowOffsets);
    view.SetStream(&source);
    ShowWithViewport(view, CellsWide(view, test.Cells), 10 * view.LineHeight());
    EXPECT_EQ(view.BytesPerLine(), test.BytesPerLine);
    EXPECT_EQ(view.LineCount(), test.LineCount);
    EXPECT_DOUBLE_EQ(view.ScrollScale(), static_cast<double>(test.LineCount) / 65536);
  }
}

TEST(HexDumpLayout, APartlyVisibleLastLineCountsToThePage) {
  CountingSource source(1000);
  THexDump view;
  view.SetStream(&source);
  // The page is the whole lines that fit plus one, even when the height is an exact multiple and
  // the extra line has no visible pixels: both heights give 10 + 1.
  for (const int extra : {0, view.LineHeight() - 1}) {
    ShowWithViewport(view, CellsWide(view, 74), 10 * view.LineHeight() + extra);
    EXPECT_EQ(view.LinesPerPage(), 11) << extra;
  }
}

struct LineCase {
  const char* Name;
  std::uint64_t DataSize;
  std::uint64_t Deliverable;
  std::int64_t Line;
  const char* Text;
};

TEST(HexDumpLayout, LinesShowOffsetHexAndCharacters) {
  const LineCase cases[] = {
      {"a whole line", 0x60, 0x60, 4,
       "00000040  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F @ABCDEFGHIJKLMNO"},
      {"control bytes as dots", 0x60, 0x60, 0,
       "00000000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ................"},
      {"the last line is cut at the data's end", 0x45, 0x45, 4,
       "00000040  40 41 42 43 44                                  @ABCD           "},
      {"bytes the source does not deliver", 0x45, 0x42, 4,
       "00000040  40 41 ?? ?? ??                                  @A???           "},
      {"beyond the data", 0x45, 0x45, 5, ""},
  };
  for (const LineCase& test : cases) {
    SCOPED_TRACE(test.Name);
    CountingSource source(test.DataSize, test.Deliverable);
    THexDump view;
    view.SetStream(&source);
    ShowWithViewport(view, CellsWide(view, 80), 10 * view.LineHeight());
    // The expected texts assume 16 bytes per line, which is also the most a line holds, so the
    // spare cells of the 80 change nothing.
    ASSERT_EQ(view.BytesPerLine(), 16);
    EXPECT_EQ(view.LineText(test.Line).toStdString(), test.Text);
  }
}

// A thousand lines in a viewport of exactly twenty, so a page holds 21 lines, the last one
// partly, and the current line stays within the first 20.
class HexDumpScrolling : public ::testing::Test {
 protected:
  HexDumpScrolling() {
    view_.SetStream(&source_);
    ShowWithViewport(view_, CellsWide(view_, 74), kRows * view_.LineHeight());
  }

  static constexpr int kRows = 20;
  // The source is declared before the view, so it is destroyed after the view that holds a pointer
  // to it.
  CountingSource source_{16 * 1000};
  THexDump view_;
};

struct KeysCase {
  const char* Name;
  std::vector<QKeyCombination> Keys;
  std::int64_t TopLine;
  std::int64_t CurrentLine;
};

TEST_F(HexDumpScrolling, KeysMoveTheCurrentLineAndKeepItVisible) {
  ASSERT_EQ(view_.LinesPerPage(), kRows + 1);
  const auto down = QKeyCombination(Qt::Key_Down);
  const auto ctrl = Qt::ControlModifier;
  const KeysCase cases[] = {
      {"down", {down}, 0, 1},
      {"up at the start", {QKeyCombination(Qt::Key_Up)}, 0, 0},
      {"down past the last whole line scrolls one line", std::vector<QKeyCombination>(kRows, down),
       1, kRows},
      {"page down", {QKeyCombination(Qt::Key_PageDown)}, kRows, kRows},
      {"page down and up",
       {QKeyCombination(Qt::Key_PageDown), QKeyCombination(Qt::Key_PageUp)},
       0,
       0},
      {"end goes to the last whole line", {QKeyCombination(Qt::Key_End)}, 0, kRows - 1},
      {"ctrl+end goes to the last line",
       {QKeyCombination(ctrl, Qt::Key_End)},
       999 - kRows + 1,
       999},
      {"home goes to the top line",
       {QKeyCombination(ctrl, Qt::Key_End), QKeyCombination(Qt::Key_Home)},
       999 - kRows + 1,
       999 - kRows + 1},
      {"ctrl+home goes to the first line",
       {QKeyCombination(ctrl, Qt::Key_End), QKeyCombination(ctrl, Qt::Key_Home)},
       0,
       0},
      {"page down at the end keeps the last line on top",
       {QKeyCombination(ctrl, Qt::Key_End), QKeyCombination(Qt::Key_PageDown)},
       999,
       999},
  };
  for (const KeysCase& test : cases) {
    SCOPED_TRACE(test.Name);
    view_.SetCurrentLine(0);
    view_.SetTopLine(0);
    for (const QKeyCombination key : test.Keys) {
      QTest::keyClick(&view_, key.key(), key.keyboardModifiers());
    }
    EXPECT_EQ(view_.TopLine(), test.TopLine);
    EXPECT_EQ(view_.CurrentLine(), test.CurrentLine);
  }
}

TEST_F(HexDumpScrolling, TheWheelScrollsByWholeNotches) {
  // Qt gives the wheel angle in eighths of a degree, 120 for a usual notch, and negative angles
  // scroll down. The pixel delta stays empty so that only the angle counts.
  const auto turn = [this](int angle) {
    QWheelEvent event(QPointF(5, 5), view_.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &event);
  };
  const int lines = QApplication::wheelScrollLines();
  turn(-120);
  EXPECT_EQ(view_.TopLine(), lines);
  // Half a notch moves nothing but is remembered; the next half completes it. With 3 lines per
  // notch the top line goes 3, 3, 6, and two notches back return it to 0.
  turn(-60);
  EXPECT_EQ(view_.TopLine(), lines);
  turn(-60);
  EXPECT_EQ(view_.TopLine(), 2 * lines);
  turn(240);
  EXPECT_EQ(view_.TopLine(), 0);
  EXPECT_EQ(view_.CurrentLine(), 0);
}

TEST_F(HexDumpScrolling, TheScrollBarStandsForScrollScaleLinesPerUnit) {
  QScrollBar& bar = *view_.verticalScrollBar();
  EXPECT_EQ(bar.minimum(), 0);
  // The range is fixed, whatever the number of lines. Here a unit stands for 1000 / 65536, about
  // 0.015 lines.
  EXPECT_EQ(bar.maximum(), 65535);
  view_.SetTopLine(500);
  EXPECT_EQ(bar.value(), 32768);  // 500 lines of 1000
  bar.setValue(6554);
  EXPECT_EQ(view_.TopLine(), 100);
  // A step moves by a whole line although a single unit is far less than one, so it cannot be a
  // plain change of the value by 1.
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view_.TopLine(), 101);
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view_.TopLine(), 101 + kRows);
  // The maximum gives 65535 * 1000 / 65536 = 999.98, cut to 999, so the last line can be reached
  // but not passed.
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view_.TopLine(), 999);
  view_.SetTopLine(-5);
  EXPECT_EQ(view_.TopLine(), 0);
  EXPECT_EQ(bar.value(), 0);
}

TEST_F(HexDumpScrolling, OneLineRepaintsOneStripAndAPageEverything) {
  // The first full paint must be over before the recorder is installed, or it would be counted as
  // part of the first move.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  QCoreApplication::processEvents();
  const int width = view_.viewport()->width();
  const int height = kRows * view_.LineHeight();
  const QRect bottomStrip(0, height - view_.LineHeight(), width, view_.LineHeight());
  const QRect topStrip(0, 0, width, view_.LineHeight());
  PaintRecorder recorder(*view_.viewport());
  // Both records are emptied before the move, and the event loop then delivers the pending paint,
  // so they hold what this one move caused.
  const auto moveTo = [&](std::int64_t line) {
    recorder.Painted = QRegion();
    source_.Reads.clear();
    view_.SetTopLine(line);
    QCoreApplication::processEvents();
  };

  moveTo(1);
  EXPECT_EQ(view_.LastInvalidated(), bottomStrip);
  EXPECT_EQ(recorder.Painted, QRegion(bottomStrip));
  // Only the line that came into view is read.
  ASSERT_EQ(source_.Reads.size(), 1u);
  EXPECT_EQ(source_.Reads[0].Offset, 16u * (1 + kRows - 1));
  EXPECT_EQ(source_.Reads[0].Count, 16u);

  moveTo(0);
  EXPECT_EQ(view_.LastInvalidated(), topStrip);
  EXPECT_EQ(recorder.Painted, QRegion(topStrip));

  // A move by all 20 rows leaves nothing on screen that could be reused.
  moveTo(kRows);
  EXPECT_EQ(view_.LastInvalidated(), view_.viewport()->rect());
  EXPECT_EQ(recorder.Painted, QRegion(view_.viewport()->rect()));
}

TEST(HexDumpReading, OnlyTheVisibleLinesAreRead) {
  // The largest file FAT can hold: nothing but what is shown may be read of it.
  CountingSource source(std::numeric_limits<std::uint32_t>::max());
  THexDump view;
  view.SetStream(&source);
  ShowWithViewport(view, CellsWide(view, 74), 20 * view.LineHeight());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const std::uint64_t page = std::uint64_t{16} * static_cast<std::uint64_t>(view.LinesPerPage());
  // The size rounds up to 2^28 lines, so the middle and the end check offsets far beyond the first
  // page and, at the last line, a page that runs past the data.
  for (const std::int64_t top : {std::int64_t{0}, view.LineCount() / 2, view.LineCount() - 1}) {
    SCOPED_TRACE(top);
    view.SetTopLine(top);
    // The record is emptied after the move and repaint() paints at once, so the reads below belong
    // to one full paint.
    source.Reads.clear();
    view.viewport()->repaint();
    const std::uint64_t first = std::uint64_t{16} * static_cast<std::uint64_t>(view.TopLine());
    // Without any read the loop below would pass without checking anything.
    ASSERT_FALSE(source.Reads.empty());
    EXPECT_LE(source.BytesRead(), page);
    for (const auto& call : source.Reads) {
      EXPECT_GE(call.Offset, first);
      EXPECT_LE(call.Offset + call.Count, first + page);
    }
  }
}

TEST(HexDumpReading, ANewStreamStartsAtTheTopAndNoneReadsNothing) {
  CountingSource first(16 * 100);
  CountingSource second(10);
  THexDump view;
  view.SetStream(&first);
  ShowWithViewport(view, CellsWide(view, 74), 10 * view.LineHeight());
  view.SetCurrentLine(50);
  ASSERT_GT(view.TopLine(), 0);
  view.SetStream(&second);
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.CurrentLine(), 0);
  EXPECT_EQ(view.LineCount(), 1);
  view.SetStream(nullptr);
  EXPECT_FALSE(view.HasStream());
  EXPECT_EQ(view.LineCount(), 0);
  // After the stream is taken away, a repaint must not go back to the source that was set before.
  second.Reads.clear();
  view.viewport()->repaint();
  EXPECT_TRUE(second.Reads.empty());
}

}  // namespace
}  // namespace vestrand::test
