// What every command works with: the prompts, the progress, and the engine with the scanned devices
// and their drives.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/global_options.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_prompts.h"
#include "disk/debug_trace.h"
#include "disk/progress.h"
#include "engine/engine.h"

namespace vestrand::cli {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // the disk or volume could not be used
inline constexpr int kExitBadInput = 2;  // a path, number or name given that does not work

// Prints "vestrand-cli: message" to standard error.
void PrintError(const std::string& message);

class OpenedDisks {
 public:
  explicit OpenedDisks(const GlobalOptions& options, ReplacePolicy replace = ReplacePolicy::None);
  OpenedDisks(const OpenedDisks&) = delete;
  OpenedDisks& operator=(const OpenedDisks&) = delete;

  // Registers the images and scans the devices (and, withDrives, adds the drives of each, in
  // order). Prints a one-line error for an image that cannot be read and returns false; a note
  // about disks that could not be opened is printed but does not fail the scan.
  [[nodiscard]] bool ScanDevices(const std::vector<std::string>& images, bool includeSystemDevices,
                                 bool withDrives = false);

  // The drives of the images alone, numbered from 1 in order.
  [[nodiscard]] bool OpenDrives(const std::vector<std::string>& images) {
    return ScanDevices(images, false, true);
  }

  // The drive numbered from 1 if its volume can be read, or null after printing why not and
  // setting failure to the exit status.
  [[nodiscard]] disk::TCustomDrive* UsableDrive(std::size_t number, int& failure);
  // OpenDrives of the one image, then (when given) the search for lost drives, then UsableDrive.
  [[nodiscard]] disk::TCustomDrive* OpenDrive(const std::string& image, std::size_t number,
                                              int& failure,
                                              const std::function<bool()>& afterOpening = {});

  [[nodiscard]] engine::Engine& Engine() { return engine_; }
  [[nodiscard]] disk::TDeviceList& Devices() { return engine_.Devices(); }
  [[nodiscard]] fat::TDriveList& Drives() { return engine_.Drives(); }
  [[nodiscard]] disk::TStatusDialog& Progress() { return progress_; }
  [[nodiscard]] TerminalPrompts& Prompts() { return prompts_; }
  [[nodiscard]] disk::EngineContext& Context() { return engine_.Context(); }

 private:
  // The desktop program's saved settings, with the code page the command line gives.
  [[nodiscard]] static disk::EngineSettings LoadSettings(const GlobalOptions& options);

  TerminalPrompts prompts_;
  TerminalProgress progressView_;
  disk::TStatusDialog progress_{progressView_, platform::SteadyClock::Instance()};
  disk::DebugLog log_;
  engine::Engine engine_;
  std::optional<std::uint32_t> imageSectorSize_;
};

}  // namespace vestrand::cli
