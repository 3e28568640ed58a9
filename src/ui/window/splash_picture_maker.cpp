// Draws the splash picture (499 by 350) and writes it as a JPEG with libjpeg. Run once when the
// picture changes; the result, splash.jpg, is kept beside the sources and built into the program:
//
//   cmake --build <build> --target vestrand_splash_picture_maker
//   QT_QPA_PLATFORM=offscreen <build>/src/ui/window/vestrand_splash_picture_maker
//   src/ui/window/splash.jpg
#include <jpeglib.h>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr int kWidth = 499;
constexpr int kHeight = 350;

void DrawBackground(QPainter& painter) {
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0.0, QColor(12, 26, 64));
  sky.setColorAt(1.0, QColor(28, 70, 130));
  painter.fillRect(0, 0, kWidth, kHeight, sky);
}

// A hard disk platter seen from above, with its tracks, a highlighted run of sectors and the arm.
void DrawPlatter(QPainter& painter) {
  const QPointF centre(330, 210);
  QRadialGradient metal(centre, 125);
  metal.setColorAt(0.0, QColor(235, 238, 245));
  metal.setColorAt(0.7, QColor(160, 170, 190));
  metal.setColorAt(1.0, QColor(95, 105, 130));
  painter.setPen(QPen(QColor(40, 50, 80), 2));
  painter.setBrush(metal);
  painter.drawEllipse(centre, 125, 125);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(120, 130, 150, 140), 1));
  for (int radius = 35; radius < 125; radius += 9)
    painter.drawEllipse(centre, radius, radius);
  // Recovered sectors: a bright wedge across a few tracks.
  QPainterPath wedge;
  wedge.arcMoveTo(QRectF(centre.x() - 110, centre.y() - 110, 220, 220), 20);
  wedge.arcTo(QRectF(centre.x() - 110, centre.y() - 110, 220, 220), 20, 50);
  wedge.arcTo(QRectF(centre.x() - 62, centre.y() - 62, 124, 124), 70, -50);
  wedge.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 190, 40, 200));
  painter.drawPath(wedge);
  painter.setBrush(QColor(30, 40, 70));
  painter.drawEllipse(centre, 22, 22);
  painter.setBrush(QColor(200, 205, 215));
  painter.drawEllipse(centre, 8, 8);
  // The read arm, resting over the wedge.
  painter.setPen(QPen(QColor(60, 65, 80), 9, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(480, 330), QPointF(392, 148));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 65, 80));
  painter.drawEllipse(QPointF(480, 330), 16, 16);
}

// A strip of clusters along the bottom: used, free and found ones.
void DrawClusters(QPainter& painter) {
  const QColor used(90, 140, 210), free(40, 60, 100), found(255, 190, 40);
  for (int i = 0; i < 14; ++i) {
    const QColor& colour = (i % 5 == 3 || i == 8) ? found : (i % 3 == 1 ? free : used);
    painter.fillRect(QRect(14 + i * 13, 300, 11, 11), colour);
  }
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(13);
  painter.setFont(font);
  painter.setPen(QColor(200, 215, 240));
  painter.drawText(QRect(14, 318, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("FAT12 \u00b7 FAT16 \u00b7 FAT32 data recovery"));
}

bool WriteJpeg(const QImage& picture, const char* path) {
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path, "wb"), &std::fclose);
  if (!file) return false;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  jpeg_stdio_dest(&compressor, file.get());
  compressor.image_width = static_cast<JDIMENSION>(rgb.width());
  compressor.image_height = static_cast<JDIMENSION>(rgb.height());
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, 88, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  while (compressor.next_scanline < compressor.image_height) {
    // libjpeg takes rows as non-const pointers but does not write through them.
    auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(static_cast<int>(compressor.next_scanline)));
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: vestrand_splash_picture_maker OUTPUT.jpg\n";
    return 2;
  }
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter);
    DrawPlatter(painter);
    DrawClusters(painter);
  }
  if (!WriteJpeg(picture, argv[1])) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
