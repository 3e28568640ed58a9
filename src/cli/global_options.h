// Options every command shares.
#pragma once

#include "cli/terminal_prompts.h"

namespace vestrand::cli {

struct GlobalOptions {
  ReadErrorPolicy ReadErrors = ReadErrorPolicy::Ask;
};

}  // namespace vestrand::cli
