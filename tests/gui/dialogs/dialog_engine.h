// The engine as the desktop program builds it, for the drive dialog: read layers over image files,
// the device and drive lists, and the progress window, with scripted prompts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "disk/debug_trace.h"
#include "engine/engine.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/progress_window.h"

namespace vestrand::test {

struct DialogEngine {
  explicit DialogEngine(const std::vector<std::filesystem::path>& images,
                        disk::SourceOpener opener = disk::OpenReadOnlySource)
      : Assembled({.Prompts = Prompts, .Debug = Log, .Opener = std::move(opener), .Clock = Clock}) {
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
  SteppingClock Clock{200};
  engine::Engine Assembled;
  // Its parts the tests reach.
  disk::SectorLayers& Layers = Assembled.Layers();
  disk::TDeviceList& Devices = Assembled.Devices();
  fat::TDriveList& Drives = Assembled.Drives();
  disk::EngineContext& Engine = Assembled.Context();
  // Real time for the progress window, so that long searches refresh it only now and then.
  ui::ProgressWindow Progress;
};

}  // namespace vestrand::test
