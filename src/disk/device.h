// One readable disk: a physical disk, a FAT volume or an image file.
//
// Every sector any part of the program reads comes through ReadSectors, which reads through the
// device's read layer and, while both the program-wide switch and the device's own caching are
// on, through the sector cache. The device list creates, names, measures and owns the devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "disk/sector_cache.h"
#include "disk/sector_layers.h"
#include "platform/clock.h"

namespace vestrand::disk {

// Device kinds. Physical disks and images: 0 unknown, 1 floppy, 2 removable, 3 fixed, 5 CD-ROM.
// FAT volumes: 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk, 0 none of these.
namespace device_kind {
inline constexpr std::uint8_t kUnknown = 0;
inline constexpr std::uint8_t kFloppy = 1;
inline constexpr std::uint8_t kRemovable = 2;
inline constexpr std::uint8_t kFixed = 3;
inline constexpr std::uint8_t kRemote = 4;
inline constexpr std::uint8_t kCdRom = 5;
inline constexpr std::uint8_t kRamDisk = 6;
}  // namespace device_kind

inline constexpr std::uint16_t kDeviceRemovable = 1;  // Flags bit: the medium can be taken out

class TDevice {
 public:
  TDevice(SectorLayers& layers, SectorCache& cache);
  // Empties the cache slots this device owns, so no slot refers to a freed device.
  ~TDevice();
  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  bool CacheEnabled = false;
  std::string Name;
  DeviceAccess AccessMethod = DeviceAccess::Physical;
  std::uint8_t Kind = device_kind::kUnknown;
  std::uint16_t Flags = 0;
  std::uint64_t SizeInSectors = 0;
  std::uint32_t BytesPerSector = 512;
  std::uint16_t HasPartitionTable = 0;  // 1: sector 0 holds a partition table
  std::uint32_t DriveNumber = 0;        // number within the device's read layer
  std::uint32_t CacheBlock = 0;         // sectors one cache fill reads; 0: never cached
  std::string Path;                     // device node or image file

  void SetCaching(bool enabled) { CacheEnabled = enabled; }

  // Sets CacheBlock from how many single-sector reads fit in 100 ms: ten times that many, at
  // least 1 and at most one cache slot (the measurement stops when that much is reached). Small
  // devices (under 2048 sectors) and devices whose measurement read fails are never cached. Leaves
  // caching off.
  void TuneCacheBlock(const platform::MillisecondClock& clock);

  // Reads count sectors from the absolute sector into buffer, which must hold
  // count × BytesPerSector bytes. prompt allows the read-error prompt of the physical and image
  // layers. True when every sector was delivered; sectors the user chose to ignore are delivered
  // as zeros and counted in ZeroFilledSectors(). The prompt only ever asks about sectors of the
  // request itself: the cache reads ahead without asking.
  [[nodiscard]] bool ReadSectors(std::int64_t sector, std::uint16_t count,
                                 std::span<std::byte> buffer, bool prompt);

  // Sectors delivered as zeros because they could not be read, since the device was created.
  [[nodiscard]] std::uint64_t ZeroFilledSectors() const { return zeroFilledSectors_; }
  // Reads the user chose to abort at the read-error prompt, since the device was created. An
  // operation compares it with the count it started with: a rise means stop.
  [[nodiscard]] std::uint64_t AbortedReads() const { return abortedReads_; }

 private:
  [[nodiscard]] bool ReadThroughLayer(std::uint64_t sector, std::uint16_t count,
                                      std::span<std::byte> buffer, bool prompt);
  [[nodiscard]] bool ReadDirect(const SectorRequest& request, bool prompt);
  [[nodiscard]] bool ReadThroughCache(SectorRequest request, bool prompt);

  SectorLayers& layers_;
  SectorCache& cache_;
  std::uint64_t zeroFilledSectors_ = 0;
  std::uint64_t abortedReads_ = 0;
  // The stretch the last failed cache fill covered: read directly, not filled again.
  std::uint64_t failedFillFirst_ = 0;
  std::uint64_t failedFillEnd_ = 0;
};

}  // namespace vestrand::disk
