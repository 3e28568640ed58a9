// What engine operations need from the program around them: someone to ask, a place for the
// debug trace, the current settings and the wording of texts. The program owns them for the
// whole run.
#pragma once

#include <string>
#include <vector>

#include "disk/debug_trace.h"
#include "disk/engine_settings.h"
#include "disk/engine_texts.h"
#include "disk/prompts.h"

namespace vestrand::disk {

struct EngineContext {
  Prompts& prompts;
  DebugTrace& trace;
  const EngineSettings& settings;
  // Whose words the engine's texts are given in.
  Wording wording = Wording::Window;

  [[nodiscard]] std::string Text(TextId id, const std::vector<std::string>& values = {}) const {
    return TextOf(wording, id, values);
  }
};

}  // namespace vestrand::disk
