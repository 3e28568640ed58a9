// The engine wired up as the desktop program wires it for the drive dialog: read layers over
// image files, the device and drive lists, and the progress window, with scripted prompts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "disk/debug_trace.h"
#include "disk/device_list.h"
#include "disk/engine_context.h"
#include "disk/sector_layers.h"
#include "fat/drive_list.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/progress_window.h"

namespace vestrand::test {

struct DialogEngine {
  explicit DialogEngine(const std::vector<std::filesystem::path>& images,
                        disk::SourceOpener opener = disk::OpenReadOnlySource)
      : Layers(Prompts, std::move(opener)) {
    for (const auto& image : images)
      (void)Layers.Images().AddEntry(image.string());
  }

  // What the drive dialog works on: the images only, unless a test says otherwise.
  [[nodiscard]] ui::DriveDialogContext Context() {
    disk::ScanOptions options;
    options.IncludeSystemDevices = false;
    return {Devices, Drives, Progress, options};
  }

  ScriptedPrompts Prompts;
  disk::DebugLog Log;
  disk::DebugTrace Trace{Log};
  disk::EngineSettings Settings;
  disk::EngineContext Engine{Prompts, Trace, Settings};
  disk::SectorLayers Layers;
  disk::SectorCache Cache;
  SteppingClock Clock{200};
  disk::TDeviceList Devices{Layers, Cache, Clock};
  fat::TDriveList Drives{Engine};
  // Real time for the progress window, so that long searches refresh it only now and then.
  ui::ProgressWindow Progress;
};

}  // namespace vestrand::test
