/*
 * Draws the icons from vector shapes, afresh at each pixel size instead of stretching one bitmap.
 * ItemPicture takes a painting function from a table by index, ToolbarPicture gets one from a
 * switch, and IconOf runs it through Paint once per size. The paintings are put together from the
 * Draw helpers, the base such as a folder or page first and the mark over it last. Each helper
 * sets the pen and brush it needs, so their order decides only what covers what.
 */
#include "ui/window/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <functional>

namespace vestrand::ui {
namespace {

// Every picture is drawn on a 32 by 32 grid and scaled to the size asked for.
constexpr qreal kGrid = 32.0;

const QColor kOutline(70, 62, 40);
const QColor kFolderFill(244, 197, 66);
const QColor kFolderFront(250, 214, 110);
const QColor kDeletedFill(186, 186, 186);
const QColor kDeletedFront(210, 210, 210);
const QColor kPageFill(252, 252, 252);
const QColor kMarkRed(200, 40, 40);
const QColor kLostBlue(40, 100, 190);
const QColor kSearchGreen(40, 140, 70);
const QColor kDiskGrey(120, 128, 140);

using Painting = std::function<void(QPainter&)>;

QPixmap Paint(int size, const Painting& paint) {
  QPixmap pixmap(size, size);
  // A new QPixmap holds undefined pixels, so it must be cleared first; what the shapes leave
  // uncovered stays see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Pen widths scale along with the coordinates: at size 16 the factor is 0.5, so the 1.4 wide
  // outline comes out 0.7 pixels wide.
  painter.scale(size / kGrid, size / kGrid);
  paint(painter);
  return pixmap;
}

QIcon IconOf(const Painting& paint, std::initializer_list<int> sizes) {
  QIcon icon;
  for (const int size : sizes)
    icon.addPixmap(Paint(size, paint));
  return icon;
}

QPen Outline(qreal width = 1.4) {
  return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawFolder(QPainter& p, bool open, const QColor& back, const QColor& front) {
  p.setPen(Outline());
  p.setBrush(back);
  QPainterPath body;
  body.moveTo(2, 7);
  body.lineTo(11, 7);
  body.lineTo(14, 10);
  body.lineTo(29, 10);
  body.lineTo(29, 27);
  body.lineTo(2, 27);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(front);
  // The front covers the back in both cases: upright and flush with the body's lower edge when
  // closed, leaning 4 units to the right at its top when open.
  if (open) {
    p.drawPolygon(QPolygonF({{6, 14}, {31, 14}, {27, 27}, {2, 27}}));
  } else {
    p.drawRect(QRectF(2, 13, 27, 14));
  }
}

void DrawPage(QPainter& p, const QColor& fill, bool lines) {
  p.setPen(Outline());
  p.setBrush(fill);
  p.drawPolygon(QPolygonF({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}));
  p.drawPolyline(QPolygonF({{20, 3}, {20, 9}, {26, 9}}));
  if (!lines) return;
  p.setPen(QPen(kOutline.lighter(180), 1.2));
  // Gives three lines, at y 14, 17.5 and 21; the next would be at 24.5, past the limit.
  for (qreal y = 14; y <= 24; y += 3.5)
    p.drawLine(QPointF(10, y), QPointF(23, y));
}

// A red diagonal cross over the lower right quarter: the item is deleted.
void DrawCross(QPainter& p) {
  p.setPen(QPen(kMarkRed, 3.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 18), QPointF(29, 28));
  p.drawLine(QPointF(29, 18), QPointF(19, 28));
}

// A round badge in the lower right corner with a glyph drawn in white.
void DrawBadge(QPainter& p, const QColor& colour, const Painting& glyph) {
  p.setPen(QPen(Qt::white, 1.2));
  p.setBrush(colour);
  // The disc is centred on (24, 23) with radius 7. Glyphs use the grid's coordinates, not the
  // badge's own, so they have to stay near that point.
  p.drawEllipse(QRectF(17, 16, 14, 14));
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  glyph(p);
}

void DrawMagnifier(QPainter& p, const QPointF& centre, qreal radius, const QColor& rim) {
  p.setPen(QPen(rim, radius * 0.45, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(QColor(225, 240, 255, 220));
  p.drawEllipse(centre, radius, radius);
  // At 0.75 of the radius on both axes the handle starts about 1.06 radii from the centre, at the
  // rim. With centre (19, 19) and radius 6 it runs from 23.5 to 28.6, and its 3.6 wide pen still
  // ends inside the grid.
  const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
  p.setPen(QPen(kOutline, radius * 0.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(handle, handle + QPointF(radius * 0.85, radius * 0.85));
}

void DrawDisk(QPainter& p, const QRectF& box) {
  p.setPen(Outline());
  p.setBrush(kDiskGrey.lighter(150));
  p.drawRoundedRect(box, 3, 3);
  p.setBrush(kDiskGrey);
  p.drawRect(QRectF(box.left() + 3, box.bottom() - 6, box.width() - 6, 3));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 190, 80));
  p.drawEllipse(QPointF(box.right() - 4, box.top() + 4), 1.6, 1.6);
}

const std::array<Painting, kPictureCount>& ItemPaintings() {
  // The order must follow the values of Picture, as the index goes straight into this array. It is
  // built once, at the first call, and holds functions, not pixmaps. An entry missing at the end
  // would still compile, as an empty function that throws when called.
  static const std::array<Painting, kPictureCount> paintings{
      [](QPainter& p) { DrawFolder(p, false, kFolderFill, kFolderFront); },
      [](QPainter& p) { DrawFolder(p, true, kFolderFill, kFolderFront); },
      [](QPainter& p) {
        DrawFolder(p, false, kFolderFill, kFolderFront);
        DrawBadge(p, kMarkRed, [](QPainter& q) {
          q.drawLine(QPointF(21, 20), QPointF(27, 26));
          q.drawLine(QPointF(27, 20), QPointF(21, 26));
        });
      },
      [](QPainter& p) {
        DrawFolder(p, false, kFolderFill, kFolderFront);
        DrawBadge(p, kLostBlue, [](QPainter& q) {
          QPainterPath hook;
          hook.moveTo(21.5, 21);
          hook.cubicTo(21.5, 17.5, 27, 17.5, 27, 20.5);
          hook.cubicTo(27, 22.5, 24, 22.5, 24, 25);
          q.drawPath(hook);
          // With a round cap a point becomes a dot as wide as the pen, 2 units, which completes
          // the question mark.
          q.drawPoint(QPointF(24, 27.5));
        });
      },
      [](QPainter& p) {
        DrawFolder(p, false, kFolderFill, kFolderFront);
        DrawBadge(p, kSearchGreen, [](QPainter& q) {
          q.drawEllipse(QPointF(23, 22), 3, 3);
          q.drawLine(QPointF(25.2, 24.2), QPointF(28, 27));
        });
      },
      [](QPainter& p) { DrawPage(p, kPageFill, true); },
      [](QPainter& p) {
        DrawFolder(p, false, kDeletedFill, kDeletedFront);
        DrawCross(p);
      },
      [](QPainter& p) {
        DrawFolder(p, true, kDeletedFill, kDeletedFront);
        DrawCross(p);
      },
      [](QPainter& p) {
        DrawPage(p, kDeletedFront, true);
        DrawCross(p);
      },
  };
  return paintings;
}

Painting ToolPainting(ToolPicture picture) {
  switch (picture) {
    case ToolPicture::OpenDrive:
      return [](QPainter& p) { DrawDisk(p, QRectF(3, 8, 26, 17)); };
    case ToolPicture::SaveTo:
      return [](QPainter& p) {
        DrawFolder(p, true, kFolderFill, kFolderFront);
        p.setPen(QPen(kLostBlue, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(17, 1.5), QPointF(17, 19));
        p.drawPolyline(QPolygonF({{11.5, 13.5}, {17, 19}, {22.5, 13.5}}));
      };
    case ToolPicture::FindFiles:
      return [](QPainter& p) {
        DrawPage(p, kPageFill, true);
        DrawMagnifier(p, QPointF(17, 17), 6, kSearchGreen);
      };
    case ToolPicture::FindLostData:
      return [](QPainter& p) {
        DrawDisk(p, QRectF(2, 5, 24, 15));
        DrawMagnifier(p, QPointF(19, 19), 6, kLostBlue);
      };
  }
  return {};
}

}  // namespace

QIcon ItemPicture(int index) {
  // Checked while still signed: -1 turned into std::size_t would be a huge index.
  if (index < 0 || index >= kPictureCount) return {};
  return IconOf(ItemPaintings()[static_cast<std::size_t>(index)], {16, 32});
}

QIcon ToolbarPicture(ToolPicture picture) {
  return IconOf(ToolPainting(picture), {24, 32, 48});
}

}  // namespace vestrand::ui
