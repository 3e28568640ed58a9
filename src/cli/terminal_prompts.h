// Answers the engine's questions at the terminal, or by a fixed policy when there is none.
#pragma once

#include <string>

#include "disk/prompts.h"

namespace vestrand::cli {

// What to do when a sector cannot be read. Retry tries the same piece again a few times and then
// gives up on it as Abort does.
enum class ReadErrorPolicy { Ask, Retry, Ignore, Abort };
// What to do with a file or folder that exists already in the target folder.
enum class ReplacePolicy { Ask, All, None };

class TerminalPrompts final : public disk::Prompts {
 public:
  TerminalPrompts(ReadErrorPolicy readErrors, ReplacePolicy replace);

  // Ask is only kept when standard input is a terminal.
  [[nodiscard]] static bool CanAsk();

  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const std::string& caption,
                                                   const std::string& text) override;
  void ShowMessage(const disk::Message& message) override;
  [[nodiscard]] disk::ReplaceAnswer AskReplace(const disk::Message& question) override;

 private:
  ReadErrorPolicy readErrors_;
  ReplacePolicy replace_;
  std::string lastFailure_;  // the read-error text retried last
  int retries_ = 0;
};

}  // namespace vestrand::cli
