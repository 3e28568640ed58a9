#include "fat/drive_list.h"

#include <algorithm>
#include <bit>

#include "disk/partitions/gpt.h"
#include "disk/partitions/mbr.h"
#include "exfat/boot_region.h"
#include "exfat/exfat_drive.h"
#include "fat/fat_analyser.h"

namespace vestrand::fat {
namespace {

namespace partitions = disk::partitions;

// A volume whose geometry the engine read and that a formatter could have written: at least one
// data cluster, and a power of two sectors per cluster.
bool HasUsableGeometry(const TFATdrive& drive) {
  return drive.Geometry().FATType != FatType::Unknown && drive.Geometry().ClusterCount > 0 &&
         std::has_single_bit(drive.Geometry().SectorsPerCluster);
}

}  // namespace

void TDriveList::Place(disk::TCustomDrive& drive, disk::TDevice& device, std::int64_t bootSector,
                       std::int64_t baseSector, std::uint64_t sectorCount,
                       std::uint8_t flags) const {
  // A partition entry may claim more sectors than the disk has (a damaged or crafted table, or
  // an image cut short): the drive ends where the disk does, and says so.
  const std::uint64_t onDisk =
      baseSector >= 0 && static_cast<std::uint64_t>(baseSector) < device.SizeInSectors
          ? device.SizeInSectors - static_cast<std::uint64_t>(baseSector)
          : 0;
  if (sectorCount > onDisk) {
    sectorCount = onDisk;
    flags |= disk::drive_flag::kCutAtDiskEnd;
  }
  drive.Flags = flags;
  drive.Device = &device;
  drive.BootSector = bootSector;
  drive.BaseSector = baseSector;
  drive.SectorCount = sectorCount;
}

TFATdrive& TDriveList::AddDrive(disk::TDevice& device, std::int64_t bootSector,
                                std::int64_t baseSector, std::uint64_t sectorCount,
                                std::uint8_t flags, bool silent) {
  auto owned = std::make_unique<TFATdrive>(context_);
  TFATdrive& drive = *owned;
  drives_.push_back(std::move(owned));
  Place(drive, device, bootSector, baseSector, sectorCount, flags);
  (void)drive.Open(silent);  // a drive that does not open stays in the list
  return drive;
}

exfat::TExFATdrive& TDriveList::AddExFatDrive(disk::TDevice& device, std::int64_t baseSector,
                                              std::uint64_t sectorCount, std::uint8_t flags) {
  auto owned = std::make_unique<exfat::TExFATdrive>(context_);
  exfat::TExFATdrive& drive = *owned;
  drives_.push_back(std::move(owned));
  Place(drive, device, baseSector, baseSector, sectorCount, flags);
  (void)drive.Open(false);  // a drive that does not open stays in the list
  return drive;
}

exfat::TExFATdrive& TDriveList::AddLostExFatDrive(disk::TDevice& device, std::int64_t baseSector,
                                                  std::uint64_t sectorCount) {
  exfat::TExFATdrive& drive =
      AddExFatDrive(device, baseSector, sectorCount, disk::drive_flag::kLost);
  if (sectorCount == 0 && drive.IsOpen() && device.BytesPerSector != 0) {
    // The boot region counts the volume's sectors; the drive list counts the device's.
    drive.SectorCount =
        drive.Layout.VolumeLength * drive.Layout.BytesPerSector / device.BytesPerSector;
    if (baseSector >= 0 && static_cast<std::uint64_t>(baseSector) < device.SizeInSectors) {
      drive.SectorCount = std::min(drive.SectorCount,
                                   device.SizeInSectors - static_cast<std::uint64_t>(baseSector));
    }
  }
  drive.Name += " (lost)";
  return drive;
}

void TDriveList::AddDrivesOfDevice(disk::TDevice& device) {
  std::vector<std::byte> sector(device.BytesPerSector);
  const bool prompt = device.Flags != disk::kDeviceRemovable;
  if (!device.ReadSectors(0, 1, sector, prompt)) return;
  // An exFAT boot sector holds no partition table, whatever the bytes where one would lie say.
  if (exfat::HasExFatName(sector) && !TFATAnalyser::IsBootSector(sector)) {
    AddExFatDrive(device, 0, device.SizeInSectors);
    return;
  }
  if (device.HasPartitionTable != 1) {
    AddDrive(device, 0, 0, device.SizeInSectors, 0, false);
    return;
  }
  const std::size_t before = drives_.size();
  if (!partitions::HasProtectiveMbr(sector) || !AddGptDrives(device)) {
    AddMbrDrives(device);  // also a disk whose GPT is damaged beyond repair
  }
  // A boot sector whose values the system's probe refuses (one that claims more sectors than
  // the disk has, say) still makes the image one volume when no partition was found, as long as
  // its geometry is one this engine can read; otherwise the disk has no FAT drive.
  if (drives_.size() == before && TFATAnalyser::IsBootSector(sector)) {
    const TFATdrive& drive = AddDrive(device, 0, 0, device.SizeInSectors, 0, true);
    if (!HasUsableGeometry(drive)) drives_.pop_back();
  }
  // An unpartitioned exFAT image whose boot sector is gone still has its backup boot region.
  if (drives_.size() == before && exfat::IsVolumeStart(device, 0)) {
    AddExFatDrive(device, 0, device.SizeInSectors);
  }
}

bool TDriveList::AddGptDrives(disk::TDevice& device) {
  const auto table = partitions::ReadGptPartitions(device);
  if (!table) return false;
  std::vector<std::byte> sector(device.BytesPerSector);
  for (const partitions::GptPartition& partition : *table) {
    // Whatever its type says (EFI system partitions included), a partition that starts with a
    // FAT or exFAT boot sector is a drive.
    const auto first = static_cast<std::int64_t>(partition.FirstSector);
    const std::uint64_t sectors = partition.LastSector - partition.FirstSector + 1;
    if (!device.ReadSectors(first, 1, sector, false)) continue;
    if (TFATAnalyser::IsBootSector(sector)) {
      AddDrive(device, first, first, sectors, 0, false);
    } else if (exfat::HasExFatName(sector)) {
      AddExFatDrive(device, first, sectors);
    }
  }
  return true;
}

void TDriveList::AddMbrDrives(disk::TDevice& device) {
  for (const partitions::MbrPartition& partition : partitions::ReadMbrPartitions(device)) {
    const auto first = static_cast<std::int64_t>(partition.FirstSector);
    if (partitions::IsFatPartitionType(partition.Type)) {
      AddDrive(device, first, first, partition.SectorCount, 0, false);
    } else if (partition.Type == partitions::mbr_type::kInstallableFileSystem &&
               exfat::IsVolumeStart(device, partition.FirstSector)) {
      AddExFatDrive(device, first, partition.SectorCount);
    }
  }
}

TFATdrive& TDriveList::AddLostDrive(disk::TDevice& device, std::int64_t bootSector,
                                    std::int64_t baseSector, std::uint64_t sectorCount,
                                    bool silent) {
  TFATdrive& drive =
      AddDrive(device, bootSector, baseSector, sectorCount, disk::drive_flag::kLost, silent);
  if (sectorCount == 0 && device.BytesPerSector != 0) {
    // The boot sector counts the volume's sectors; the drive list counts the device's.
    drive.SectorCount =
        drive.Geometry().TotalSectors * drive.Geometry().BytesPerSector / device.BytesPerSector;
  }
  drive.Name += " (lost)";
  return drive;
}

TFATdrive& TDriveList::AddRebuiltDrive(disk::TDevice& device, std::int64_t baseSector,
                                       std::span<const std::byte, boot::kRecordSize> record) {
  auto owned = std::make_unique<TFATdrive>(context_);
  TFATdrive& drive = *owned;
  drives_.push_back(std::move(owned));
  drive.Device = &device;
  drive.Flags = disk::drive_flag::kLost | disk::drive_flag::kRebuiltBoot;
  drive.BootSector = baseSector;
  drive.BaseSector = baseSector;
  (void)drive.OpenWithBootRecord(record, true);
  drive.SectorCount = drive.Geometry().TotalSectors;
  drive.Name += "DRIVE (without BootSec)";
  return drive;
}

bool TDriveList::HasLostDrives() const {
  return std::any_of(drives_.begin(), drives_.end(), [](const auto& drive) {
    return (drive->Flags & disk::drive_flag::kLost) != 0;
  });
}

bool TDriveList::HasDriveAt(const disk::TDevice& device, std::int64_t baseSector) const {
  return std::any_of(drives_.begin(), drives_.end(), [&](const auto& drive) {
    return drive->Device == &device && drive->BaseSector == baseSector &&
           (drive->Flags & disk::drive_flag::kRebuiltBoot) == 0;
  });
}

bool TDriveList::HasTablesAt(const disk::TDevice& device, std::uint64_t sector) const {
  return std::any_of(drives_.begin(), drives_.end(), [&](const auto& any) {
    const auto* drive = dynamic_cast<const TFATdrive*>(any.get());
    if (drive == nullptr || drive->Device != &device ||
        (drive->Flags & disk::drive_flag::kRebuiltBoot) != 0 ||
        drive->Geometry().FATType == FatType::Unknown || drive->BaseSector < 0) {
      return false;
    }
    // Volume sectors in device sectors (the two sizes may differ).
    const auto toDevice = [&](std::uint64_t volumeSectors) {
      return volumeSectors * drive->Geometry().BytesPerSector /
             std::max<std::uint32_t>(1, device.BytesPerSector);
    };
    const std::uint64_t first =
        static_cast<std::uint64_t>(drive->BaseSector) + toDevice(drive->Geometry().ReservedSectors);
    return sector >= first && sector - first < toDevice(drive->Geometry().FATSectors);
  });
}

}  // namespace vestrand::fat
