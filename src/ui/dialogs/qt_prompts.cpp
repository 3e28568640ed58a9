/*
 * Answers the engine's prompts by the same three steps: a static function builds the box, RunModal
 * runs it, and the button that comes back is mapped to the engine's answer. Building and mapping
 * are kept apart from running, so they can be used without showing anything. The parent is chosen
 * anew for each box, because the window may have been disabled or destroyed since the last one.
 */
#include "ui/dialogs/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

QMessageBox::Icon IconOf(disk::MessageIcon icon) {
  switch (icon) {
    case disk::MessageIcon::Information:
      return QMessageBox::Information;
    case disk::MessageIcon::Warning:
      return QMessageBox::Warning;
    case disk::MessageIcon::Error:
      return QMessageBox::Critical;
  }
  // Reached only by a value outside the enumerators above.
  return QMessageBox::NoIcon;
}

std::unique_ptr<QMessageBox> Box(QMessageBox::Icon icon, const std::string& caption,
                                 const std::string& text, QMessageBox::StandardButtons buttons,
                                 QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(icon, QString::fromStdString(caption),
                                           QtPrompts::BoxText(text), buttons, parent);
  // Without this Qt guesses the format, and a text containing something like "<b>" could be shown
  // as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

}  // namespace

QtPrompts::QtPrompts(QWidget* parentWindow) : parent_(parentWindow) {}

QString QtPrompts::BoxText(const std::string& text) {
  // Only the pair is replaced; a lone CR or LF stays as it is.
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QWidget* QtPrompts::BoxParent() const {
  // A destroyed window reads as null here and is treated like a disabled one. If the active window
  // will not do either, the box gets no parent.
  if (parent_ != nullptr && parent_->isEnabled()) return parent_;
  QWidget* active = QApplication::activeWindow();
  return active != nullptr && active->isEnabled() ? active : nullptr;
}

std::unique_ptr<QMessageBox> QtPrompts::ReadErrorBox(const std::string& caption,
                                                     const std::string& text, QWidget* parent) {
  auto box = Box(QMessageBox::Warning, caption, text,
                 QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent);
  // Enter and Esc both give Abort, so going on after a read error takes a deliberate choice.
  box->setDefaultButton(QMessageBox::Abort);
  box->setEscapeButton(QMessageBox::Abort);
  return box;
}

disk::ReadErrorAnswer QtPrompts::ReadErrorAnswerOf(int button) {
  switch (button) {
    case QMessageBox::Retry:
      return disk::ReadErrorAnswer::Retry;
    case QMessageBox::Ignore:
      return disk::ReadErrorAnswer::Ignore;
    // Takes in Abort itself as well as codes that match no button, such as 0.
    default:
      return disk::ReadErrorAnswer::Abort;
  }
}

std::unique_ptr<QMessageBox> QtPrompts::ReplaceBox(const disk::Message& question, QWidget* parent) {
  // A file that exists can also be kept, with the saved one beside it under a new name.
  const bool file = question.Id == disk::TextId::FileExists;
  auto box = Box(QMessageBox::Question, question.Caption, question.Text,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll |
                     (file ? QMessageBox::Apply : QMessageBox::NoButton),
                 parent);
  // Only the caption changes. The box still returns YesToAll, and Apply for "Rename", which is
  // what ReplaceAnswerOf looks for.
  box->button(QMessageBox::YesToAll)->setText(QObject::tr("&All"));
  // For other questions the box has no Apply button and button() would return null.
  if (file) box->button(QMessageBox::Apply)->setText(QObject::tr("&Rename"));
  box->setDefaultButton(QMessageBox::Yes);
  // Enter replaces, while Esc or closing the box keeps what exists.
  box->setEscapeButton(QMessageBox::No);
  return box;
}

disk::ReplaceAnswer QtPrompts::ReplaceAnswerOf(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return disk::ReplaceAnswer::Yes;
    case QMessageBox::YesToAll:
      return disk::ReplaceAnswer::All;
    case QMessageBox::Apply:
      return disk::ReplaceAnswer::Rename;
    default:
      return disk::ReplaceAnswer::No;
  }
}

std::unique_ptr<QMessageBox> QtPrompts::ConfirmBox(const disk::Message& question, QWidget* parent) {
  auto box = Box(IconOf(question.Icon), question.Caption, question.Text,
                 QMessageBox::Yes | QMessageBox::No, parent);
  // Unlike in ReplaceBox, Enter also means No, so agreeing takes a deliberate choice.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QMessageBox> QtPrompts::MessageBox(const disk::Message& message, QWidget* parent) {
  return Box(IconOf(message.Icon), message.Caption, message.Text, QMessageBox::Ok, parent);
}

disk::ReadErrorAnswer QtPrompts::AskReadError(const disk::ReadError& error) {
  // The silent answer covers read errors alone; the other three prompts still show a box while it
  // is set.
  if (silentAnswer_) return *silentAnswer_;
  const auto box = ReadErrorBox(error.Caption, error.Text, BoxParent());
  return ReadErrorAnswerOf(RunModal(*box));
}

void QtPrompts::ShowMessage(const disk::Message& message) {
  const auto box = MessageBox(message, BoxParent());
  (void)RunModal(*box);
}

disk::ReplaceAnswer QtPrompts::AskReplace(const disk::Message& question) {
  const auto box = ReplaceBox(question, BoxParent());
  return ReplaceAnswerOf(RunModal(*box));
}

bool QtPrompts::Confirm(const disk::Message& question) {
  const auto box = ConfirmBox(question, BoxParent());
  // Closing the box in another way counts as a refusal.
  return RunModal(*box) == QMessageBox::Yes;
}

}  // namespace vestrand::ui
