// The engine's questions and messages as message boxes.
//
// QtPrompts answers the engine's Prompts with modal message boxes carrying the engine's caption
// and text: the read-error prompt with Abort / Retry / Ignore (warning icon), the question whether
// to replace what exists with Yes / No / All (question icon), and messages with an OK button and
// the message's icon. The boxes are parented to the window set with SetParentWindow; while that
// window is disabled (during a save or a lost data scan) they go to the active window instead, so
// they can still be answered. Boxes are run through RunModal (modal_runner.h).
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "disk/prompts.h"

namespace vestrand::ui {

class QtPrompts final : public disk::Prompts {
 public:
  explicit QtPrompts(QWidget* parentWindow = nullptr);

  void SetParentWindow(QWidget* window) { parent_ = window; }
  // While set, a read error is answered so without a box (work the user did not ask for, such as
  // thumbnails, must not ask); empty: ask.
  void SetSilentReadErrorAnswer(std::optional<disk::ReadErrorAnswer> answer) {
    silentAnswer_ = answer;
  }

  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const disk::ReadError& error) override;
  void ShowMessage(const disk::Message& message) override;
  [[nodiscard]] disk::ReplaceAnswer AskReplace(const disk::Message& question) override;
  [[nodiscard]] bool Confirm(const disk::Message& question) override;

  // The boxes as they are shown (not yet shown), and what their buttons mean. A button that is
  // not one of the box's own (the box closed otherwise) counts as Abort / No.
  [[nodiscard]] static std::unique_ptr<QMessageBox> ReadErrorBox(const std::string& caption,
                                                                 const std::string& text,
                                                                 QWidget* parent);
  [[nodiscard]] static disk::ReadErrorAnswer ReadErrorAnswerOf(int button);
  [[nodiscard]] static std::unique_ptr<QMessageBox> ReplaceBox(const disk::Message& question,
                                                               QWidget* parent);
  [[nodiscard]] static disk::ReplaceAnswer ReplaceAnswerOf(int button);
  // Yes and No, No the default; true for Yes.
  [[nodiscard]] static std::unique_ptr<QMessageBox> ConfirmBox(const disk::Message& question,
                                                               QWidget* parent);
  [[nodiscard]] static std::unique_ptr<QMessageBox> MessageBox(const disk::Message& message,
                                                               QWidget* parent);

  // A message box text: the engine's CR LF line ends as plain line breaks.
  [[nodiscard]] static QString BoxText(const std::string& text);

 private:
  // The window boxes are parented to now: the one set, unless it is disabled.
  [[nodiscard]] QWidget* BoxParent() const;

  QPointer<QWidget> parent_;
  std::optional<disk::ReadErrorAnswer> silentAnswer_;
};

}  // namespace vestrand::ui
