// How the dialogs of the program are run modally.
//
// Every dialog and message box of the program is run through RunModal, which calls exec() unless
// a runner was installed. Tests install one (ScopedModalRunner) that works the dialog's controls
// (fill edits, click buttons) and answers what exec() would have answered: a QDialog::DialogCode
// for dialogs, the StandardButton pressed for message boxes. So every modal question the program
// asks can be answered without an event loop waiting for a user.
#pragma once

#include <QDialog>
#include <functional>

namespace vestrand::ui {

// Runs dialog modally; answers what exec() answers.
using ModalRunner = std::function<int(QDialog& dialog)>;

// Runs dialog through the installed runner, or with exec() when there is none.
int RunModal(QDialog& dialog);

// Installs runner for its own lifetime; the runner installed before comes back afterwards.
class ScopedModalRunner {
 public:
  explicit ScopedModalRunner(ModalRunner runner);
  ~ScopedModalRunner();
  ScopedModalRunner(const ScopedModalRunner&) = delete;
  ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

 private:
  ModalRunner previous_;
};

}  // namespace vestrand::ui
