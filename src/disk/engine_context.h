// What engine operations need from the program around them: someone to ask, a place for the
// debug trace, and the current settings. The program owns all three for the whole run.
#pragma once

#include "disk/debug_trace.h"
#include "disk/engine_settings.h"
#include "disk/prompts.h"

namespace vestrand::disk {

struct EngineContext {
  Prompts& prompts;
  DebugTrace& trace;
  const EngineSettings& settings;
};

}  // namespace vestrand::disk
