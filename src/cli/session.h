// What every command works with: the prompts, the read layers and the scanned device list.
#pragma once

#include <string>
#include <vector>

#include "cli/terminal_prompts.h"
#include "disk/device_list.h"
#include "disk/sector_layers.h"

namespace vestrand::cli {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;

// Prints "vestrand-cli: message" to standard error.
void PrintError(const std::string& message);

class Session {
 public:
  explicit Session(ReadErrorPolicy policy);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Registers the images and scans the devices. Prints a one-line error for an image that cannot
  // be read and returns false; a note about disks that could not be opened is printed but does not
  // fail the scan.
  [[nodiscard]] bool ScanDevices(const std::vector<std::string>& images,
                                 bool includeSystemDevices);

  [[nodiscard]] disk::TDeviceList& Devices() { return devices_; }

 private:
  TerminalPrompts prompts_;
  disk::SectorLayers layers_;
  disk::TDeviceList devices_;
};

}  // namespace vestrand::cli
