// Answers the engine's questions at the terminal, or by a fixed policy when there is none.
#pragma once

#include <cstdio>

#include "disk/prompts.h"

namespace vestrand::cli {

enum class ReadErrorPolicy { Ask, Abort, Ignore };

class TerminalPrompts final : public disk::Prompts {
 public:
  // Ask falls back to Abort when standard input is not a terminal.
  explicit TerminalPrompts(ReadErrorPolicy policy);
  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const std::string& caption,
                                                   const std::string& text) override;
  void ShowMessage(disk::MessageIcon icon, const std::string& caption,
                   const std::string& text) override;

 private:
  ReadErrorPolicy policy_;
};

}  // namespace vestrand::cli
