/*
 * Builds the engine's parts from one setup and keeps the cache's switch in step with the settings.
 * Both ways of changing settings end in SetSettings.
 */
#include "engine/engine.h"

#include <utility>

namespace vestrand::engine {

Engine::Engine(EngineSetup setup)
    : settings_(std::move(setup.Settings)),
      trace_(setup.Debug),
      context_{setup.Prompts, trace_, settings_, setup.Wording},
      layers_(setup.Prompts, std::move(setup.Opener)),
      ownCache_(setup.Cache == nullptr ? std::make_unique<disk::SectorCache>() : nullptr),
      cache_(setup.Cache == nullptr ? *ownCache_ : *setup.Cache),
      devices_(layers_, cache_, setup.Clock),
      drives_(context_) {
  // A cache handed in may still carry the switch an earlier engine left.
  cache_.Enabled = settings_.EnableCache;
}

void Engine::SetSettings(const disk::EngineSettings& settings) {
  settings_ = settings;
  cache_.Enabled = settings_.EnableCache;
}

void Engine::ChangeSettings(const std::function<void(disk::EngineSettings&)>& change) {
  // The change works on a copy, so if it throws, the settings stay as they were.
  disk::EngineSettings settings = settings_;
  change(settings);
  SetSettings(settings);
}

}  // namespace vestrand::engine
