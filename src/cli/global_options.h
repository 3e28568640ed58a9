// Options every command shares.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/terminal_prompts.h"

namespace vestrand::cli {

struct GlobalOptions {
  // When not given: ask on a terminal, otherwise ignore (read as zeros, and report).
  std::optional<ReadErrorPolicy> ReadErrors;
  // Code page of short names; when not given, the one of the saved settings.
  std::optional<std::uint32_t> CodePage;
  // Sector size of the images given; when not given, 512 (4096 when a GPT says so).
  std::optional<std::uint32_t> ImageSectorSize;

  [[nodiscard]] ReadErrorPolicy ReadErrorsOrDefault() const {
    return ReadErrors.value_or(TerminalPrompts::CanAsk() ? ReadErrorPolicy::Ask
                                                         : ReadErrorPolicy::Ignore);
  }
};

}  // namespace vestrand::cli
