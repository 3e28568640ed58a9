// The welcome dialog's tasks and the debug box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "disk/debug_trace.h"
#include "ui/dialogs/debug_box.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/welcome_dialog.h"

namespace vestrand::test {
namespace {

using ui::WelcomeDialog;
using ui::WelcomeTask;

// Checks the task that each way out of the welcome dialog answers, then its pictures and its
// Chinese lines, and after that the debug box. Where the dialog runs modally, a ScopedModalRunner
// supplies a function that presses something and hands back the result, so Execute returns without
// a user. The debug box is filled through a DebugTrace, the way the engine writes to it, and its
// corner placement is checked as plain arithmetic without a window.
TEST(WelcomeDialog, EachButtonNamesItsTaskAndOnlyTheCloseBoxKeepsTheProgramRunning) {
  struct Case {
    const char* Way;
    std::function<void(WelcomeDialog&)> Press;
    WelcomeTask Task;
  };
  // Qt by default rejects a dialog for Esc and for the close box alike, so the welcome dialog has
  // to tell them apart: Esc means Quit, as the Close button does, and the close box means None.
  const Case cases[] = {
      {"Recover",
       [](WelcomeDialog& d) { QTest::mouseClick(d.RecoverDeletedButton(), Qt::LeftButton); },
       WelcomeTask::RecoverDeleted},
      {"Find lost data",
       [](WelcomeDialog& d) { QTest::mouseClick(d.FindLostDataButton(), Qt::LeftButton); },
       WelcomeTask::FindLostData},
      {"Find lost drive",
       [](WelcomeDialog& d) { QTest::mouseClick(d.FindLostDriveButton(), Qt::LeftButton); },
       WelcomeTask::FindLostDrive},
      {"Close", [](WelcomeDialog& d) { QTest::mouseClick(d.CloseButton(), Qt::LeftButton); },
       WelcomeTask::Quit},
      {"Esc", [](WelcomeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, WelcomeTask::Quit},
      {"close box", [](WelcomeDialog& d) { d.close(); }, WelcomeTask::None},
  };
  for (const Case& c : cases) {
    WelcomeDialog dialog;
    // Must be in place before Execute is called. It captures the dialog and the case by reference,
    // and all of them end with this round.
    ui::ScopedModalRunner runner([&](QDialog& shown) {
      // The function stands in for the modal loop, so it shows the dialog itself before the
      // clicks, the key or the close reach it.
      shown.show();
      c.Press(dialog);
      return shown.result();
    });
    EXPECT_EQ(dialog.Execute(), c.Task) << c.Way;
    EXPECT_EQ(dialog.windowTitle(), "Welcome to Vestrand");
  }
}

TEST(WelcomeDialog, ThePicturesAreDrawn) {
  for (const QIcon& picture :
       {WelcomeDialog::RecoverDeletedPicture(80), WelcomeDialog::FindLostDataPicture(80),
        WelcomeDialog::FindLostDrivePicture(80)}) {
    const QImage image = picture.pixmap(80, 80).toImage();
    ASSERT_FALSE(image.isNull());
    // Counts the pixels that are not fully transparent; an icon that was never drawn on would give
    // 0.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x)
        painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    // A fifth of the area, 1280 pixels for 80 by 80, which a stray line or dot would not reach.
    EXPECT_GT(painted, 80 * 80 / 5);
  }
}

// The instructions line above the tasks and the advice line below them are texts of the Chinese
// sets only: shown there, in the set's own characters, and left out of the others.
TEST(WelcomeDialog, ShowsItsTwoChineseLinesInTheChineseSetsOnly) {
  using platform::InterfaceLanguage;
  struct Case {
    InterfaceLanguage Language;
    const char* Instructions;  // a part of the line; null: no line
    const char* Advice;
  };
  const Case cases[] = {
      {InterfaceLanguage::SimplifiedChinese, "三个大图标", "第二个磁盘"},
      {InterfaceLanguage::TraditionalChinese, "三個大圖示", "第二個磁碟"},
      {InterfaceLanguage::English, nullptr, nullptr},
      {InterfaceLanguage::Japanese, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    WelcomeDialog dialog(nullptr, c.Language);
    // isVisible is false for any child of a hidden window, so the dialog must be up before its
    // lines are checked.
    dialog.show();
    for (const auto& [line, part] : {std::pair{dialog.InstructionsLine(), c.Instructions},
                                     std::pair{dialog.AdviceLine(), c.Advice}}) {
      // The label exists in every language; where no text is expected it has to be hidden.
      EXPECT_EQ(line->isVisible(), part != nullptr);
      // A null part would become an empty string, which every text contains, so the check would
      // prove nothing.
      if (part != nullptr) {
        EXPECT_TRUE(line->text().contains(QString::fromUtf8(part))) << line->text().toStdString();
      }
    }
  }
}

TEST(DebugBox, KeepsTheTraceLinesInOrderAndSelectsTheLast) {
  ui::DebugBox box;
  disk::DebugTrace trace(box);
  // DebugOut adds one line and HexDump three, a heading and two more, which makes the four lines
  // counted below; the last is row 3.
  trace.DebugOut("application closed", 1);
  trace.HexDump(std::vector<std::byte>(16, std::byte{0x41}));
  ASSERT_EQ(box.Lines()->count(), 4);
  EXPECT_EQ(box.Lines()->item(0)->text(), "application closed");
  EXPECT_EQ(box.Lines()->item(1)->text(), "Hexdump: ");
  EXPECT_TRUE(box.Lines()->item(2)->text().startsWith("0000h : "));
  EXPECT_EQ(box.Lines()->currentRow(), 3);
  // Collecting lines must not bring the box up by itself.
  EXPECT_TRUE(box.isHidden());
  EXPECT_EQ(box.windowTitle(), "Debug Box");

  // Affects lines added from now on. The time comes first and changes from run to run, so only the
  // end of the line is compared.
  box.TimeStamp = true;
  box.AddLine("later");
  EXPECT_TRUE(box.Lines()->item(4)->text().endsWith(" - later"));
}

TEST(DebugBox, PlacesItselfInTheChosenCorner) {
  using Corner = ui::DebugBox::Corner;
  const QRect screen(0, 0, 1024, 768);
  // The box is 250 by 200, so the right edge gives 1024 - 250 = 774 and the bottom edge 768 - 200
  // = 568.
  const std::pair<Corner, QPoint> cases[] = {{Corner::TopLeft, {0, 0}},
                                             {Corner::BottomLeft, {0, 568}},
                                             {Corner::TopRight, {774, 0}},
                                             {Corner::BottomRight, {774, 568}}};
  for (const auto& [corner, place] : cases) {
    EXPECT_EQ(ui::DebugBox::CornerPosition(corner, screen, QSize(250, 200)), place);
  }
}

}  // namespace
}  // namespace vestrand::test
