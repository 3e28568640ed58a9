/*
 * Sends modal dialogs through one replaceable function, kept for the whole process, with exec() as
 * the fallback.
 */
#include "ui/dialogs/modal_runner.h"

#include <utility>

namespace vestrand::ui {
namespace {

// The runner in force; empty: exec().
ModalRunner& InstalledRunner() {
  static ModalRunner runner;
  return runner;
}

}  // namespace

int RunModal(QDialog& dialog) {
  const ModalRunner& runner = InstalledRunner();
  return runner ? runner(dialog) : dialog.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner)
    : previous_(std::exchange(InstalledRunner(), std::move(runner))) {}

// Nested objects must end in reverse order, since each puts back the runner it found.
ScopedModalRunner::~ScopedModalRunner() {
  InstalledRunner() = std::move(previous_);
}

}  // namespace vestrand::ui
