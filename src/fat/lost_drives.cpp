#include "fat/lost_drives.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/helpers.h"
#include "disk/little_endian.h"
#include "fat/fat_analyser.h"

namespace vestrand::fat {
namespace {

constexpr std::uint64_t kOfferedSectors = 100000;
constexpr std::size_t kCompared = 512;        // bytes of two table copies' first sectors compared
constexpr std::size_t kMostDifferences = 16;  // fewer: the two are copies of one table
constexpr std::uint32_t kLongestRun = 16;     // more consecutive links: a table sector
constexpr std::size_t kMostRepeats = 5;       // a link value repeated more often: no table
constexpr std::array<std::uint8_t, 8> kMediaBytes = {0xF0, 0xF8, 0xF9, 0xFA,
                                                     0xFB, 0xFC, 0xFD, 0xFE};

// Boot sector fields the search reads beyond those of the volume.
constexpr std::size_t kFsInfoBackup = 50;  // FAT32: sector of the backup boot sector

std::size_t EntriesIn(std::size_t length, FatType type) {
  switch (type) {
    case FatType::Fat32:
      return length / 4;
    case FatType::Fat16:
      return length / 2;
    case FatType::Fat12:
      return length * 2 / 3;
    case FatType::Unknown:
      break;
  }
  return 0;
}

// True when no link value of the sector appears more than kMostRepeats times.
bool LinksAreSpread(std::span<const std::byte> buffer, std::size_t from, std::size_t count,
                    FatType type) {
  std::vector<std::uint32_t> links;
  for (std::size_t j = from; j < count; ++j) {
    const std::uint32_t value = TFATAnalyser::GetBufferFATEntry(buffer, j, type);
    if (TFATAnalyser::ClassifyFATEntry(type, value) == FatEntryClass::Next) links.push_back(value);
  }
  std::sort(links.begin(), links.end());
  for (std::size_t i = 0; i + kMostRepeats < links.size(); ++i) {
    if (links[i] == links[i + kMostRepeats]) return false;
  }
  return true;
}

// Whether the sector at the given place starts a FAT32 allocation table.
bool TableStartsAt(disk::TDevice& device, std::uint64_t sector) {
  std::vector<std::byte> buffer(device.BytesPerSector);
  return sector < device.SizeInSectors &&
         device.ReadSectors(static_cast<std::int64_t>(sector), 1, buffer, false) &&
         TFATAnalyser::HasMediaSignature(buffer, FatType::Fat32);
}

// Where the volume of a boot sector starts: at the sector itself, or, for the backup boot sector
// of a FAT32 volume that lost its first one, as many sectors before as the record says.
std::uint64_t VolumeStartOf(disk::TDevice& device, std::uint64_t sector,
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

// Sectors the search reads at a time: one read, one clock reading and one copy out of the read
// cache for each run instead of for each sector.
constexpr std::uint64_t kSectorsPerRun = 64;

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

// One sector of the search: a boot sector no drive of the device starts at becomes a lost
// drive, and the analyser takes every sector. The number of drives added.
std::uint64_t ExamineSector(disk::TDevice& device, TDriveList& drives, TFATAnalyser& finder,
                            std::uint64_t sector, std::span<const std::byte> buffer) {
  std::uint64_t added = 0;
  if (TFATAnalyser::IsBootSector(buffer)) {
    const std::uint64_t start = VolumeStartOf(device, sector, buffer);
    if (!drives.HasDriveAt(device, static_cast<std::int64_t>(start))) {
      drives.AddLostDrive(device, static_cast<std::int64_t>(sector),
                          static_cast<std::int64_t>(start), 0, true);
      ++added;
    }
  }
  if (finder.AnalyseSector(sector, buffer)) ++added;
  return added;
}

}  // namespace

SectorRange DefaultDriveSearchRange(const disk::TDevice& device) {
  const std::uint64_t last = device.SizeInSectors == 0 ? 0 : device.SizeInSectors - 1;
  return {0, std::min(kOfferedSectors, last)};
}

// --- The analyser's search.

bool TFATAnalyser::HasMediaSignature(std::span<const std::byte> buffer, FatType type) {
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

std::uint32_t TFATAnalyser::GetBufferFATEntry(std::span<const std::byte> buffer, std::size_t index,
                                              FatType type) {
  switch (type) {
    case FatType::Fat16:
      return disk::Load16(buffer, 2 * index);
    case FatType::Fat32:
      return disk::Load32(buffer, 4 * index) & 0x0FFFFFFFu;
    case FatType::Fat12: {
      const std::uint16_t pair = disk::Load16(buffer, index + index / 2);
      return (index & 1) != 0 ? pair >> 4 : pair & 0xFFFu;
    }
    case FatType::Unknown:
      break;
  }
  return 0;
}

std::optional<FatSectorMatch> TFATAnalyser::IsFATSector(std::span<const std::byte> buffer) {
  for (const FatType type : {FatType::Fat32, FatType::Fat16, FatType::Fat12}) {
    const bool first = HasMediaSignature(buffer, type);
    const std::size_t count = EntriesIn(buffer.size(), type);
    const std::size_t from = first ? 2 : 0;
    std::uint32_t previous = 0;
    std::uint32_t run = 0;
    for (std::size_t j = from; j < count; ++j) {
      const std::uint32_t value = GetBufferFATEntry(buffer, j, type);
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

std::optional<std::uint32_t> TFATAnalyser::FindDotEntries(std::span<const std::byte> buffer) {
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

bool TFATAnalyser::BufferHasSingleVolumeLabel(std::span<const std::byte> buffer) {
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

void TFATAnalyser::BeginSearch(disk::TDevice& device, TDriveList& drives) {
  Device = &device;
  Drives = &drives;
  FirstFATCopy.assign(device.BytesPerSector, std::byte{0});
  ClearSearch();
}

void TFATAnalyser::ClearSearch() {
  FATStart = FAT1End = FATSize = DotSector = DataStart = RootCandidate = 0;
  NumFATs = SectorsPerCluster = DotCluster = DirRun = RootRun = 0;
  FATType = FatType::Unknown;
  InFAT = DotDirFound = RootFound = false;
}

void TFATAnalyser::EndSearch() {
  FirstFATCopy.clear();
  FirstFATCopy.shrink_to_fit();
}

std::uint32_t TFATAnalyser::ClusterLimit() const {
  constexpr std::uint32_t kUnbounded = 0xFFFFFFFE;
  if (FATSize == 0 || Device == nullptr) return kUnbounded;
  const std::uint64_t capacity =
      FATSize * EntriesIn(Device->BytesPerSector, FATType) - std::min<std::uint64_t>(2, FATSize);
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
  return kUnbounded;
}

void TFATAnalyser::NoteTableSector(std::uint64_t sector, std::span<const std::byte> buffer,
                                   const FatSectorMatch& match) {
  FATType = match.Type;
  InFAT = true;
  if (!match.First) return;
  const std::size_t compared = std::min({kCompared, buffer.size(), FirstFATCopy.size()});
  if (FATStart == 0) {
    FATStart = sector;
    ++NumFATs;
    std::copy_n(buffer.begin(), compared, FirstFATCopy.begin());
  } else if (disk::CountDifferences(buffer.first(compared),
                                    std::span(FirstFATCopy).first(compared)) < kMostDifferences) {
    ++NumFATs;
    if (FAT1End == 0) {
      FAT1End = sector - 1;
      FATSize = FAT1End - FATStart + 1;
    }
  }
}

void TFATAnalyser::NoteFolderStart(std::uint64_t sector, std::uint32_t dotCluster) {
  DotDirFound = true;
  if (DotCluster == 0) {
    DotCluster = dotCluster;
    DotSector = sector;
    return;
  }
  // The second start gives the cluster size; one that gives no whole power of two up to 128
  // (the same cluster again, a lower one, sectors that do not divide) is passed over.
  if (SectorsPerCluster != 0 || dotCluster <= DotCluster || sector <= DotSector) return;
  const std::uint64_t sectors = sector - DotSector;
  const std::uint64_t clusters = dotCluster - DotCluster;
  const std::uint64_t size = sectors / clusters;
  const std::uint64_t dataStart =
      sector - std::min<std::uint64_t>(sector, (dotCluster - 2ull) * size);
  if (sectors % clusters != 0 || size == 0 || size > 128 || (size & (size - 1)) != 0 ||
      dataStart <= FATStart) {
    return;
  }
  SectorsPerCluster = static_cast<std::uint32_t>(size);
  DataStart = dataStart;
  if (FAT1End == 0) {
    FAT1End = DataStart - 1;
    FATSize = FAT1End - FATStart + 1;
  }
}

bool TFATAnalyser::RootCandidateHolds() const {
  if (FATStart == 0) return false;  // the search began inside the tables: no start to build on
  if (RootCandidate < DataStart) {
    // Before cluster 2: the fixed root region of FAT12/16, right after the tables.
    return FATType != FatType::Fat32 && RootCandidate >= TablesEnd();
  }
  return (RootCandidate - DataStart) % SectorsPerCluster <= RootRun;
}

bool TFATAnalyser::AnalyseSector(std::uint64_t sector, std::span<const std::byte> buffer) {
  if (!DotDirFound) {
    if (const auto match = IsFATSector(buffer)) NoteTableSector(sector, buffer, *match);
  }
  if (!InFAT) return false;
  const std::uint32_t limit = ClusterLimit();
  const auto dot = FindDotEntries(buffer);
  const bool directory = CheckDirectoryEntries(buffer, std::uint64_t{limit} * 128, limit);
  DirRun = directory ? DirRun + 1 : 0;
  if (!dot && directory && BufferHasSingleVolumeLabel(buffer)) {
    RootFound = true;
    RootCandidate = sector;
    RootRun = DirRun;
  }
  if (dot) NoteFolderStart(sector, *dot);
  if (!RootFound || SectorsPerCluster == 0) return false;
  RootFound = RootCandidateHolds();
  if (!RootFound) return false;
  // A volume whose boot sector is still there is a drive already (or found by it): not again.
  const bool known = Drives->HasTablesAt(*Device, FATStart);
  if (!known) AddRebuiltDrive();
  ClearSearch();
  return !known;
}

std::array<std::byte, boot::kRecordSize> TFATAnalyser::BuildBootRecord() const {
  std::array<std::byte, boot::kRecordSize> record{};
  const auto put16 = [&record](std::size_t at, std::uint64_t value) {
    record[at] = static_cast<std::byte>(value & 0xFF);
    record[at + 1] = static_cast<std::byte>((value >> 8) & 0xFF);
  };
  const auto put32 = [&](std::size_t at, std::uint64_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, (value >> 16) & 0xFFFF);
  };
  const std::uint32_t bytesPerSector = Device->BytesPerSector;
  // Sectors between the tables and cluster 2 (the fixed root region of FAT12/16) are described
  // as root entries, so that cluster 2 lies where the folders found say it does.
  const std::uint64_t gap = DataStart > TablesEnd() ? DataStart - TablesEnd() : 0;
  const std::uint64_t rootEntries = std::min<std::uint64_t>(gap * bytesPerSector / 32, 0xFFFF);
  const std::uint64_t total = std::uint64_t{ClusterLimit()} * SectorsPerCluster + gap + 1 +
                              std::uint64_t{NumFATs} * FATSize;
  const bool fat32 = FATType == FatType::Fat32;
  put16(boot::kBytesPerSector, bytesPerSector);
  record[boot::kSectorsPerCluster] = static_cast<std::byte>(SectorsPerCluster);
  put16(boot::kReservedSectors, 1);
  record[boot::kFatCopies] = static_cast<std::byte>(NumFATs);
  put16(boot::kRootEntries, rootEntries);
  put16(boot::kTotalSectors16, total <= 0xFFFF ? total : 0);
  record[boot::kMediaDescriptor] = std::byte{
      (Device->Flags & disk::kDeviceRemovable) != 0 ? std::uint8_t{0xF0} : std::uint8_t{0xF8}};
  put16(boot::kSectorsPerFat16, fat32 ? 0 : FATSize);
  put32(boot::kTotalSectors32, total > 0xFFFF ? total : 0);
  put32(boot::kSectorsPerFat32, fat32 ? FATSize : 0);
  if (fat32 && RootCandidate >= DataStart) {
    put32(boot::kRootCluster, (RootCandidate - DataStart) / SectorsPerCluster + 2);
  }
  return record;
}

void TFATAnalyser::AddRebuiltDrive() {
  const auto record = BuildBootRecord();
  TFATdrive& drive =
      Drives->AddRebuiltDrive(*Device, static_cast<std::int64_t>(FATStart - 1), record);
  drive.Context().trace.DebugOut(fmt::format("FAT startsec: {}, endsec: {}", FATStart, FAT1End), 3);
  drive.Context().trace.DebugOut(fmt::format("data startsec: {}", DataStart), 3);
  drive.Context().trace.DebugOut(fmt::format("root clus: {}\r", drive.RootCluster), 3);
}

// --- The search.

void FindLostDrives(disk::TDevice& device, TDriveList& drives, SectorRange range,
                    disk::TStatusDialog& progress) {
  struct CachingOn {
    disk::TDevice& Device;
    explicit CachingOn(disk::TDevice& d) : Device(d) { Device.SetCaching(true); }
    ~CachingOn() { Device.SetCaching(false); }
  } caching(device);
  // Past the device's end every read fails; answered with Ignore, each would pass for a sector of
  // zeros. The search ends at the last sector there is.
  if (device.SizeInSectors > 0) range.Last = std::min(range.Last, device.SizeInSectors - 1);
  const std::size_t bytesPerSector = device.BytesPerSector;
  std::vector<std::byte> run(kSectorsPerRun * bytesPerSector);
  TFATAnalyser finder;
  const disk::EngineContext& context = drives.Context();
  const std::string caption = context.Text(disk::TextId::DriveSearchCaption);
  progress.Start(caption, "", "", "", "", true, true);
  progress.Max = range.Last >= range.First ? range.Last - range.First + 1 : 1;
  progress.Interval = 500;
  progress.Show();
  finder.BeginSearch(device, drives);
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
        static_cast<std::uint16_t>(std::min<std::uint64_t>(kSectorsPerRun - 1, left) + 1);
    const std::uint16_t got = ReadRun(device, sector, wanted, run);
    read = got == wanted;
    for (std::uint16_t i = 0; i < got; ++i) {
      const auto buffer =
          std::span<const std::byte>(run).subspan(std::size_t{i} * bytesPerSector, bytesPerSector);
      found += ExamineSector(device, drives, finder, sector + i, buffer);
    }
    sector += got;
    if (progress.Cancelled) break;
    progress.Step = got;
    progress.StepIt();
  } while (read && sector <= range.Last);
  finder.EndSearch();
  progress.Hide();
}

}  // namespace vestrand::fat
