// The list of devices: every physical disk, every FAT volume and every image file the user named.
//
// The list owns its devices. A scan rebuilds it from nothing, so whoever holds a device pointer
// must drop it before a rescan.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/device.h"
#include "disk/progress.h"
#include "disk/system_devices.h"
#include "platform/block_devices.h"
#include "platform/clock.h"
#include "platform/system_locale.h"

namespace vestrand::disk {

// The device scan's caption and its "please wait" line in the interface language.
struct ScanTexts {
  const char* Caption;
  const char* PleaseWait;
};
[[nodiscard]] ScanTexts ScanTextsFor(platform::InterfaceLanguage language);

struct ScanOptions {
  // Off: list only the images registered with the image layer.
  bool IncludeSystemDevices = true;
  platform::SystemPaths Paths;
  // Bytes per sector of image files, which do not tell. Without it: 512, or 4096 when the image
  // holds a GPT header at its second 4096-byte sector and none at its second 512-byte one.
  std::optional<std::uint32_t> ImageSectorSize;
  // Where the scan says which device it examines (never cancelled part-way); may be null.
  TStatusDialog* Progress = nullptr;
  platform::InterfaceLanguage Language = platform::InterfaceLanguage::English;
};

// What to tell the user about the devices that could not be opened for lack of rights: which
// ones with the system's error, what the disk service said when it was asked, and the remedy
// that fits. The windows say it in the interface language, the command-line tool in English.
struct PermissionNotice {
  struct Group {
    std::vector<std::string> Paths;  // devices that failed with the same error
    std::string Error;               // the system's words, e.g. "Permission denied"
  };
  enum class Remedy : std::uint8_t {
    AllowWhenAsked,  // the service was asked and refused: ask again and allow it
    RunWithRights,   // the service could not help: run with the rights to read disks
    ImageOnly,       // running as root already: only an image of the disk is left
  };
  std::vector<Group> Groups;
  platform::AccessRequest Request = platform::AccessRequest::NotMade;
  std::string ServiceAnswer;  // what the service said when it refused or failed
  Remedy Advice = Remedy::RunWithRights;
};

struct ScanReport {
  std::vector<DeviceProblem> SystemProblems;  // disks and volumes that could not be opened
  std::vector<DeviceProblem> ImageProblems;   // images the user named that could not be read
  bool RunningAsRoot = false;                 // the scan ran with root's rights

  // The devices that could not be opened for lack of rights (each named once); empty when there
  // were none.
  [[nodiscard]] std::optional<PermissionNotice> Permission() const;
  // The same as one plain English message (the command-line tool's); againHint names how to be
  // asked again, e.g. "Run the command again".
  [[nodiscard]] std::optional<std::string> PermissionMessage(
      const std::string& againHint = "Run the command again") const;
};

// "cannot read 'card.img': Permission denied", with what the disk service said when it was asked.
[[nodiscard]] std::string ProblemText(const DeviceProblem& problem);

class TDeviceList {
 public:
  TDeviceList(SectorLayers& layers, SectorCache& cache,
              const platform::MillisecondClock& clock = platform::SteadyClock::Instance());
  TDeviceList(const TDeviceList&) = delete;
  TDeviceList& operator=(const TDeviceList&) = delete;

  void Clear() { devices_.clear(); }
  [[nodiscard]] std::size_t Count() const { return devices_.size(); }
  [[nodiscard]] TDevice& Items(std::size_t index) const { return *devices_.at(index); }
  // Position of the device, or -1 when it is not in the list.
  [[nodiscard]] int IndexOf(const TDevice* device) const;

  // "fixed disk #2   (37.27 GB)": the kind and the position in the list counted from 1 for
  // physical disks, the device node for FAT volumes, the file name for images; with the size.
  [[nodiscard]] std::string GetDeviceName(std::size_t index, bool withSize) const;

  // Clears the list and lists the physical disks, then the FAT volumes, then the images, each
  // measured for the read cache and named.
  ScanReport Scan(const ScanOptions& options = {});

 private:
  TDevice& Append(DeviceAccess access, std::uint32_t number, const TDriveGeometry& geometry,
                  const std::string& path);
  void AddDevicesOf(DeviceAccess access, const ScanOptions& options,
                    std::vector<DeviceProblem>& problems);
  // Tells the progress dialog which device the scan examines now.
  static void Announce(const ScanOptions& options, DeviceAccess access, const LayerEntry& entry);
  // Sets HasPartitionTable and Kind from the geometry and, for images, from sector 0.
  void Classify(TDevice& device, const TDriveGeometry& geometry) const;
  // Sets an image's sector size as given, or as its GPT header shows.
  void SetImageSectorSize(TDevice& device, const ScanOptions& options) const;

  SectorLayers& layers_;
  SectorCache& cache_;
  const platform::MillisecondClock& clock_;
  std::vector<std::unique_ptr<TDevice>> devices_;
};

}  // namespace vestrand::disk
