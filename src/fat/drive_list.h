// The list of drives: the FAT and exFAT volumes the partition tables describe, one for each FAT
// volume device and each unpartitioned disk, and the lost drives found later. The list owns its
// drives; drives refer to their device without owning it. Work that only FAT volumes know
// (allocation table copies, rebuilt boot sectors, partition scripts) asks for FatDrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "disk/device.h"
#include "disk/engine_context.h"
#include "fat/fat_drive.h"

namespace vestrand::exfat {
class TExFATdrive;
}  // namespace vestrand::exfat

namespace vestrand::fat {

class TDriveList {
 public:
  explicit TDriveList(disk::EngineContext& context) : context_(context) {}
  TDriveList(const TDriveList&) = delete;
  TDriveList& operator=(const TDriveList&) = delete;

  void Clear() { drives_.clear(); }
  [[nodiscard]] std::size_t Count() const { return drives_.size(); }
  [[nodiscard]] disk::TCustomDrive& Items(std::size_t index) const { return *drives_.at(index); }
  // The drive at index when it is a FAT volume; null for other file systems.
  [[nodiscard]] TFATdrive* FatDrive(std::size_t index) const {
    return dynamic_cast<TFATdrive*>(drives_.at(index).get());
  }

  // Adds the drives of one device: the partitions its tables describe (a GUID partition table
  // when the master boot record protects one), or the whole device as one volume. A device whose
  // first sector cannot be read has none.
  void AddDrivesOfDevice(disk::TDevice& device);

  // Appends a drive found by a search, opened with the given silence and named "... (lost)". A
  // sectorCount of 0 takes the volume's own total from its boot sector.
  TFATdrive& AddLostDrive(disk::TDevice& device, std::int64_t bootSector, std::int64_t baseSector,
                          std::uint64_t sectorCount, bool silent);

  // Appends an exFAT volume found by a search at baseSector, named "... (lost)". A sectorCount of
  // 0 takes the volume's own length from its boot region.
  exfat::TExFATdrive& AddLostExFatDrive(disk::TDevice& device, std::int64_t baseSector,
                                        std::uint64_t sectorCount);

  // Appends a drive whose boot sector is gone, opened on a boot record rebuilt in memory (it is
  // never written), with its reserved sector at baseSector. Named "DRIVE (without BootSec)".
  TFATdrive& AddRebuiltDrive(disk::TDevice& device, std::int64_t baseSector,
                             std::span<const std::byte, boot::kRecordSize> record);

  [[nodiscard]] const disk::EngineContext& Context() const { return context_; }

  // True when a search has added drives (a device scan drops them).
  [[nodiscard]] bool HasLostDrives() const;
  // True when a drive of device, other than a rebuilt one, starts at baseSector.
  [[nodiscard]] bool HasDriveAt(const disk::TDevice& device, std::int64_t baseSector) const;
  // True when sector lies in the allocation tables of a drive of device, other than a rebuilt one.
  [[nodiscard]] bool HasTablesAt(const disk::TDevice& device, std::uint64_t sector) const;

 private:
  // The FAT and exFAT partitions of a GUID partition table, in entry order; false when there is
  // none.
  bool AddGptDrives(disk::TDevice& device);
  // The FAT and exFAT partitions of the master boot record and its chain of extended partitions.
  void AddMbrDrives(disk::TDevice& device);
  TFATdrive& AddDrive(disk::TDevice& device, std::int64_t bootSector, std::int64_t baseSector,
                      std::uint64_t sectorCount, std::uint8_t flags, bool silent);
  // Appends an exFAT volume whose first sector is baseSector.
  exfat::TExFATdrive& AddExFatDrive(disk::TDevice& device, std::int64_t baseSector,
                                    std::uint64_t sectorCount, std::uint8_t flags = 0);
  // Gives the new drive its device and place, ending it where the disk ends.
  void Place(disk::TCustomDrive& drive, disk::TDevice& device, std::int64_t bootSector,
             std::int64_t baseSector, std::uint64_t sectorCount, std::uint8_t flags) const;

  disk::EngineContext& context_;
  std::vector<std::unique_ptr<disk::TCustomDrive>> drives_;
};

}  // namespace vestrand::fat
