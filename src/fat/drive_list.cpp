#include "fat/drive_list.h"

#include <algorithm>
#include <array>
#include <bit>

#include "disk/little_endian.h"
#include "exfat/boot_region.h"
#include "exfat/exfat_drive.h"
#include "fat/fat_analyser.h"
#include "fat/gpt.h"

namespace vestrand::fat {
namespace {

// A partition table: four 16-byte entries from byte 446 of the sector.
constexpr std::size_t kFirstEntry = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryCount = 4;
constexpr std::size_t kEntryType = 4;
constexpr std::size_t kEntryFirstSector = 8;
constexpr std::size_t kEntrySectorCount = 12;

struct PartitionEntry {
  std::uint8_t Type;
  std::uint32_t FirstSector;
  std::uint32_t SectorCount;
};

PartitionEntry EntryOf(std::span<const std::byte> table, std::size_t index) {
  const std::size_t at = kFirstEntry + index * kEntrySize;
  return {disk::Load8(table, at + kEntryType), disk::Load32(table, at + kEntryFirstSector),
          disk::Load32(table, at + kEntrySectorCount)};
}

bool IsFatPartition(std::uint8_t type) {
  switch (type) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MiB
    case 0x06:  // FAT16
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, LBA
    case 0x0E:  // FAT16, LBA
      return true;
    default:
      return false;
  }
}

// The type exFAT shares with NTFS and other installable file systems: the volume's boot sector
// tells them apart.
constexpr std::uint8_t kExFatPartition = 0x07;

bool IsExtendedPartition(std::uint8_t type) {
  return type == 0x05 || type == 0x0F;
}

// A volume whose geometry the engine read and that a formatter could have written: at least one
// data cluster, and a power of two sectors per cluster.
bool HasUsableGeometry(const TFATdrive& drive) {
  return drive.FATType != FatType::Unknown && drive.ClusterCount > 0 &&
         std::has_single_bit(drive.SectorsPerCluster);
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

void TDriveList::AddExFatDrive(disk::TDevice& device, std::int64_t baseSector,
                               std::uint64_t sectorCount) {
  auto& drive = *drives_.emplace_back(std::make_unique<exfat::TExFATdrive>(context_));
  Place(drive, device, baseSector, baseSector, sectorCount, 0);
  (void)drive.Open(false);  // a drive that does not open stays in the list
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
  if (!HasProtectiveMbr(sector) || !AddGptDrives(device)) {
    ReadPartitionTable(device, 0, 0);  // also a disk whose GPT is damaged beyond repair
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
  const auto partitions = ReadGptPartitions(device);
  if (!partitions) return false;
  std::vector<std::byte> sector(device.BytesPerSector);
  for (const GptPartition& partition : *partitions) {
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

void TDriveList::ReadPartitionTable(disk::TDevice& device, std::uint64_t tableSector,
                                    std::uint64_t extendedBase) {
  // Depth first in entry order, with a stack of our own rather than recursion, so a long chain
  // of extended boot records cannot exhaust the call stack; a table met twice is not read again.
  struct Table {
    std::uint64_t Sector;
    std::uint64_t ExtendedBase;
  };
  std::vector<Table> pending{{tableSector, extendedBase}};
  std::set<std::uint64_t> visited;
  std::vector<std::byte> buffer(device.BytesPerSector);
  while (!pending.empty()) {
    const Table table = pending.back();
    pending.pop_back();
    if (!visited.insert(table.Sector).second) continue;
    if (buffer.size() < kFirstEntry + kEntryCount * kEntrySize ||
        !device.ReadSectors(static_cast<std::int64_t>(table.Sector), 1, buffer, false)) {
      continue;
    }
    std::array<PartitionEntry, kEntryCount> entries{};
    for (std::size_t i = 0; i < kEntryCount; ++i)
      entries[i] = EntryOf(buffer, i);
    for (const auto& entry : entries) {
      const auto first = static_cast<std::int64_t>(table.Sector + entry.FirstSector);
      if (IsFatPartition(entry.Type)) {
        AddDrive(device, first, first, entry.SectorCount, 0, false);
      } else if (entry.Type == kExFatPartition &&
                 exfat::IsVolumeStart(device, static_cast<std::uint64_t>(first))) {
        AddExFatDrive(device, first, entry.SectorCount);
      }
    }
    // Links in the master boot record count from the disk's start; those in an extended boot
    // record from the start of the outermost extended partition.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (!IsExtendedPartition(it->Type)) continue;
      if (table.ExtendedBase == 0) {
        pending.push_back({it->FirstSector, it->FirstSector});
      } else {
        pending.push_back({table.ExtendedBase + it->FirstSector, table.ExtendedBase});
      }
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
    drive.SectorCount = drive.TotalSectors * drive.BytesPerSector / device.BytesPerSector;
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
  std::copy(record.begin(), record.end(), drive.BootRecord.begin());
  (void)drive.CheckBootSector(drive.BootRecord, true);
  drive.SectorCount = drive.TotalSectors;
  drive.Name += "DRIVE (without BootSec)";
  drive.CreateFolders();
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
        drive->FATType == FatType::Unknown || drive->BaseSector < 0) {
      return false;
    }
    // Volume sectors in device sectors (the two sizes may differ).
    const auto toDevice = [&](std::uint64_t volumeSectors) {
      return volumeSectors * drive->BytesPerSector /
             std::max<std::uint32_t>(1, device.BytesPerSector);
    };
    const std::uint64_t first =
        static_cast<std::uint64_t>(drive->BaseSector) + toDevice(drive->ReservedSectors);
    return sector >= first && sector - first < toDevice(drive->FATSectors);
  });
}

}  // namespace vestrand::fat
