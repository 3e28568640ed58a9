// The engine assembled: the read layers over the program's prompts, the read cache, the device list
// and the drive list, the debug trace and the context the engine's operations are given. The
// desktop window, the command-line tool, the tests, the fuzz targets and the benchmarks each build
// one; what differs between them comes in an EngineSetup.
//
// The engine owns all of these for its whole life; the prompts and the debug sink belong to the
// program and must outlive it. Each engine reads through a cache of its own, which its settings
// switch on and off, unless the program hands it one (EngineSetup::Cache); then engines made one
// after the other may share it, never two at once.
#pragma once

#include <functional>
#include <memory>

#include "disk/debug_trace.h"
#include "disk/device_list.h"
#include "disk/engine_context.h"
#include "disk/engine_settings.h"
#include "disk/engine_texts.h"
#include "disk/prompts.h"
#include "disk/sector_cache.h"
#include "disk/sector_layers.h"
#include "disk/sector_source.h"
#include "fat/drive_list.h"
#include "platform/clock.h"

namespace vestrand::engine {

// What the program around the engine gives it.
struct EngineSetup {
  // Who is asked about read errors, replacements and confirmations, and shown messages.
  disk::Prompts& Prompts;
  // Where the debug trace's lines go.
  disk::DebugSink& Debug;
  // Whose words the engine's texts are given in.
  disk::Wording Wording = disk::Wording::Window;
  disk::EngineSettings Settings = {};
  // How devices and image files are opened (read-only); tests read images held in memory.
  disk::SourceOpener Opener = disk::OpenReadOnlySource;
  // The clock the device scan measures the read cache with; it must outlive the engine.
  const platform::MillisecondClock& Clock = platform::SteadyClock::Instance();
  // A read cache to read through instead of one of the engine's own; it must outlive the engine,
  // and the engine's settings switch it. The fuzz targets make an engine for every input and
  // give each the one cache of the run, rather than allocate its 10 MiB for every input.
  disk::SectorCache* Cache = nullptr;
};

class Engine {
 public:
  explicit Engine(EngineSetup setup);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] const disk::EngineSettings& Settings() const { return settings_; }
  // New settings between operations; the cache switch among them holds from the next read on.
  void SetSettings(const disk::EngineSettings& settings);
  // Changes some of the settings in place, as SetSettings does.
  void ChangeSettings(const std::function<void(disk::EngineSettings&)>& change);

  [[nodiscard]] disk::EngineContext& Context() { return context_; }
  [[nodiscard]] disk::DebugTrace& Trace() { return trace_; }
  [[nodiscard]] disk::SectorLayers& Layers() { return layers_; }
  [[nodiscard]] disk::TDeviceList& Devices() { return devices_; }
  [[nodiscard]] fat::TDriveList& Drives() { return drives_; }

 private:
  disk::EngineSettings settings_;
  disk::DebugTrace trace_;
  disk::EngineContext context_;
  disk::SectorLayers layers_;
  // Declared before the devices: each device empties its slots when it goes.
  std::unique_ptr<disk::SectorCache> ownCache_;
  disk::SectorCache& cache_;
  disk::TDeviceList devices_;
  // Declared after the devices: the drives read through them.
  fat::TDriveList drives_;
};

}  // namespace vestrand::engine
