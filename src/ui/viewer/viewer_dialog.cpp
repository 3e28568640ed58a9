/*
 * Shows the bytes of one file in a modal dialog with a text, a hex and a picture page. The public
 * calls give the dialog a title and a source through OpenSource, a Show method fills its page, and
 * RunView blocks until the dialog closes, then empties the pages and destroys the source. Text and
 * picture are read up to a limit before the dialog appears, while the hex page keeps a plain
 * pointer and reads as it paints. That pointer has to be taken back before source_ goes.
 */
#include "ui/viewer/viewer_dialog.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/dialogs/modal_runner.h"
#include "ui/viewer/hex_dump.h"

namespace vestrand::ui {
namespace {

// text with a line feed after every kLongestTextLine characters of a longer line.
[[nodiscard]] QString BreakLongLines(const QString& text) {
  // A line of 5000 characters becomes 4096 and 904; one of exactly 4096 stays whole. At most one
  // line feed per kLongestTextLine characters is added, so the reserved size is enough.
  QString lines;
  lines.reserve(text.size() + text.size() / kLongestTextLine);
  qsizetype lineLength = 0;
  for (const QChar character : text) {
    if (character == u'\n') {
      lineLength = 0;
    } else if (lineLength >= kLongestTextLine && !character.isLowSurrogate()) {
      // The character at hand opens the new line, hence the length of 1. A low surrogate does not
      // get here: it stays with its high half, and the line grows by one instead.
      lines += u'\n';
      lineLength = 1;
    } else {
      ++lineLength;
    }
    lines += character;
  }
  return lines;
}

}  // namespace

QString DecodeFileText(std::span<const std::byte> bytes) {
  const QByteArrayView data(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<qsizetype>(bytes.size()));
  QString text;
  if (const auto marked = QStringConverter::encodingForData(data)) {
    QStringDecoder decoder(*marked);
    text = decoder.decode(data);
  } else {
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8.decode(data);
    // One invalid sequence sends the whole text to Latin-1, which has a character for each byte
    // value and so cannot fail.
    if (utf8.hasError()) text = QString::fromLatin1(data);
  }
  text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
  return BreakLongLines(text);
}

TViewerDialog::TViewerDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("View"));
  notebook_ = new QStackedWidget(this);
  textView_ = new QPlainTextEdit(notebook_);
  textView_->setObjectName(QStringLiteral("text"));
  textView_->setReadOnly(true);
  // A keyboard cursor too: Ctrl+Home and Ctrl+End go to the start and the end, and the arrow
  // and page keys move through the text.
  textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  hexView_ = new THexDump(notebook_);
  hexView_->setObjectName(QStringLiteral("hex"));
  pictureView_ = new PictureView(notebook_);
  pictureView_->setObjectName(QStringLiteral("picture"));
  notebook_->addWidget(textView_);
  notebook_->addWidget(hexView_);
  notebook_->addWidget(pictureView_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(notebook_);
  resize(696, 532);
}

TViewerDialog::~TViewerDialog() {
  // source_ is destroyed before the child widgets, which go with the base class, so the hex view
  // must let go of it first.
  hexView_->SetStream(nullptr);
}

bool TViewerDialog::ViewAsText(fat::TFATdrive& drive, const QString& displayName,
                               std::uint8_t fatMode, std::uint32_t size,
                               std::uint32_t firstCluster) {
  OpenFile(tr("View as text: ") + displayName, drive, fatMode, size, firstCluster);
  return ShowText();
}

bool TViewerDialog::ShowText() {
  QString text = DecodeFileText(ReadFromStart(*source_, kTextLimit));
  // Judged by the file's size, so 16777216 bytes get no note and one more byte does.
  if (source_->Size() > kTextLimit) {
    text +=
        u'\n' + tr("[The first %1 of %2 bytes are shown.]").arg(kTextLimit).arg(source_->Size());
  }
  textView_->setPlainText(text);
  textView_->moveCursor(QTextCursor::Start);
  notebook_->setCurrentWidget(textView_);
  return RunView();
}

bool TViewerDialog::ViewAsHex(fat::TFATdrive& drive, const QString& displayName,
                              std::uint8_t fatMode, std::uint32_t size,
                              std::uint32_t firstCluster) {
  OpenFile(tr("View as hex: ") + displayName, drive, fatMode, size, firstCluster);
  return ShowHex();
}

bool TViewerDialog::ShowHex() {
  hexView_->SetStream(source_.get());
  // OpenSource left the page disabled; it is enabled once it has the new source.
  hexView_->setEnabled(true);
  notebook_->setCurrentWidget(hexView_);
  return RunView();
}

bool TViewerDialog::ViewAsPicture(fat::TFATdrive& drive, const QString& displayName,
                                  std::uint8_t fatMode, std::uint32_t size,
                                  std::uint32_t firstCluster) {
  OpenFile(tr("View as picture: ") + displayName, drive, fatMode, size, firstCluster);
  return ShowPicture();
}

bool TViewerDialog::ShowPicture() {
  const std::vector<std::byte> bytes = ReadFromStart(*source_, kPictureLimit);
  // fromRawData copies nothing: bytes has to outlive encoded and the reader. read() decodes the
  // picture at once, and a failure gives a null image, which SetPicture answers with a note.
  QByteArray encoded = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);  // a photo taken upright is shown upright
  pictureView_->SetPicture(reader.read());
  notebook_->setCurrentWidget(pictureView_);
  return RunView();
}

void TViewerDialog::OpenFile(const QString& title, fat::TFATdrive& drive, std::uint8_t fatMode,
                             std::uint32_t size, std::uint32_t firstCluster) {
  OpenSource(title, std::make_unique<FatFileSource>(drive, fatMode, size, firstCluster));
}

void TViewerDialog::OpenSource(const QString& title, std::unique_ptr<ByteSource> source) {
  hexView_->setEnabled(false);
  setWindowTitle(title);
  // This destroys the source of the view before, which RunView has already taken from the hex
  // view.
  source_ = std::move(source);
}

bool TViewerDialog::View(ViewMode mode, const QString& displayName,
                         std::unique_ptr<ByteSource> source) {
  // Checked before OpenSource, so a missing source leaves title and pages as they were.
  if (!source) return false;
  switch (mode) {
    case ViewMode::Text:
      OpenSource(tr("View as text: ") + displayName, std::move(source));
      return ShowText();
    case ViewMode::Hex:
      OpenSource(tr("View as hex: ") + displayName, std::move(source));
      return ShowHex();
    case ViewMode::Picture:
      OpenSource(tr("View as picture: ") + displayName, std::move(source));
      return ShowPicture();
  }
  return false;
}

bool TViewerDialog::RunView() {
  const bool accepted = RunModal(*this) == QDialog::Accepted;
  // The source goes with the view: nothing may read it after the dialog has closed.
  hexView_->SetStream(nullptr);
  textView_->clear();
  pictureView_->SetPicture({});
  // Last, once the hex view has dropped its pointer.
  source_.reset();
  return accepted;
}

void TViewerDialog::ShowFile(QWidget* parent, fat::TFATdrive& drive, const fat::TFATFile& file,
                             std::uint8_t fatMode, ViewMode mode) {
  TViewerDialog dialog(parent);
  const QString name = QString::fromStdString(file.DisplayName());
  switch (mode) {
    case ViewMode::Text:
      (void)dialog.ViewAsText(drive, name, fatMode, file.Size, file.FirstCluster);
      break;
    case ViewMode::Hex:
      (void)dialog.ViewAsHex(drive, name, fatMode, file.Size, file.FirstCluster);
      break;
    case ViewMode::Picture:
      (void)dialog.ViewAsPicture(drive, name, fatMode, file.Size, file.FirstCluster);
      break;
  }
}

void TViewerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The Show methods pick the page before the dialog appears, so the focus goes to the page on
  // view and its keys work at once.
  notebook_->currentWidget()->setFocus(Qt::ActiveWindowFocusReason);
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Dark);
  setAutoFillBackground(true);
}

void PictureView::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  note_ = picture_.isNull() ? tr("This file is no picture that can be shown.") : QString();
  update();
}

void PictureView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  // A 4000 by 3000 picture in an 800 by 700 widget is bounded to 800 by 700 and fitted to 800 by
  // 600, 50 pixels from the top; one of 100 by 50 keeps its size. The lower bound leaves 1 by 1 to
  // fit into when the widget has no area.
  const QSize shown = picture_.size().boundedTo(size()).expandedTo(QSize(1, 1));
  const QSize fitted = picture_.size().scaled(shown, Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                     fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_);
}

}  // namespace vestrand::ui
