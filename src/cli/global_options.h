// Options every command shares.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/terminal_prompts.h"

namespace vestrand::cli {

struct GlobalOptions {
  ReadErrorPolicy ReadErrors = ReadErrorPolicy::Ask;
  // Code page of short names; when not given, the one of the saved settings.
  std::optional<std::uint32_t> CodePage;
};

}  // namespace vestrand::cli
