/*
 * Decodes a JPEG held in memory with libjpeg and shows it in a frameless dialog under a text
 * label. DecodeJpeg owns the libjpeg state and runs ReadHeader, then ReadRows; each sets its own
 * jump target first, because a fatal libjpeg error jumps to the target set last. The constructor
 * loads the picture and starts the timer, and both a click and a tick close the window through
 * reject().
 */
#include "ui/window/splash_window.h"

#include <jpeglib.h>

#include <QEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <csetjmp>
#include <cstdio>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

// A picture larger than this is not ours: refuse it rather than allocate for it.
constexpr JDIMENSION kLargestSide = 8192;

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to the
// step that was running. Each step below keeps only trivial locals, so the jump skips no
// destructor.
struct JpegDecoder {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* decoder = static_cast<JpegDecoder*>(info->client_data);
  std::longjmp(decoder->Jump, 1);
}

void Quiet(j_common_ptr /*info*/) {}

bool ReadHeader(JpegDecoder& decoder, std::span<const std::byte> data) {
  if (setjmp(decoder.Jump) != 0) return false;
  jpeg_mem_src(&decoder.Info, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&decoder.Info, TRUE) != JPEG_HEADER_OK) return false;
  // Must stand between reading the header, which picks a default colour space, and starting the
  // decoder, which fixes it. Greyscale pictures come out as three equal channels this way.
  decoder.Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder.Info);
  return decoder.Info.output_components == 3 && decoder.Info.output_width > 0 &&
         decoder.Info.output_height > 0 && decoder.Info.output_width <= kLargestSide &&
         decoder.Info.output_height <= kLargestSide;
}

bool ReadRows(JpegDecoder& decoder, unsigned char* bits, std::size_t bytesPerLine) {
  // The target set in ReadHeader is dead once that function has returned, so this step needs its
  // own.
  if (setjmp(decoder.Jump) != 0) return false;
  while (decoder.Info.output_scanline < decoder.Info.output_height) {
    // QImage pads each row to a multiple of four bytes, so the step is bytesPerLine and not three
    // times the width: 499 pixels take 1497 bytes in a row of 1500. libjpeg advances
    // output_scanline itself, which ends the loop.
    JSAMPROW row = bits + bytesPerLine * decoder.Info.output_scanline;
    if (jpeg_read_scanlines(&decoder.Info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&decoder.Info);
  return true;
}

}  // namespace

QImage DecodeJpeg(std::span<const std::byte> data) {
  if (data.empty()) return {};
  JpegDecoder decoder;
  // The error handler has to be in place before jpeg_create_decompress, which reports through it;
  // that call clears the rest of Info but keeps err and client_data.
  decoder.Info.err = jpeg_std_error(&decoder.Errors);
  decoder.Errors.error_exit = JumpBack;
  decoder.Errors.output_message = Quiet;
  decoder.Info.client_data = &decoder;
  jpeg_create_decompress(&decoder.Info);
  QImage image;
  if (ReadHeader(decoder, data)) {
    image = QImage(static_cast<int>(decoder.Info.output_width),
                   static_cast<int>(decoder.Info.output_height), QImage::Format_RGB888);
    // The image is null when its memory could not be had. A fatal error halfway through the rows
    // drops the whole picture, not just the missing part.
    if (image.isNull() ||
        !ReadRows(decoder, image.bits(), static_cast<std::size_t>(image.bytesPerLine()))) {
      image = QImage();
    }
  }
  jpeg_destroy_decompress(&decoder.Info);
  return image;
}

QImage SplashPicture() {
  QFile file(QStringLiteral(":/vestrand/splash.jpg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return DecodeJpeg(
      std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

SplashWindow::SplashWindow(QWidget* parent, int intervalMs)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form1"));
  setFixedSize(kWidth, kHeight);
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setGeometry(0, 0, kWidth, kHeight);
  picture_->setScaledContents(true);
  const QImage picture = SplashPicture();
  if (picture.isNull()) {
    picture_->setStyleSheet(QStringLiteral("background: #0c1a40;"));
  } else {
    picture_->setPixmap(QPixmap::fromImage(picture));
  }
  picture_->installEventFilter(this);

  // The product's name over the picture, white and bold; the font is a bold display face of the
  // system's Chinese fonts where there is one.
  name_ = new QLabel(QStringLiteral("Vestrand"), this);
  name_->setObjectName(QStringLiteral("Label1"));
  name_->setGeometry(8, 16, 399, 56);
  // Lets a click on the name reach the picture below it, whose event filter closes the window.
  name_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font(QStringLiteral("黑体"));
  font.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
  font.setBold(true);
  font.setPixelSize(56);
  name_->setFont(font);
  name_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

  // The timer runs from creation on and is never stopped.
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &SplashWindow::TimerTick);
  timer_.start();
}

void SplashWindow::ShowModal() {
  // Subtracting the window's own centre gives its top left corner: on a free area of 1920 by 1040
  // at the origin, (959, 519) less (249, 174) is (710, 345).
  if (const QScreen* display = screen()) {
    move(display->availableGeometry().center() - rect().center());
  }
  (void)RunModal(*this);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && event->type() == QEvent::MouseButtonPress) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void SplashWindow::TimerTick() {
  // Ticks keep coming while the window is hidden; those must not finish a dialog that is not open.
  if (isVisible()) reject();
}

}  // namespace vestrand::ui
