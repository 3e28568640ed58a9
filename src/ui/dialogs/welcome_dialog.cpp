/*
 * Shows a start window with three illustrated tasks and reports which one the user picked, or how
 * the window was dismissed. The pictures are drawn at run time by small helpers that share one 100
 * by 100 canvas, so one drawing serves any icon size. The answer travels through task_: Execute
 * clears it, a button stores its value through Choose, and reject sets it when the window is
 * dismissed by Esc or the close box. closeEvent raises closing_ around the base class call so that
 * reject can tell those two apart.
 */
#include "ui/dialogs/welcome_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

// Side in pixels of a picture button; the icon inside is drawn 8 pixels smaller.
constexpr int kPictureSide = 80;

// One flat style for the three pictures: a dark outline, light fills, one accent per picture.
const QColor kOutline(0x1f, 0x3a, 0x5f);
const QColor kPaper(0xfd, 0xfd, 0xfd);
const QColor kMetal(0xb8, 0xc4, 0xd0);
// Green fills the arrow of the deleted files picture and the light of the disk; amber and blue
// tint the lenses of the lost data and lost drive pictures.
const QColor kGreen(0x2e, 0x9d, 0x4f);
const QColor kAmber(0xe8, 0xa3, 0x17);
const QColor kBlue(0x2f, 0x7f, 0xd1);

// Paints on a 100 by 100 canvas scaled to side pixels.
QIcon Picture(int side, const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(side, side);
  // A new pixmap has undefined content, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // For side 80 the factor is 0.8, so the 3.5 wide outline comes out 2.8 pixels wide. Pen widths
  // scale along with the shapes.
  painter.scale(side / 100.0, side / 100.0);
  painter.setPen(QPen(kOutline, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  paint(painter);
  return QIcon(pixmap);
}

// A sheet of paper with a folded corner and three text lines.
void Document(QPainter& painter, const QRectF& box) {
  const qreal fold = box.width() * 0.3;
  QPainterPath sheet;
  sheet.moveTo(box.topLeft());
  sheet.lineTo(box.right() - fold, box.top());
  sheet.lineTo(box.right(), box.top() + fold);
  sheet.lineTo(box.bottomRight());
  sheet.lineTo(box.bottomLeft());
  sheet.closeSubpath();
  painter.setBrush(kPaper);
  painter.drawPath(sheet);
  // These two strokes draw the inner edges of the folded corner; the outline above already cut it
  // off diagonally.
  painter.drawLine(QPointF(box.right() - fold, box.top()),
                   QPointF(box.right() - fold, box.top() + fold));
  painter.drawLine(QPointF(box.right() - fold, box.top() + fold),
                   QPointF(box.right(), box.top() + fold));
  for (int line = 0; line < 3; ++line) {
    // The lines lie at 45, 62 and 79 percent of the height: for a box with top 8 and height 50, at
    // y 30.5, 39 and 47.5.
    const qreal y = box.top() + box.height() * (0.45 + 0.17 * line);
    painter.drawLine(QPointF(box.left() + box.width() * 0.2, y),
                     QPointF(box.right() - box.width() * 0.2, y));
  }
}

// A magnifying glass with its lens centred at centre.
void Magnifier(QPainter& painter, QPointF centre, qreal radius, const QColor& lens) {
  // Only the width of the current pen is changed, so its colour and round caps carry over. The
  // painter keeps the 4 wide rim pen afterwards, so anything drawn later would get it too; the
  // pictures here call this last.
  QPen handle = painter.pen();
  handle.setWidthF(9);
  painter.setPen(handle);
  // An offset of 0.7 radius on both axes is about 0.99 radius from the centre, so the handle
  // begins at the rim. It is drawn first so that the rim covers its inner end.
  painter.drawLine(centre + QPointF(radius * 0.7, radius * 0.7),
                   centre + QPointF(radius * 1.6, radius * 1.6));
  QPen rim = painter.pen();
  rim.setWidthF(4);
  painter.setPen(rim);
  QColor glass = lens;
  // An alpha of 110 out of 255 lets what was painted before show through the lens.
  glass.setAlpha(110);
  painter.setBrush(glass);
  painter.drawEllipse(centre, radius, radius);
}

// A waste bin.
void Bin(QPainter& painter, const QRectF& box) {
  painter.setBrush(kMetal);
  QPainterPath body;
  // The body narrows by 5 units on each side: a box from x 42 to 88 gives a top edge from 46 to 84
  // and a bottom edge from 51 to 79. These insets are fixed and don't scale with the box.
  body.moveTo(box.left() + 4, box.top() + 8);
  body.lineTo(box.right() - 4, box.top() + 8);
  body.lineTo(box.right() - 9, box.bottom());
  body.lineTo(box.left() + 9, box.bottom());
  body.closeSubpath();
  painter.drawPath(body);
  painter.drawRoundedRect(QRectF(box.left(), box.top(), box.width(), 8), 2, 2);
  for (int rib = 1; rib <= 2; ++rib) {
    const qreal x = box.left() + box.width() * rib / 3.0;
    painter.drawLine(QPointF(x, box.top() + 14), QPointF(x, box.bottom() - 6));
  }
}

// An arrow pointing up, out of the bin.
void UpArrow(QPainter& painter, QPointF tip, qreal size, const QColor& colour) {
  // The outline runs from the tip down the right side and back up the left. With size 26 the head
  // is 31.2 wide and 15.6 high, the shaft is 13 wide, and the whole arrow is 33.8 high.
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(size * 0.6, size * 0.6));
  arrow.lineTo(tip + QPointF(size * 0.25, size * 0.6));
  arrow.lineTo(tip + QPointF(size * 0.25, size * 1.3));
  arrow.lineTo(tip + QPointF(-size * 0.25, size * 1.3));
  arrow.lineTo(tip + QPointF(-size * 0.25, size * 0.6));
  arrow.lineTo(tip + QPointF(-size * 0.6, size * 0.6));
  arrow.closeSubpath();
  painter.setBrush(colour);
  painter.drawPath(arrow);
}

// A hard disk seen from the front, with its light.
void HardDisk(QPainter& painter, const QRectF& box) {
  painter.setBrush(kMetal);
  painter.drawRoundedRect(box, 6, 6);
  painter.drawLine(QPointF(box.left() + 6, box.center().y()),
                   QPointF(box.right() - 6, box.center().y()));
  painter.setBrush(kGreen);
  // The light keeps fixed distances from the lower right corner: a box of (6, 22, 66, 40) puts it
  // at (60, 52).
  painter.drawEllipse(QPointF(box.right() - 12, box.bottom() - 10), 4, 4);
}

QToolButton* PictureButton(const QIcon& picture, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(picture);
  // Leaves a margin of 4 pixels on each side of the picture.
  button->setIconSize(QSize(kPictureSide - 8, kPictureSide - 8));
  button->setFixedSize(kPictureSide, kPictureSide);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* Headline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: navy;"));
  return label;
}

// A task: its picture button, its headline with an optional remark, and its numbered steps.
QWidget* TaskBlock(QToolButton* button, const QString& headline, const QString& remark,
                   const QStringList& steps, QWidget* parent) {
  // The button arrives with another parent; adding it to the block's layout makes the block its
  // parent. The grid and the headline row have no parent until they are added to an outer layout.
  auto* block = new QWidget(parent);
  auto* texts = new QGridLayout;
  auto* head = new QHBoxLayout;
  head->addWidget(Headline(headline, block));
  if (!remark.isEmpty()) head->addWidget(new QLabel(remark, block));
  head->addStretch();
  texts->addLayout(head, 0, 0, 1, 2);
  // The row serves as both the step number and the grid row, since the headline occupies row 0
  // across both columns.
  int row = 1;
  for (const QString& step : steps) {
    texts->addWidget(new QLabel(QString::number(row), block), row, 0);
    texts->addWidget(new QLabel(step, block), row, 1);
    ++row;
  }
  texts->setColumnStretch(1, 1);
  // After the loop, row is one past the last step, for example 4 after three steps. Giving this
  // empty row the stretch keeps the steps together at the top.
  texts->setRowStretch(row, 1);
  auto* layout = new QHBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button, 0, Qt::AlignTop);
  layout->addLayout(texts, 1);
  return block;
}

}  // namespace

// The order of painting matters: the sheet, reaching to x 48 and y 58, overlaps the bin that
// starts at (42, 48) and has to cover its corner. The arrow ends at y 41.8, just above the bin.
QIcon WelcomeDialog::RecoverDeletedPicture(int side) {
  return Picture(side, [](QPainter& painter) {
    Bin(painter, QRectF(42, 48, 46, 46));
    Document(painter, QRectF(10, 8, 38, 50));
    UpArrow(painter, QPointF(65, 8), 26, kGreen);
  });
}

QIcon WelcomeDialog::FindLostDataPicture(int side) {
  return Picture(side, [](QPainter& painter) {
    Document(painter, QRectF(8, 6, 50, 66));
    Magnifier(painter, QPointF(58, 56), 18, kAmber);
  });
}

// The lens, centred at (60, 58) with radius 18, lies over the disk's light at (60, 52), which
// shows through the tinted glass.
QIcon WelcomeDialog::FindLostDrivePicture(int side) {
  return Picture(side, [](QPainter& painter) {
    HardDisk(painter, QRectF(6, 22, 66, 40));
    Magnifier(painter, QPointF(60, 58), 18, kBlue);
  });
}

// The instructions speak of three large icons below and of steps to their right, so they depend on
// the layout the constructor builds. English and Japanese get two empty strings, and the
// constructor hides the labels for them.
WelcomeDialog::ChineseLines WelcomeDialog::ChineseOnlyLines(platform::InterfaceLanguage language) {
  switch (language) {
    case platform::InterfaceLanguage::SimplifiedChinese:
      return {QStringLiteral("请选择下面三个大图标之一, 然后按照它右边的步骤操作"),
              QStringLiteral("建议: 将要修复的磁盘作为第二个磁盘连接, 并将恢复的文件保存到第一个"
                             "磁盘或网络驱动器上")};
    case platform::InterfaceLanguage::TraditionalChinese:
      return {QStringLiteral("請選擇下面三個大圖示之一, 然後按照它右邊的步驟操作"),
              QStringLiteral("建議: 將要修復的磁碟作為第二個磁碟連接, 並將復原的檔案儲存到第一個"
                             "磁碟或網路磁碟機上")};
    case platform::InterfaceLanguage::English:
    case platform::InterfaceLanguage::Japanese:
      break;
  }
  return {};
}

// CustomizeWindowHint switches off the default window decorations, so only the title, system menu
// and close box named here are requested. The window also stays on top of others.
WelcomeDialog::WelcomeDialog(QWidget* parent, platform::InterfaceLanguage language)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setWindowTitle(tr("Welcome to Vestrand"));
  recoverButton_ = PictureButton(RecoverDeletedPicture(kPictureSide), this);
  lostDataButton_ = PictureButton(FindLostDataPicture(kPictureSide), this);
  lostDriveButton_ = PictureButton(FindLostDrivePicture(kPictureSide), this);
  closeButton_ = new QPushButton(tr("Close"), this);
  // As the default button, Close also answers Enter, which ends the dialog with Quit.
  closeButton_->setDefault(true);

  const ChineseLines lines = ChineseOnlyLines(language);
  instructions_ = new QLabel(lines.Instructions, this);
  instructions_->setStyleSheet(QStringLiteral("color: red;"));
  advice_ = new QLabel(lines.Advice, this);
  advice_->setStyleSheet(QStringLiteral("color: navy;"));
  for (QLabel* line : {instructions_, advice_}) {
    line->setWordWrap(true);
    // A hidden label takes no room in the layout, so no blank line remains where there is no text.
    line->setVisible(!line->text().isEmpty());
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(instructions_);
  layout->addWidget(TaskBlock(recoverButton_, tr("Recover deleted files"), QString(),
                              {tr("Select logical drive"),
                               tr("Select your files in folder 'Deleted'"), tr("Save your files")},
                              this));
  layout->addWidget(TaskBlock(lostDataButton_, tr("Find lost data"),
                              tr("(if data is lost due to quick-formatting, system crash, etc.)"),
                              {tr("Select logical drive"), tr("Find lost data"),
                               tr("Select your files in folder 'Lost'"), tr("Save your files")},
                              this));
  layout->addWidget(TaskBlock(lostDriveButton_, tr("Find lost drive"),
                              tr("(e.g. if the partition table is lost)"),
                              {tr("Select physical drive"), tr("Find logical drive"),
                               tr("Select your files in folder 'Root'"), tr("Save your files")},
                              this));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(advice_, 1);
  // When the advice is hidden, this stretch still pushes Close to the right edge.
  buttons->addStretch();
  buttons->addWidget(closeButton_, 0, Qt::AlignBottom);
  layout->addLayout(buttons);
  resize(466, 343);

  connect(recoverButton_, &QToolButton::clicked, this,
          [this] { Choose(WelcomeTask::RecoverDeleted); });
  connect(lostDataButton_, &QToolButton::clicked, this,
          [this] { Choose(WelcomeTask::FindLostData); });
  connect(lostDriveButton_, &QToolButton::clicked, this,
          [this] { Choose(WelcomeTask::FindLostDrive); });
  // Close goes through Choose as well, so it ends the dialog with accept; the task, not the dialog
  // result, says what was meant.
  connect(closeButton_, &QPushButton::clicked, this, [this] { Choose(WelcomeTask::Quit); });
}

// The task is stored before accept ends the modal run, because Execute reads it right afterwards.
void WelcomeDialog::Choose(WelcomeTask task) {
  task_ = task;
  accept();
}

// The base class calls reject while the dialog is visible, so the flag has to be set before that
// call. It is cleared afterwards so that a later Esc on the same dialog counts as Quit again.
void WelcomeDialog::closeEvent(QCloseEvent* event) {
  closing_ = true;
  QDialog::closeEvent(event);
  closing_ = false;
}

void WelcomeDialog::reject() {
  // Esc is the Close button; only the close box leaves the program running.
  task_ = closing_ ? WelcomeTask::None : WelcomeTask::Quit;
  QDialog::reject();
}

// The reset keeps an answer from an earlier showing from being returned again. The modal result is
// dropped because both accept and reject leave their meaning in task_.
WelcomeTask WelcomeDialog::Execute() {
  task_ = WelcomeTask::None;
  (void)RunModal(*this);
  return task_;
}

// Builds a dialog for one question and leaves the language to the constructor's default argument.
WelcomeTask WelcomeDialog::Ask(QWidget* parent) {
  WelcomeDialog dialog(parent);
  return dialog.Execute();
}

}  // namespace vestrand::ui
