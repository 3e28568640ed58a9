#include "recovery/lost_drives.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "disk/helpers.h"
#include "disk/little_endian.h"
#include "exfat/boot_region.h"
#include "exfat/exfat_drive.h"
#include "fat/fat_table.h"
#include "recovery/lost_analyser.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

constexpr std::uint64_t kOfferedSectors = 100000;
constexpr std::size_t kMostDifferences = 16;  // fewer: the two are copies of one table
constexpr std::uint32_t kLongestRun = 16;     // more consecutive links: a table sector
constexpr std::size_t kMostRepeats = 5;       // a link value repeated more often: no table
constexpr std::array<std::uint8_t, 8> kMediaBytes = {0xF0, 0xF8, 0xF9, 0xFA,
                                                     0xFB, 0xFC, 0xFD, 0xFE};

// Boot sector fields the search reads beyond those of the volume.
constexpr std::size_t kFsInfoBackup = 50;  // FAT32: sector of the backup boot sector

// The FAT32 information sector: three signatures. FAT32 volumes keep it in their reserved
// sectors, normally in sector 1 with a backup in sector 7 (after the backup boot sector in 6).
constexpr std::uint32_t kFsInfoLead = 0x41615252;  // "RRaA"
constexpr std::size_t kFsInfoStructAt = 484;
constexpr std::uint32_t kFsInfoStruct = 0x61417272;  // "rrAa"
constexpr std::size_t kFsInfoTrailAt = 508;
constexpr std::uint32_t kFsInfoTrail = 0xAA550000;
constexpr std::uint64_t kFsInfoSector = 1;        // the information sector's place in a volume
constexpr std::uint64_t kBackupFsInfoSector = 7;  // its backup's
constexpr std::uint64_t kMostReservedSectors = 0xFFFF;  // the boot sector's field holds no more

// Partitions of the last twenty years start on a mebibyte boundary. A rebuilt volume whose first
// table lies a few sectors after one (the reserved sectors FAT formatters leave: one, or 32 on
// FAT32, plus what aligns cluster 2 to the cluster size) is taken to start there.
constexpr std::uint64_t kPartitionAlignment = 2048;
constexpr std::uint64_t kMostAlignedReserved = 160;

// Folder starts a candidate remembers while its cluster size is not known; a new one is tried
// against each of them.
constexpr std::size_t kMostFolderStarts = 8;
// Information sectors remembered between two table starts (the latest).
constexpr std::size_t kMostFsInfoSectors = 8;

constexpr std::uint32_t kUnboundedClusters = 0xFFFFFFFE;

// The bytes the search reads at a time, straight from the device: a few hundred system calls a
// gigabyte, and a buffer small enough to stay in the processor's cache while its sectors are
// looked at.
constexpr std::size_t kRunBytes = std::size_t{1} << 19;
constexpr std::size_t kPageBytes = 4096;

struct AlignedDelete {
  void operator()(std::byte* bytes) const {
    ::operator delete[](bytes, std::align_val_t{kPageBytes});
  }
};

// True when no link value of the sector appears more than kMostRepeats times.
bool LinksAreSpread(std::span<const std::byte> buffer, std::size_t from, std::size_t count,
                    FatType type) {
  std::vector<std::uint32_t> links;
  for (std::size_t j = from; j < count; ++j) {
    const std::uint32_t value = DecodeFATEntry(buffer, j, type);
    if (ClassifyFATEntry(type, value) == FatEntryClass::Next) links.push_back(value);
  }
  std::sort(links.begin(), links.end());
  for (std::size_t i = 0; i + kMostRepeats < links.size(); ++i) {
    if (links[i] == links[i + kMostRepeats]) return false;
  }
  return true;
}

bool IsMediaByte(std::uint8_t value) {
  return std::find(kMediaBytes.begin(), kMediaBytes.end(), value) != kMediaBytes.end();
}

constexpr std::uint8_t kJumpByte = 0xEB;  // the first byte of a boot sector

// First bytes of the sectors that tell the search something while no candidate is open: boot
// sectors, FAT32 information sectors, table starts.
constexpr std::array<bool, 256> kMayTellAlone = [] {
  std::array<bool, 256> may{};
  may[kJumpByte] = true;
  may[kFsInfoLead & 0xFF] = true;
  for (const std::uint8_t media : kMediaBytes)
    may[media] = true;
  return may;
}();

// Whether the sector may start an allocation table: the first entry holds a media byte and ones
// above it (12 bits on FAT12, 16 on FAT16, 28 on FAT32). Two bytes decide it for nearly every
// sector of a disk, so the full test runs on few.
bool MayStartTable(std::span<const std::byte> sector) {
  return sector.size() >= 4 && IsMediaByte(disk::Load8(sector, 0)) &&
         (disk::Load8(sector, 1) & 0x0F) == 0x0F;
}

bool IsFsInfoSector(std::span<const std::byte> sector) {
  return sector.size() >= kFsInfoTrailAt + 4 && disk::Load32(sector, 0) == kFsInfoLead &&
         disk::Load32(sector, kFsInfoStructAt) == kFsInfoStruct &&
         disk::Load32(sector, kFsInfoTrailAt) == kFsInfoTrail;
}

// Whether the sector at the given place starts a FAT32 allocation table.
bool TableStartsAt(disk::TDevice& device, std::uint64_t sector) {
  std::vector<std::byte> buffer(device.BytesPerSector);
  return sector < device.SizeInSectors &&
         device.ReadSectors(static_cast<std::int64_t>(sector), 1, buffer, false) &&
         TLostAnalyser::HasMediaSignature(buffer, FatType::Fat32);
}

// Where the volume of a boot sector starts: at the sector itself, or, for the backup boot sector
// of a FAT32 volume that lost its first one, as many sectors before as the record says.
std::uint64_t BootVolumeStart(disk::TDevice& device, std::uint64_t sector,
                              std::span<const std::byte> boot) {
  const bool fat32 = disk::Load16(boot, boot::kSectorsPerFat16) == 0;
  const std::uint16_t backup = disk::Load16(boot, kFsInfoBackup);
  const std::uint16_t reserved = disk::Load16(boot, boot::kReservedSectors);
  if (!fat32 || disk::Load16(boot, boot::kBytesPerSector) != device.BytesPerSector || backup == 0 ||
      backup >= reserved || sector < backup) {
    return sector;
  }
  // The tables follow the reserved sectors of the true start, and only of it.
  const bool primary = TableStartsAt(device, sector + reserved);
  return !primary && TableStartsAt(device, sector - backup + reserved) ? sector - backup : sector;
}

// Reads count sectors from first on into buffer; the number read. A run that cannot be read in
// one go is read again sector by sector, asking about a bad one as a single read would, and
// stops at the first that stays unreadable.
std::uint16_t ReadRun(disk::TDevice& device, std::uint64_t first, std::uint16_t count,
                      std::span<std::byte> buffer) {
  constexpr auto kLastAddressable = static_cast<std::uint64_t>(INT64_MAX);
  if (first <= kLastAddressable - count &&
      device.ReadSectors(static_cast<std::int64_t>(first), count, buffer, false)) {
    return count;
  }
  const std::size_t bytesPerSector = device.BytesPerSector;
  std::uint16_t got = 0;
  while (got < count && first + got < kLastAddressable &&
         device.ReadSectors(static_cast<std::int64_t>(first + got), 1,
                            buffer.subspan(std::size_t{got} * bytesPerSector, bytesPerSector),
                            true)) {
    ++got;
  }
  return got;
}

// True for a drive whose volume opened: a FAT volume of a known type, an exFAT volume with a
// sound boot region.
bool IsOpenedVolume(const disk::TCustomDrive& drive) {
  if (const auto* fatDrive = dynamic_cast<const TFATdrive*>(&drive)) {
    return fatDrive->Geometry().FATType != FatType::Unknown;
  }
  const auto* exDrive = dynamic_cast<const exfat::TExFATdrive*>(&drive);
  return exDrive != nullptr && exDrive->IsOpen();
}

// The drives of the device that opened as FAT or exFAT volumes.
template <typename Visit>
void ForEachOpenedDrive(const TDriveList& drives, const disk::TDevice& device, Visit visit) {
  for (std::size_t i = 0; i < drives.Count(); ++i) {
    const disk::TCustomDrive& drive = drives.Items(i);
    if (drive.Device == &device && drive.BaseSector >= 0 && IsOpenedVolume(drive)) visit(drive);
  }
}

// The first sector after `after` at which a drive of the device starts (the device's size when
// none does).
std::uint64_t NextVolumeStart(const TDriveList& drives, const disk::TDevice& device,
                              std::uint64_t after) {
  std::uint64_t next = device.SizeInSectors;
  ForEachOpenedDrive(drives, device, [&](const disk::TCustomDrive& drive) {
    const auto base = static_cast<std::uint64_t>(drive.BaseSector);
    if (base > after) next = std::min(next, base);
  });
  return next;
}

// Whether the sector lies inside a drive of the device, other than a rebuilt one.
bool InsideKnownVolume(const TDriveList& drives, const disk::TDevice& device,
                       std::uint64_t sector) {
  bool inside = false;
  ForEachOpenedDrive(drives, device, [&](const disk::TCustomDrive& drive) {
    const auto base = static_cast<std::uint64_t>(drive.BaseSector);
    inside = inside || ((drive.Flags & disk::drive_flag::kRebuiltBoot) == 0 && sector >= base &&
                        sector - base < drive.SectorCount);
  });
  return inside;
}

// The end of the last volume that starts before sector (0 when none does).
std::uint64_t EndOfVolumesBefore(const TDriveList& drives, const disk::TDevice& device,
                                 std::uint64_t sector) {
  std::uint64_t end = 0;
  ForEachOpenedDrive(drives, device, [&](const disk::TCustomDrive& drive) {
    const auto base = static_cast<std::uint64_t>(drive.BaseSector);
    if (base < sector) end = std::max(end, base + drive.SectorCount);
  });
  return end;
}

bool IsPowerOfTwo(std::uint64_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// The most sectors a fixed root region (FAT12/16) takes: 65,535 entries.
std::uint64_t MostRootSectors(std::uint32_t bytesPerSector) {
  return (std::uint64_t{0xFFFF} * record::kSize + bytesPerSector - 1) / bytesPerSector;
}

// Takes cluster size and the place of cluster 2 from two folder starts of the candidate, when
// they give a whole power of two up to 128 sectors and a cluster 2 that fits the tables.
bool TakeGeometry(VolumeCandidate& candidate, const FolderStart& earlier, const FolderStart& later,
                  std::uint32_t bytesPerSector) {
  if (later.Cluster <= earlier.Cluster || later.Sector <= earlier.Sector) return false;
  const std::uint64_t sectors = later.Sector - earlier.Sector;
  const std::uint64_t clusters = later.Cluster - earlier.Cluster;
  const std::uint64_t size = sectors / clusters;
  if (sectors % clusters != 0 || size > 128 || !IsPowerOfTwo(size)) return false;
  const std::uint64_t offset = (later.Cluster - std::uint64_t{2}) * size;
  if (offset >= later.Sector) return false;
  const std::uint64_t dataStart = later.Sector - offset;
  if (dataStart <= candidate.FATStart) return false;
  if (candidate.FAT1End != 0) {
    // Both tables placed: cluster 2 follows them at once on FAT32, after the fixed root region
    // on FAT12/16.
    if (dataStart < candidate.TablesEnd()) return false;
    const std::uint64_t rootSectors = dataStart - candidate.TablesEnd();
    if (candidate.FATType == FatType::Fat32 ? rootSectors != 0
                                            : rootSectors > MostRootSectors(bytesPerSector)) {
      return false;
    }
  }
  candidate.SectorsPerCluster = static_cast<std::uint32_t>(size);
  candidate.DataStart = dataStart;
  if (candidate.FAT1End == 0) {
    // A single table copy fills the whole gap.
    candidate.FAT1End = dataStart - 1;
    candidate.FATSize = candidate.FAT1End - candidate.FATStart + 1;
  }
  return true;
}

void NoteFolderStart(VolumeCandidate& candidate, const FolderStart& start,
                     std::uint32_t bytesPerSector) {
  candidate.InTables = false;
  if (candidate.SectorsPerCluster != 0) return;
  if (start.Cluster < 2 ||
      std::uint64_t{start.Cluster} > std::uint64_t{candidate.ClusterLimit(bytesPerSector)} + 1) {
    return;
  }
  // The earliest pair that gives a geometry: a start that belongs to no folder of this volume
  // (file data that looks like one, another volume's) makes no pair with the real ones.
  for (const FolderStart& earlier : candidate.FolderStarts) {
    if (TakeGeometry(candidate, earlier, start, bytesPerSector)) {
      candidate.FolderStarts.clear();
      return;
    }
  }
  if (candidate.FolderStarts.size() < kMostFolderStarts) candidate.FolderStarts.push_back(start);
}

// Whether the root folder candidate lies where the candidate's root can be: in the fixed root
// region of FAT12/16, or at a position in its cluster that the run of folder sectors ending at it
// covers, in a cluster the tables can address.
bool RootCandidateHolds(const VolumeCandidate& candidate, std::uint32_t bytesPerSector) {
  if (candidate.RootCandidate < candidate.DataStart) {
    return candidate.FATType != FatType::Fat32 && candidate.RootCandidate >= candidate.TablesEnd();
  }
  const std::uint64_t offset = candidate.RootCandidate - candidate.DataStart;
  const std::uint64_t cluster = offset / candidate.SectorsPerCluster + 2;
  return offset % candidate.SectorsPerCluster <= candidate.RootRun &&
         cluster <= std::uint64_t{candidate.ClusterLimit(bytesPerSector)} + 1;
}

// The boot record of a candidate whose volume starts at start.
std::array<std::byte, boot::kRecordSize> BuildBootRecord(const VolumeCandidate& candidate,
                                                         std::uint64_t start,
                                                         const disk::TDevice& device) {
  std::array<std::byte, boot::kRecordSize> record{};
  const std::uint32_t bytesPerSector = device.BytesPerSector;
  const std::uint64_t reserved = candidate.FATStart - start;
  // Sectors between the tables and cluster 2 (the fixed root region of FAT12/16) are described
  // as root entries, so that cluster 2 lies where the folders found say it does.
  const std::uint64_t tablesEnd = candidate.TablesEnd();
  const std::uint64_t gap = candidate.DataStart > tablesEnd ? candidate.DataStart - tablesEnd : 0;
  const std::uint64_t rootEntries = std::min<std::uint64_t>(gap * bytesPerSector / 32, 0xFFFF);
  const std::uint64_t total =
      std::uint64_t{candidate.ClusterLimit(bytesPerSector)} * candidate.SectorsPerCluster + gap +
      reserved + std::uint64_t{candidate.NumFATs} * candidate.FATSize;
  const bool fat32 = candidate.FATType == FatType::Fat32;
  disk::Store16(record, boot::kBytesPerSector, bytesPerSector);
  record[boot::kSectorsPerCluster] = static_cast<std::byte>(candidate.SectorsPerCluster);
  disk::Store16(record, boot::kReservedSectors, reserved);
  record[boot::kFatCopies] = static_cast<std::byte>(candidate.NumFATs);
  disk::Store16(record, boot::kRootEntries, rootEntries);
  disk::Store16(record, boot::kTotalSectors16, total <= 0xFFFF ? total : 0);
  record[boot::kMediaDescriptor] = std::byte{
      (device.Flags & disk::kDeviceRemovable) != 0 ? std::uint8_t{0xF0} : std::uint8_t{0xF8}};
  disk::Store16(record, boot::kSectorsPerFat16, fat32 ? 0 : candidate.FATSize);
  disk::Store32(record, boot::kTotalSectors32, total > 0xFFFF ? total : 0);
  disk::Store32(record, boot::kSectorsPerFat32, fat32 ? candidate.FATSize : 0);
  if (fat32 && candidate.RootCandidate >= candidate.DataStart) {
    disk::Store32(
        record, boot::kRootCluster,
        (candidate.RootCandidate - candidate.DataStart) / candidate.SectorsPerCluster + 2);
  }
  return record;
}

}  // namespace

SectorRange DefaultDriveSearchRange(const disk::TDevice& device) {
  return {0, std::min(kOfferedSectors, WholeDeviceRange(device).Last)};
}

SectorRange WholeDeviceRange(const disk::TDevice& device) {
  return {0, device.SizeInSectors == 0 ? 0 : device.SizeInSectors - 1};
}

// --- The analyser's sector tests.

bool TLostAnalyser::HasMediaSignature(std::span<const std::byte> buffer, FatType type) {
  if (buffer.size() < 4) return false;
  return std::any_of(kMediaBytes.begin(), kMediaBytes.end(), [&](std::uint8_t media) {
    switch (type) {
      case FatType::Fat12:
        return (disk::Load16(buffer, 0) & 0xFFFu) == 0xF00u + media;
      case FatType::Fat16:
        return disk::Load16(buffer, 0) == 0xFF00u + media;
      case FatType::Fat32:
        return disk::Load32(buffer, 0) == 0x0FFFFF00u + media;
      case FatType::Unknown:
        break;
    }
    return false;
  });
}

std::optional<FatSectorMatch> TLostAnalyser::IsFATSector(std::span<const std::byte> buffer) {
  for (const FatType type : {FatType::Fat32, FatType::Fat16, FatType::Fat12}) {
    const bool first = HasMediaSignature(buffer, type);
    const auto count = static_cast<std::size_t>(FatEntriesIn(buffer.size(), type));
    const std::size_t from = first ? 2 : 0;
    std::uint32_t previous = 0;
    std::uint32_t run = 0;
    for (std::size_t j = from; j < count; ++j) {
      const std::uint32_t value = DecodeFATEntry(buffer, j, type);
      const FatEntryClass kind = ClassifyFATEntry(type, value);
      if (kind == FatEntryClass::End) previous = 0;
      if (kind != FatEntryClass::Next) continue;
      if (value == previous + 1) ++run;
      previous = value;
    }
    // Chains of consecutive links, and no link target shared by many: a table sector.
    if (run > kLongestRun && LinksAreSpread(buffer, from, count, type)) {
      return FatSectorMatch{type, first};
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> TLostAnalyser::FindDotEntries(std::span<const std::byte> buffer) {
  if (buffer.size() < 2 * record::kSize) return std::nullopt;
  // Nearly every sector of a disk fails on the first name byte of either record; decoding the
  // names of all of them would cost more than reading them.
  if (buffer[0] != std::byte{'.'} || buffer[record::kSize] != std::byte{'.'}) return std::nullopt;
  DirectoryRecord dot;
  DirectoryRecord dotDot;
  std::copy_n(buffer.begin(), record::kSize, dot.Bytes.begin());
  std::copy_n(buffer.begin() + record::kSize, record::kSize, dotDot.Bytes.begin());
  if (!dot.IsFolder() || FormatShortName(dot) != "." || !dotDot.IsFolder() ||
      FormatShortName(dotDot) != "..") {
    return std::nullopt;
  }
  return dot.FirstCluster();
}

bool TLostAnalyser::BufferHasSingleVolumeLabel(std::span<const std::byte> buffer) {
  bool seen = false;
  for (std::size_t at = 0; at + record::kSize <= buffer.size(); at += record::kSize) {
    DirectoryRecord entry;
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                entry.Bytes.begin());
    if (!entry.IsVolumeLabelEntry()) continue;
    if (seen) return false;
    seen = true;
  }
  return seen;
}

// --- One volume candidate.

std::uint32_t VolumeCandidate::ClusterLimit(std::uint32_t bytesPerSector) const {
  if (FATSize == 0) return kUnboundedClusters;
  const std::uint64_t capacity =
      FATSize * FatEntriesIn(bytesPerSector, FATType) - std::min<std::uint64_t>(2, FATSize);
  // The table's capacity, kept within the cluster counts of the type it was recognised as, so
  // that the rebuilt volume opens as that type.
  switch (FATType) {
    case FatType::Fat12:
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, 4084));
    case FatType::Fat16:
      return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(capacity, 4085, 65524));
    case FatType::Fat32:
      return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(capacity, 65525, 0x0FFFFFF5));
    case FatType::Unknown:
      break;
  }
  return kUnboundedClusters;
}

// --- The search.

LostDriveSearch::LostDriveSearch(disk::TDevice& device, TDriveList& drives)
    : device_(device), drives_(drives) {
  for (std::size_t i = 0; i < drives_.Count(); ++i) {
    const disk::TCustomDrive& drive = drives_.Items(i);
    if (drive.Device == &device_ && drive.BaseSector >= 0 &&
        dynamic_cast<const exfat::TExFATdrive*>(&drive) != nullptr && IsOpenedVolume(drive)) {
      NoteExFatVolume(drive);
    }
  }
}

void LostDriveSearch::NoteExFatVolume(const disk::TCustomDrive& drive) {
  const auto base = static_cast<std::uint64_t>(drive.BaseSector);
  exFatVolumes_.push_back({base, base + drive.SectorCount});
}

bool LostDriveSearch::InsideExFatVolume(std::uint64_t sector) const {
  return std::any_of(exFatVolumes_.begin(), exFatVolumes_.end(), [sector](const auto& volume) {
    return sector >= volume.first && sector < volume.second;
  });
}

std::uint64_t LostDriveSearch::Examine(std::uint64_t sector, std::span<const std::byte> buffer) {
  if (buffer.empty()) return 0;
  // An exFAT volume's sectors hold its own structures and its files' data: a table or boot
  // sector seen there (a disk image kept on the card, say) belongs to no volume of this disk.
  if (!exFatVolumes_.empty() && InsideExFatVolume(sector)) return 0;
  const std::uint8_t first = disk::Load8(buffer, 0);
  std::uint64_t added = 0;
  if (first == kJumpByte) {
    added += ExamineBootSector(sector, buffer);
  } else if (first == (kFsInfoLead & 0xFF)) {
    if (IsFsInfoSector(buffer)) {
      if (fsInfoSectors_.size() == kMostFsInfoSectors) fsInfoSectors_.erase(fsInfoSectors_.begin());
      fsInfoSectors_.push_back(sector);
    }
  } else if (MayStartTable(buffer)) {
    const auto match = TLostAnalyser::IsFATSector(buffer);
    if (match && match->First) NoteTableStart(sector, buffer, match->Type);
  }
  if (candidates_.empty()) return added;

  if (first == 0) {
    // No folder sector, no folder start, no volume label: only the runs of folder sectors end.
    for (VolumeCandidate& candidate : candidates_)
      candidate.DirRun = 0;
    return added;
  }
  // What the sector is, the same for every candidate; only the cluster bound of the entry rules
  // is the candidate's own, and it can only reject more.
  const std::optional<std::uint32_t> dot =
      first == '.' ? TLostAnalyser::FindDotEntries(buffer) : std::nullopt;
  const bool looksLikeFolder = TLostAnalyser::CheckDirectoryEntries(
      buffer, std::uint64_t{kUnboundedClusters} * 128, kUnboundedClusters);
  const bool volumeLabel =
      looksLikeFolder && !dot && TLostAnalyser::BufferHasSingleVolumeLabel(buffer);

  bool anyDone = false;
  bool anyComplete = false;
  for (VolumeCandidate& candidate : candidates_) {
    if (sector >= candidate.Horizon) {
      candidate.Done = true;  // a volume found since begins here: nothing further is this one's
      anyDone = true;
    } else if (ExamineForCandidate(candidate, sector, buffer, looksLikeFolder, volumeLabel, dot)) {
      candidate.Complete = true;
      anyComplete = true;
    }
  }
  // Rebuilt in the order their tables came; a candidate that lies between the first table and
  // cluster 2 of one rebuilt before it was a table of that volume.
  for (std::size_t i = 0; anyComplete && i < candidates_.size(); ++i) {
    const VolumeCandidate& candidate = candidates_[i];
    if (!candidate.Complete || candidate.Done) continue;
    if (Rebuild(candidate)) ++added;
    for (VolumeCandidate& other : candidates_) {
      other.Done = other.Done || &other == &candidate ||
                   (other.FATStart >= candidate.FATStart && other.FATStart < candidate.DataStart);
    }
    anyDone = true;
  }
  if (anyDone) std::erase_if(candidates_, [](const VolumeCandidate& c) { return c.Done; });
  return added;
}

std::uint64_t LostDriveSearch::ExamineRun(std::uint64_t first, std::span<const std::byte> sectors) {
  const std::size_t bytesPerSector = device_.BytesPerSector;
  const std::size_t count = sectors.size() / bytesPerSector;
  std::uint64_t added = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // With no candidate open, a sector tells something only when its first byte may begin a
    // boot sector, an information sector or a table: nearly every sector is passed over here.
    if (candidates_.empty()) {
      while (i < count && !kMayTellAlone[disk::Load8(sectors, i * bytesPerSector)])
        ++i;
      if (i == count) break;
    }
    added += Examine(first + i, sectors.subspan(i * bytesPerSector, bytesPerSector));
  }
  return added;
}

std::uint64_t LostDriveSearch::ExamineBootSector(std::uint64_t sector,
                                                 std::span<const std::byte> buffer) {
  if (exfat::HasExFatName(buffer)) return ExamineExFatBootSector(sector);
  if (!TFATAnalyser::IsBootSector(buffer)) return 0;
  const std::uint64_t start = BootVolumeStart(device_, sector, buffer);
  if (drives_.HasDriveAt(device_, static_cast<std::int64_t>(start))) return 0;
  const TFATdrive& drive = drives_.AddLostDrive(device_, static_cast<std::int64_t>(sector),
                                                static_cast<std::int64_t>(start), 0, true);
  if (drive.Geometry().FATType != FatType::Unknown) LimitHorizons(start);
  return 1;
}

std::uint64_t LostDriveSearch::ExamineExFatBootSector(std::uint64_t sector) {
  // A main boot region, or the backup twelve sectors into a volume whose first one is gone.
  const auto found = exfat::RecognizeBootRegion(device_, sector);
  if (!found || drives_.HasDriveAt(device_, static_cast<std::int64_t>(found->BaseSector))) {
    return 0;
  }
  const exfat::TExFATdrive& drive =
      drives_.AddLostExFatDrive(device_, static_cast<std::int64_t>(found->BaseSector), 0);
  if (drive.IsOpen()) {
    NoteExFatVolume(drive);
    LimitHorizons(found->BaseSector);
  }
  return 1;
}

void LostDriveSearch::LimitHorizons(std::uint64_t volumeStart) {
  for (VolumeCandidate& candidate : candidates_) {
    if (candidate.FATStart < volumeStart) {
      candidate.Horizon = std::min(candidate.Horizon, volumeStart);
    }
  }
}

void LostDriveSearch::NoteTableStart(std::uint64_t sector, std::span<const std::byte> buffer,
                                     FatType type) {
  const std::vector<std::uint64_t> fsInfoSectors = std::move(fsInfoSectors_);
  fsInfoSectors_.clear();
  // The tables of a volume whose boot sector is there are that volume's.
  if (sector == 0 || drives_.HasTablesAt(device_, sector)) return;
  const std::size_t compared = std::min(buffer.size(), VolumeCandidate::kCompared);
  // The next copy of a table whose volume shows no folder yet (the latest such table first).
  for (auto it = candidates_.rbegin(); it != candidates_.rend(); ++it) {
    VolumeCandidate& candidate = *it;
    if (!candidate.InTables || candidate.Compared != compared ||
        disk::CountDifferences(buffer.first(compared),
                               std::span(candidate.FirstFATCopy).first(compared)) >=
            kMostDifferences) {
      continue;
    }
    ++candidate.NumFATs;
    if (candidate.FAT1End == 0) {
      candidate.FAT1End = sector - 1;
      candidate.FATSize = candidate.FAT1End - candidate.FATStart + 1;
    }
    return;
  }
  if (candidates_.size() == kMostCandidates) candidates_.erase(candidates_.begin());
  VolumeCandidate& candidate = candidates_.emplace_back();
  candidate.FATType = type;
  candidate.FATStart = sector;
  candidate.Compared = compared;
  std::copy_n(buffer.begin(), compared, candidate.FirstFATCopy.begin());
  candidate.Horizon = NextVolumeStart(drives_, device_, sector);
  candidate.FsInfoStart = StartFromFsInfo(sector, fsInfoSectors);
}

std::optional<std::uint64_t> LostDriveSearch::StartFromFsInfo(
    std::uint64_t tableStart, std::span<const std::uint64_t> fsInfoSectors) const {
  // The information sector and its backup, six apart, place the start exactly; one of them
  // alone is taken for the first. One inside a volume already known is that volume's.
  std::optional<std::uint64_t> start;
  for (const std::uint64_t fsInfo : fsInfoSectors) {
    if (fsInfo < kFsInfoSector || tableStart - (fsInfo - kFsInfoSector) > kMostReservedSectors ||
        InsideKnownVolume(drives_, device_, fsInfo)) {
      continue;
    }
    const bool backupFollows =
        std::find(fsInfoSectors.begin(), fsInfoSectors.end(),
                  fsInfo + kBackupFsInfoSector - kFsInfoSector) != fsInfoSectors.end();
    if (backupFollows) return fsInfo - kFsInfoSector;
    if (!start) start = fsInfo - kFsInfoSector;
  }
  return start;
}

bool LostDriveSearch::ExamineForCandidate(VolumeCandidate& candidate, std::uint64_t sector,
                                          std::span<const std::byte> buffer, bool looksLikeFolder,
                                          bool volumeLabel,
                                          const std::optional<std::uint32_t>& dot) {
  const std::uint32_t bytesPerSector = device_.BytesPerSector;
  const std::uint32_t limit = candidate.ClusterLimit(bytesPerSector);
  const bool folder = looksLikeFolder && (limit == kUnboundedClusters ||
                                          TLostAnalyser::CheckDirectoryEntries(
                                              buffer, std::uint64_t{limit} * 128, limit));
  candidate.DirRun = folder ? candidate.DirRun + 1 : 0;
  if (folder && volumeLabel) {
    candidate.RootFound = true;
    candidate.RootCandidate = sector;
    candidate.RootRun = candidate.DirRun;
  }
  const bool bothTables = candidate.NumFATs >= 2;
  if (candidate.FATType == FatType::Fat32 && bothTables && sector == candidate.TablesEnd()) {
    candidate.FolderAfterTables =
        TLostAnalyser::CheckLeadingEntries(buffer, std::uint64_t{limit} * 128, limit);
  }
  if (dot) NoteFolderStart(candidate, {sector, *dot}, bytesPerSector);
  if (candidate.SectorsPerCluster == 0) return false;
  if (candidate.RootFound) candidate.RootFound = RootCandidateHolds(candidate, bytesPerSector);
  if (candidate.RootFound) return true;
  // A root folder too small to be a candidate (a card's root often holds a folder or two): FAT12
  // and FAT16 keep it between the tables and cluster 2, and FAT32 formatters put it in cluster
  // 2, right after the tables. Once both tables and cluster 2 are placed, that place is taken.
  if (candidate.FATType != FatType::Fat32) {
    return bothTables && candidate.DataStart > candidate.TablesEnd();
  }
  if (!bothTables || !candidate.FolderAfterTables || candidate.DataStart != candidate.TablesEnd()) {
    return false;
  }
  candidate.RootFound = true;
  candidate.RootCandidate = candidate.DataStart;
  return true;
}

bool LostDriveSearch::Rebuild(const VolumeCandidate& candidate) {
  // A volume whose boot sector is still there is a drive already (or found by it): not again.
  if (drives_.HasTablesAt(device_, candidate.FATStart)) return false;
  const std::uint64_t start = VolumeStartOf(candidate);
  const auto record = BuildBootRecord(candidate, start, device_);
  TFATdrive& drive = drives_.AddRebuiltDrive(device_, static_cast<std::int64_t>(start), record);
  if (start < device_.SizeInSectors) {
    drive.SectorCount = std::min(drive.SectorCount, device_.SizeInSectors - start);
  }
  rebuilt_.push_back(&drive);
  LimitHorizons(start);
  auto& trace = drive.Context().trace;
  trace.DebugOut(fmt::format("FAT startsec: {}, endsec: {}", candidate.FATStart, candidate.FAT1End),
                 3);
  trace.DebugOut(fmt::format("data startsec: {}", candidate.DataStart), 3);
  trace.DebugOut(fmt::format("root clus: {}\r", drive.Geometry().RootCluster), 3);
  return true;
}

std::uint64_t LostDriveSearch::VolumeStartOf(const VolumeCandidate& candidate) const {
  if (candidate.FATType == FatType::Fat32 && candidate.FsInfoStart) return *candidate.FsInfoStart;
  const std::uint64_t oneReserved = candidate.FATStart - 1;
  const std::uint64_t aligned = oneReserved / kPartitionAlignment * kPartitionAlignment;
  if (candidate.FATStart - aligned <= kMostAlignedReserved &&
      aligned >= EndOfVolumesBefore(drives_, device_, candidate.FATStart)) {
    return aligned;
  }
  return oneReserved;
}

void LostDriveSearch::Finish() {
  for (TFATdrive* drive : rebuilt_) {
    const auto start = static_cast<std::uint64_t>(drive->BaseSector);
    const std::uint64_t next = NextVolumeStart(drives_, device_, start);
    drive->SectorCount = std::min(drive->SectorCount, next - start);
  }
  rebuilt_.clear();
  candidates_.clear();
}

void FindLostDrives(disk::TDevice& device, TDriveList& drives, SectorRange range,
                    disk::TStatusDialog& progress) {
  // The search reads straight from the device: its runs of half a megabyte gain nothing from the
  // read cache, which would only copy them once more, and through the cache each of the few
  // scattered reads of the drives it opens would fill a whole slot.
  struct CachingOff {
    disk::TDevice& Device;
    bool Was;
    explicit CachingOff(disk::TDevice& d) : Device(d), Was(d.CacheEnabled) { d.SetCaching(false); }
    ~CachingOff() { Device.SetCaching(Was); }
    CachingOff(const CachingOff&) = delete;
    CachingOff& operator=(const CachingOff&) = delete;
  } direct(device);
  // Past the device's end every read fails; answered with Ignore, each would pass for a sector of
  // zeros. The search ends at the last sector there is.
  if (device.SizeInSectors > 0) range.Last = std::min(range.Last, device.SizeInSectors - 1);
  const std::size_t bytesPerSector = device.BytesPerSector;
  const std::uint64_t sectorsPerRun = std::max<std::size_t>(1, kRunBytes / bytesPerSector);
  // Page-aligned: the kernel copies into it at full speed.
  const std::size_t runBytes = sectorsPerRun * bytesPerSector;
  const std::unique_ptr<std::byte[], AlignedDelete> storage(new (std::align_val_t{kPageBytes})
                                                                std::byte[runBytes]);
  const std::span<std::byte> run(storage.get(), runBytes);
  LostDriveSearch search(device, drives);
  const disk::EngineContext& context = drives.Context();
  const std::string caption = context.Text(disk::TextId::DriveSearchCaption);
  progress.Start(caption, "", "", "", "", true, true);
  progress.Max = range.Last >= range.First ? range.Last - range.First + 1 : 1;
  progress.Interval = 500;
  progress.Show();
  std::uint64_t found = 0;
  std::uint64_t sector = range.First;
  bool read = true;
  do {
    if (progress.NeedsUpdate()) {
      progress.SetTexts(caption,
                        context.Text(disk::TextId::DriveSearchSector,
                                     {std::to_string(sector), std::to_string(range.Last)}),
                        "", context.Text(disk::TextId::DrivesFound, {std::to_string(found)}), "");
      progress.ProcessPendingMessages();
    }
    // At least the first sector (as a range that ends before it begins is searched), and no
    // overflow for a range that ends at the last number.
    const std::uint64_t left = range.Last >= sector ? range.Last - sector : 0;
    const auto wanted =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(sectorsPerRun - 1, left) + 1);
    const std::uint16_t got = ReadRun(device, sector, wanted, run);
    read = got == wanted;
    found += search.ExamineRun(sector, run.first(std::size_t{got} * bytesPerSector));
    sector += got;
    if (progress.Cancelled) break;
    progress.Step = got;
    progress.StepIt();
  } while (read && sector <= range.Last);
  search.Finish();
  progress.Hide();
}

}  // namespace vestrand::recovery
