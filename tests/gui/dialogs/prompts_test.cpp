// The engine's questions as message boxes: what each box shows and what its buttons answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>

#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/qt_prompts.h"

namespace vestrand::test {
namespace {

using disk::ReadErrorAnswer;
using disk::ReplaceAnswer;
using ui::QtPrompts;

// Answers every box with button, keeping what the box showed.
class AnsweringBoxes {
 public:
  explicit AnsweringBoxes(QMessageBox::StandardButton button)
      : runner_([this, button](QDialog& shown) {
          auto* box = qobject_cast<QMessageBox*>(&shown);
          EXPECT_NE(box, nullptr);
          if (box != nullptr) {
            Caption = box->windowTitle();
            Text = box->text();
            Icon = box->icon();
            Buttons = box->standardButtons();
            Parent = box->parentWidget();
            if (box->button(QMessageBox::YesToAll) != nullptr) {
              AllText = box->button(QMessageBox::YesToAll)->text();
            }
          }
          return int{button};
        }) {}

  QString Caption;
  QString Text;
  QString AllText;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QWidget* Parent = nullptr;

 private:
  ui::ScopedModalRunner runner_;
};

TEST(QtPrompts, TheReadErrorPromptOffersAbortRetryIgnoreAndMapsEach) {
  const std::pair<QMessageBox::StandardButton, ReadErrorAnswer> cases[] = {
      {QMessageBox::Abort, ReadErrorAnswer::Abort},
      {QMessageBox::Retry, ReadErrorAnswer::Retry},
      {QMessageBox::Ignore, ReadErrorAnswer::Ignore},
      {QMessageBox::NoButton, ReadErrorAnswer::Abort},  // closed some other way
  };
  QtPrompts prompts;
  for (const auto& [button, answer] : cases) {
    AnsweringBoxes boxes(button);
    disk::ReadError error;
    error.Caption = "NT_read error";
    error.Text = "Error 5\r\nsector 12";
    EXPECT_EQ(prompts.AskReadError(error), answer);
    EXPECT_EQ(boxes.Caption, "NT_read error");
    EXPECT_EQ(boxes.Text, "Error 5\nsector 12");
    EXPECT_EQ(boxes.Icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.Buttons, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  }
}

TEST(QtPrompts, TheReplaceQuestionOffersYesNoAllAndMapsEach) {
  const std::pair<QMessageBox::StandardButton, ReplaceAnswer> cases[] = {
      {QMessageBox::Yes, ReplaceAnswer::Yes},
      {QMessageBox::No, ReplaceAnswer::No},
      {QMessageBox::YesToAll, ReplaceAnswer::All},
      {QMessageBox::NoButton, ReplaceAnswer::No},
  };
  QtPrompts prompts;
  const disk::Message question{disk::MessageIcon::Information, "Confirm", "Replace a.txt?",
                               disk::TextId::FileExists};
  for (const auto& [button, answer] : cases) {
    AnsweringBoxes boxes(button);
    EXPECT_EQ(prompts.AskReplace(question), answer);
    EXPECT_EQ(boxes.Caption, "Confirm");
    EXPECT_EQ(boxes.Text, "Replace a.txt?");
    EXPECT_EQ(boxes.Icon, QMessageBox::Question);
    EXPECT_EQ(boxes.AllText, "&All");
  }
}

TEST(QtPrompts, MessagesKeepTheirIconCaptionAndText) {
  const std::pair<disk::MessageIcon, QMessageBox::Icon> cases[] = {
      {disk::MessageIcon::Information, QMessageBox::Information},
      {disk::MessageIcon::Warning, QMessageBox::Warning},
      {disk::MessageIcon::Error, QMessageBox::Critical},
  };
  QtPrompts prompts;
  for (const auto& [icon, shown] : cases) {
    AnsweringBoxes boxes(QMessageBox::Ok);
    prompts.ShowMessage(disk::Message(icon, "Warning", "不能写入目标文件: /x!"));
    EXPECT_EQ(boxes.Icon, shown);
    EXPECT_EQ(boxes.Caption, "Warning");
    EXPECT_EQ(boxes.Text, "不能写入目标文件: /x!");
    EXPECT_EQ(boxes.Buttons, QMessageBox::Ok);
  }
}

TEST(QtPrompts, BoxesGoToTheWindowUnlessItIsDisabled) {
  QMainWindow window;
  QtPrompts prompts(&window);
  {
    AnsweringBoxes boxes(QMessageBox::Ok);
    prompts.ShowMessage(disk::Message(disk::MessageIcon::Error, "Error", "x"));
    EXPECT_EQ(boxes.Parent, &window);
  }
  window.setEnabled(false);
  AnsweringBoxes boxes(QMessageBox::Ok);
  prompts.ShowMessage(disk::Message(disk::MessageIcon::Error, "Error", "x"));
  EXPECT_NE(boxes.Parent, &window) << "a box under a disabled window could not be answered";
}

}  // namespace
}  // namespace vestrand::test
