// The questions the engine asks the user in the middle of its work.
//
// The engine never shows a window or prints: where an operation needs an answer it calls this
// interface. The desktop program answers with message boxes, the command-line tool at the
// terminal or from its flags, and the tests from a script.
#pragma once

#include <string>

namespace vestrand::disk {

enum class ReadErrorAnswer { Abort, Retry, Ignore };
enum class MessageIcon { Information, Warning, Error };

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A read failed: Abort fails it, Retry reads the same part again, Ignore goes on with zeros in
  // place of what could not be read. Shown with a warning icon.
  [[nodiscard]] virtual ReadErrorAnswer AskReadError(const std::string& caption,
                                                     const std::string& text) = 0;

  // A message with an OK button.
  virtual void ShowMessage(MessageIcon icon, const std::string& caption,
                           const std::string& text) = 0;
};

}  // namespace vestrand::disk
