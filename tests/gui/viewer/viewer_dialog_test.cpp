// The viewer dialog over an image made by the fixture scripts: deleted and live files shown as
// text and as a hex dump, with the FAT mode the caller chose, and the reads behind them.
#include "ui/viewer/viewer_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fat/fat_items.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/viewer/hex_dump.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using fat::kConsecutiveClusters;
using ui::TViewerDialog;
using ui::ViewMode;

const fs::path kFat16 = kTestImages / "fat16.img";  // 1 KiB clusters
constexpr std::size_t kClusterBytes = 1024;

// Reads the expected contents from the folder beside the image. A file that cannot be opened gives
// an empty vector rather than an error, so callers have to check the size where that matters.
std::vector<std::byte> Original(const std::string& path) {
  std::ifstream in(kFat16.string() + ".files/" + path, std::ios::binary);
  // Stream buffer iterators take the bytes unformatted, so white space is not skipped.
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

// The bytes a hex dump line shows: the two-digit groups after the offset column.
std::vector<std::byte> BytesOfLine(const QString& line, int bytesPerLine) {
  std::vector<std::byte> bytes;
  for (int i = 0; i < bytesPerLine; ++i) {
    // Group i starts 3 * i cells after the offset column, so the view must be showing offsets.
    const QString group = line.mid(ui::THexDump::kOffsetCells + 3 * i, 2);
    bool ok = false;
    const uint value = group.toUInt(&ok, 16);
    // Blanks after the end of the data and the marks for undelivered bytes are not hex digits, so
    // the line ends at the first of them and only real bytes are collected.
    if (!ok) break;
    bytes.push_back(static_cast<std::byte>(value));
  }
  return bytes;
}

// Everything the hex dump shows, line by line.
std::vector<std::byte> BytesShown(ui::THexDump& view) {
  std::vector<std::byte> bytes;
  for (std::int64_t line = 0; line < view.LineCount(); ++line) {
    // The text is asked for line by line rather than taken from the screen, so lines outside the
    // viewport are included.
    const auto part = BytesOfLine(view.LineText(line), view.BytesPerLine());
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

class ViewerDialogTest : public ::testing::Test {
 protected:
  // The guard is set up before the image is opened. As it is also declared first, it is destroyed
  // after the engine.
  ViewerDialogTest() : guard_({kFat16}) { engine_.OpenImageFile(kFat16); }

  fat::TFATdrive& Drive() { return engine_.Drive(0); }
  fat::TFATFile& File(fat::TFATDirectory* top, std::string_view path) {
    fat::TFATFile* file = FileAt(*top, path);
    EXPECT_NE(file, nullptr) << path;
    // A function that returns a reference cannot use ASSERT, so the exception ends the test here;
    // the expectation above has already reported the path.
    if (file == nullptr) throw std::runtime_error("no such file on the image");
    return *file;
  }

  // Shows file in the viewer and hands the shown dialog to inspect before it is closed.
  void View(fat::TFATFile& file, std::uint8_t fatMode, ViewMode mode,
            const std::function<void(TViewerDialog&)>& inspect) {
    // Stays false if ShowFile() never reaches the runner, in which case the expectations in
    // inspect would be skipped without notice.
    bool ran = false;
    // The runner has to exist before ShowFile() is called, since it takes the place of the modal
    // loop: it shows the dialog, inspects it and hands back the result.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
      ran = true;
      dialog.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      // The cast relies on ShowFile() running no other kind of dialog. A failed ASSERT in inspect
      // leaves only that function, so the dialog is still closed afterwards.
      inspect(static_cast<TViewerDialog&>(dialog));
      dialog.reject();
      return static_cast<int>(QDialog::Rejected);
    });
    TViewerDialog::ShowFile(nullptr, Drive(), file, fatMode, mode);
    EXPECT_TRUE(ran);
  }

  ImageGuard guard_;
  TestEngine engine_;
};

TEST_F(ViewerDialogTest, ADeletedFileInConsecutiveModeShowsItsBytes) {
  fat::TFATFile& file = File(Drive().Deleted(), "Archive/contiguous.bin");
  const std::vector<std::byte> original = Original("Archive/contiguous.bin");
  // With more than four clusters, the comparison covers the steps from one cluster to the next,
  // and an unreadable original cannot pass as an empty match.
  ASSERT_GT(original.size(), 4 * kClusterBytes);
  View(file, kConsecutiveClusters, ViewMode::Hex, [&](TViewerDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "View as hex: contiguous.bin");
    EXPECT_EQ(dialog.Notebook()->currentWidget(), dialog.HexView());
    EXPECT_TRUE(dialog.HexView()->isEnabled());
    EXPECT_EQ(dialog.HexView()->DataSize(), original.size());
    EXPECT_EQ(BytesShown(*dialog.HexView()), original);
  });
}

TEST_F(ViewerDialogTest, ADeletedFileAlongItsEmptyChainShowsOnlyItsFirstCluster) {
  // Its table entries are free: the chain ends after the first cluster, and nothing is repeated.
  fat::TFATFile& file = File(Drive().Deleted(), "Archive/contiguous.bin");
  const std::vector<std::byte> original = Original("Archive/contiguous.bin");
  // Mode 1 follows the table's chain, unlike the consecutive mode of the test before, which finds
  // the whole file.
  View(file, 1, ViewMode::Hex, [&](TViewerDialog& dialog) {
    const std::vector<std::byte> shown = BytesShown(*dialog.HexView());
    // The file is larger than four clusters, yet just 1024 bytes may be shown. This has to hold
    // before the comparison, which reads as many bytes from the original as were shown.
    ASSERT_EQ(shown.size(), kClusterBytes);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), original.begin()));
  });
}

TEST_F(ViewerDialogTest, ADeletedTextFileShowsAsText) {
  fat::TFATFile& file = File(Drive().Deleted(), "Archive/Entwurf für später.txt");
  const std::vector<std::byte> original = Original("Archive/Entwurf für später.txt");
  View(file, kConsecutiveClusters, ViewMode::Text, [&](TViewerDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "View as text: " + file.DisplayName());
    EXPECT_EQ(dialog.Notebook()->currentWidget(), dialog.TextView());
    // The page that was not asked for is disabled.
    EXPECT_FALSE(dialog.HexView()->isEnabled());
    EXPECT_TRUE(dialog.TextView()->isReadOnly());
    EXPECT_EQ(dialog.TextView()->toPlainText(), ui::DecodeFileText(original));
    // The line above uses the viewer's own decoder for the expected text, so a mistake in it would
    // go unseen; this literal checks the umlauts independently.
    EXPECT_THAT(dialog.TextView()->toPlainText().toStdString(),
                ::testing::StartsWith("Ein Entwurf, später gelöscht."));
  });
}

TEST_F(ViewerDialogTest, AnEmptyFileShowsNoLinesAndNoText) {
  fat::TFATFile& file = File(Drive().Root(), "Sizes/empty.dat");
  // Both pages are tried, since an empty file has to work in the line layout as well as in the
  // text decoder.
  View(file, Drive().ChainMode(), ViewMode::Hex,
       [](TViewerDialog& dialog) { EXPECT_EQ(dialog.HexView()->LineCount(), 0); });
  View(file, Drive().ChainMode(), ViewMode::Text,
       [](TViewerDialog& dialog) { EXPECT_TRUE(dialog.TextView()->toPlainText().isEmpty()); });
}

// Ctrl+End goes to the end of the text and Ctrl+Home back to its start, as in any text view.
TEST_F(ViewerDialogTest, CtrlEndAndCtrlHomeGoToTheEndAndTheStartOfTheText) {
  fat::TFATFile& file = File(Drive().Deleted(), "Archive/Entwurf für später.txt");
  View(file, kConsecutiveClusters, ViewMode::Text, [](TViewerDialog& dialog) {
    QPlainTextEdit* text = dialog.TextView();
    // QTextDocument counts the final paragraph separator as a character, so a text of 5 characters
    // reports 6, and the last cursor position is 5.
    const int end = text->document()->characterCount() - 1;
    // In an empty text the start and the end would be the same position and the key presses would
    // prove nothing.
    ASSERT_GT(end, 0);
    EXPECT_EQ(text->textCursor().position(), 0);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().position(), end);
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().position(), 0);
  });
}

TEST_F(ViewerDialogTest, EscapeClosesEitherPageWhichHasTheFocus) {
  fat::TFATFile& file = File(Drive().Root(), "README.TXT");
  for (const ViewMode mode : {ViewMode::Text, ViewMode::Hex}) {
    SCOPED_TRACE(mode == ViewMode::Text ? "text" : "hex");
    // No dialog result used here is -1, so the check at the end fails if the runner is never
    // called.
    int result = -1;
    // View() is not used because it closes the dialog itself, which would hide whether Escape did.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
      auto& viewer = static_cast<TViewerDialog&>(dialog);
      dialog.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      QWidget* page = viewer.Notebook()->currentWidget();
      EXPECT_EQ(dialog.focusWidget(), page);
      // The key goes to the page, not to the dialog, so the page must let Escape through for the
      // dialog to close.
      QTest::keyClick(page, Qt::Key_Escape);
      EXPECT_FALSE(dialog.isVisible());
      result = dialog.result();
      return result;
    });
    TViewerDialog::ShowFile(nullptr, Drive(), file, Drive().ChainMode(), mode);
    EXPECT_EQ(result, QDialog::Rejected);
  }
}

// Reads at any offset give what a reader from the start gets, whichever way the view moves.
struct SourceCase {
  const char* Name;
  // Chooses the tree in which Path is looked up: the deleted files or the root.
  bool Deleted;
  const char* Path;
  std::uint8_t FatMode;
};

TEST_F(ViewerDialogTest, ReadsAnywhereMatchAReadFromTheStart) {
  // Mode 0 takes clusters in a row and mode 1 follows the chain. For the fragmented file in mode 0
  // the bytes are not the file's true contents; what counts is that both ways of reading agree.
  // The underscores stand where deletion on FAT overwrites the first character of a short name.
  const SourceCase cases[] = {
      {"fragmented chain", false, "Fragments/fragmented.bin", 1},
      {"fragmented file as consecutive clusters", false, "Fragments/fragmented.bin", 0},
      {"deleted file, consecutive", true, "Archive/contiguous.bin", 0},
      {"deleted file in a deleted folder", true, "Old Stuff/_nner/_ata.bin", 0},
  };
  for (const SourceCase& test : cases) {
    SCOPED_TRACE(test.Name);
    fat::TFATFile& file = File(test.Deleted ? Drive().Deleted() : Drive().Root(), test.Path);
    const std::vector<std::byte> sequential = ReadAll(Drive(), file, test.FatMode);
    ASSERT_EQ(sequential.size(), file.Size);
    ui::FatFileSource source(Drive(), test.FatMode, file.Size, file.FirstCluster);
    ASSERT_EQ(source.Size(), file.Size);
    // Backwards in pieces that straddle sector and cluster ends, then one jump to the end.
    constexpr std::size_t kPiece = 700;
    // A file of 2000 bytes would be read as 1300 to 2000, 600 to 1300 and 0 to 600. Moving
    // backwards means the source cannot just carry on from where the last read ended.
    for (std::size_t end = sequential.size(); end > 0;) {
      // The comparison keeps the unsigned subtraction from wrapping in the last, shorter piece.
      const std::size_t start = end > kPiece ? end - kPiece : 0;
      std::vector<std::byte> piece(end - start);
      ASSERT_EQ(source.Read(start, piece), piece.size()) << start;
      EXPECT_TRUE(std::equal(piece.begin(), piece.end(),
                             sequential.begin() + static_cast<std::ptrdiff_t>(start)))
          << start;
      end = start;
    }
    std::vector<std::byte> tail(100);
    // A buffer of 100 bytes at the last byte is filled with that one byte, and a read that starts
    // at the size gives 0.
    EXPECT_EQ(source.Read(sequential.size() - 1, tail), 1u);
    EXPECT_EQ(tail[0], sequential.back());
    EXPECT_EQ(source.Read(sequential.size(), tail), 0u);
  }
}

struct TextCase {
  const char* Name;
  // A view with a length rather than a plain C string, because some cases contain NUL bytes.
  std::string_view Bytes;
  const char16_t* Text;
};

TEST(DecodeFileText, PicksTheEncodingTheBytesAreIn) {
  using namespace std::string_view_literals;
  // The literals are split because a hex escape takes in all hex digits that follow, so the e
  // after \x9F would become part of it. F6 DF is not valid UTF-8, which leads to Latin-1. The mark
  // FF FE means low byte first, so 41 00 E4 00 reads as two characters.
  const TextCase cases[] = {
      {"UTF-8",
       "Gr\xC3\xB6\xC3\x9F"
       "e"sv,
       u"Größe"},
      {"not UTF-8: Latin-1",
       "Gr\xF6\xDF"
       "e"sv,
       u"Größe"},
      {"UTF-16 after a byte order mark",
       "\xFF\xFE"
       "A\0\xE4\0"sv,
       u"Aä"},
      {"NUL bytes stay visible", "a\0b"sv, u"a\uFFFDb"},
      {"nothing", ""sv, u""},
  };
  for (const TextCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const auto bytes = std::as_bytes(std::span(test.Bytes.data(), test.Bytes.size()));
    EXPECT_EQ(ui::DecodeFileText(bytes), QString::fromUtf16(test.Text));
  }
}

TEST(DecodeFileText, BreaksALineTooLongToLayOut) {
  // Zeroed clusters: no line feed at all. Every line shown is at most the longest line, and
  // nothing is lost but the added line feeds.
  const std::vector<std::byte> zeros(3 * ui::kLongestTextLine + 5, std::byte{0});
  const QString text = ui::DecodeFileText(zeros);
  const QStringList lines = text.split(u'\n');
  ASSERT_EQ(lines.size(), 4);
  for (const QString& line : lines)
    EXPECT_LE(line.size(), ui::kLongestTextLine);
  // A NUL byte becomes one replacement character, so characters and bytes can be compared by
  // number. The copy is needed because remove() changes the string it is called on.
  EXPECT_EQ(QString(text).remove(u'\n').size(), static_cast<qsizetype>(zeros.size()));
  // Shorter lines are left as they are.
  const std::string_view shortLines = "one\ntwo\n";
  // The final line feed must also survive, with none added after it.
  EXPECT_EQ(ui::DecodeFileText(std::as_bytes(std::span(shortLines.data(), shortLines.size()))),
            QStringLiteral("one\ntwo\n"));
}

}  // namespace
}  // namespace vestrand::test
