// "View": one file of a FAT drive shown as text or as a hex dump, read through the drive with the
// FAT mode the caller chose (0 consecutive clusters, n the chain in FAT copy n). Only reads.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "ui/viewer/byte_source.h"

class QPlainTextEdit;
class QStackedWidget;

namespace vestrand::ui {

class THexDump;

enum class ViewMode { Text, Hex, Picture };

// The picture page: the picture scaled down to fit (never enlarged), centred; a note when the
// file is no picture that can be shown.
class PictureView final : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);
  void SetPicture(QImage picture);
  [[nodiscard]] const QImage& Picture() const { return picture_; }
  [[nodiscard]] QString Note() const { return note_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QString note_;
};

class TViewerDialog final : public QDialog {
  Q_OBJECT

 public:
  // Bytes the text page shows at most; a longer file is cut there, with a note at the end.
  static constexpr std::uint64_t kTextLimit = 16u * 1024 * 1024;
  // Bytes a picture is decoded from at most.
  static constexpr std::uint64_t kPictureLimit = 64u * 1024 * 1024;

  explicit TViewerDialog(QWidget* parent = nullptr);
  ~TViewerDialog() override;

  // Show the file modally, as text or as a hex dump. True when the dialog was closed with OK,
  // which it has no button for: callers can ignore the result.
  bool ViewAsText(fat::TFATdrive& drive, const QString& displayName, std::uint8_t fatMode,
                  std::uint32_t size, std::uint32_t firstCluster);
  bool ViewAsHex(fat::TFATdrive& drive, const QString& displayName, std::uint8_t fatMode,
                 std::uint32_t size, std::uint32_t firstCluster);
  // The file as a picture (JPEG, PNG, GIF, BMP and what else Qt reads), decoded from its bytes.
  bool ViewAsPicture(fat::TFATdrive& drive, const QString& displayName, std::uint8_t fatMode,
                     std::uint32_t size, std::uint32_t firstCluster);

  // Shows the bytes of source (a file of any file system, see OpenFileSource) modally in mode.
  // False when there is no source, or as the three above.
  bool View(ViewMode mode, const QString& displayName, std::unique_ptr<ByteSource> source);

  // Shows file (its display name, size and first cluster) in a new dialog over parent.
  static void ShowFile(QWidget* parent, fat::TFATdrive& drive, const fat::TFATFile& file,
                       std::uint8_t fatMode, ViewMode mode);

  [[nodiscard]] QStackedWidget* Notebook() const { return notebook_; }
  [[nodiscard]] QPlainTextEdit* TextView() const { return textView_; }
  [[nodiscard]] THexDump* HexView() const { return hexView_; }
  [[nodiscard]] PictureView* PicturePage() const { return pictureView_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Titles the dialog and opens the file's bytes as the source of either page.
  void OpenFile(const QString& title, fat::TFATdrive& drive, std::uint8_t fatMode,
                std::uint32_t size, std::uint32_t firstCluster);
  void OpenSource(const QString& title, std::unique_ptr<ByteSource> source);
  // Fill a page from the source opened, then show it (RunView).
  bool ShowText();
  bool ShowHex();
  bool ShowPicture();
  // Shows the dialog modally and lets go of the source afterwards.
  bool RunView();

  QStackedWidget* notebook_ = nullptr;
  QPlainTextEdit* textView_ = nullptr;
  THexDump* hexView_ = nullptr;
  PictureView* pictureView_ = nullptr;
  std::unique_ptr<ByteSource> source_;
};

// The text a file's bytes show as: UTF-16 or UTF-8 after a byte order mark, UTF-8 when the bytes
// are valid UTF-8, otherwise Latin-1; NUL bytes become visible replacement characters. A line
// longer than kLongestTextLine characters (a binary file, zeroed clusters) goes on in the next
// line: a text control lays out each line whole, and one of millions of characters stalls it.
inline constexpr qsizetype kLongestTextLine = 4096;
[[nodiscard]] QString DecodeFileText(std::span<const std::byte> bytes);

}  // namespace vestrand::ui
