#include "fat/fat_analyser.h"

#include <algorithm>
#include <vector>

#include "fat/fat_drive.h"

namespace vestrand::fat {
namespace {

// The first value of the bad range for each type; everything above the bad range ends a chain.
struct Thresholds {
  std::uint32_t FirstBad;
  std::uint32_t FirstEnd;
};

constexpr Thresholds ThresholdsOf(FatType type) {
  switch (type) {
    case FatType::Fat12: return {0xFF1, 0xFF8};
    case FatType::Fat16: return {0xFFF1, 0xFFF8};
    case FatType::Fat32: return {0x0FFFFFF1, 0x0FFFFFF8};
    case FatType::Unknown: break;
  }
  return {0, 0};
}

}  // namespace

FatEntryClass TFATAnalyser::ClassifyFATEntry(FatType type, std::uint32_t value) {
  if (value == 0) return FatEntryClass::Free;
  if (type == FatType::Unknown) return FatEntryClass::Next;
  const Thresholds limits = ThresholdsOf(type);
  if (value >= limits.FirstEnd) return FatEntryClass::End;
  if (value >= limits.FirstBad) return FatEntryClass::Bad;
  return FatEntryClass::Next;
}

bool TFATAnalyser::IsBootSector(std::span<const std::byte> sector) {
  constexpr std::size_t kSignature = 510;
  if (sector.size() < kSignature + 2) return false;
  const std::uint16_t bytesPerSector = disk::Load16(sector, boot::kBytesPerSector);
  return sector[0] == std::byte{0xEB} && sector[kSignature] == std::byte{0x55} &&
         sector[kSignature + 1] == std::byte{0xAA} &&
         (bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
          bytesPerSector == 4096 || bytesPerSector == 8192);
}

std::string TFATAnalyser::FormatShortName(const DirectoryRecord& record) {
  const auto keep = [](std::byte b) { return b != std::byte{' '}; };
  std::string base;
  std::string extension;
  for (std::size_t i = 0; i < record::kNameLength; ++i) {
    const std::byte b = record.Bytes[record::kName + i];
    if (!keep(b)) continue;
    (i < record::kBaseLength ? base : extension).push_back(static_cast<char>(b));
  }
  return extension.empty() ? base : base + "." + extension;
}

bool TFATAnalyser::IsDirectoryStart(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  for (const char* expected : {".", ".."}) {
    DirectoryRecord record;
    if (!drive.GetNextRecord(cursor, record) || !record.IsFolder() ||
        FormatShortName(record) != expected) {
      return false;
    }
  }
  return true;
}

namespace {

constexpr std::size_t kEntriesChecked = 16;
constexpr std::uint8_t kReservedAttributeBits = 0x40 | 0x80;

// Name bytes DOS never writes in a short name.
bool IsForbiddenNameByte(std::uint8_t byte, bool first) {
  if (byte < 0x20) return !(first && byte == 0x05);
  if (byte >= 0x80) return false;
  switch (byte) {
    case 0x22: case 0x2A: case 0x2B: case 0x2C: case 0x2E: case 0x2F:
    case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
    case 0x5B: case 0x5C: case 0x5D: case 0x7C:
      return true;
    default:
      return false;
  }
}

bool IsPlausibleTime(std::uint16_t time) {
  return time == 0 || ((time & 0x1F) <= 29 && ((time >> 5) & 0x3F) <= 59 && (time >> 11) <= 23);
}

bool IsPlausibleDate(std::uint16_t date) {
  const unsigned month = (date >> 5) & 0x0F;
  return date == 0 || ((date & 0x1F) != 0 && month >= 1 && month <= 12);
}

// A short entry (not part of a long name) that a FAT file system could have written.
bool IsPlausibleShortEntry(const DirectoryRecord& entry, std::uint64_t dataSectors,
                           std::uint32_t clusterCount) {
  for (std::size_t i = 0; i < record::kNameLength; ++i) {
    if (IsForbiddenNameByte(std::to_integer<std::uint8_t>(entry.Bytes[i]), i == 0)) return false;
  }
  const std::uint8_t attributes = entry.Attributes();
  const std::uint32_t cluster = entry.FirstCluster();
  const bool clusterFits = (attributes & record::kVolumeLabel) != 0
                               ? cluster == 0
                               : cluster >= 2 && cluster <= std::uint64_t{clusterCount} + 1;
  const auto view = entry.View();
  return clusterFits && (attributes & kReservedAttributeBits) == 0 &&
         entry.FileSize() / 512 <= dataSectors && IsPlausibleTime(disk::Load16(view, 0x16)) &&
         IsPlausibleTime(disk::Load16(view, 0x0E)) && IsPlausibleDate(disk::Load16(view, 0x18)) &&
         IsPlausibleDate(disk::Load16(view, 0x10)) && IsPlausibleDate(disk::Load16(view, 0x12));
}

// Checks the entries of buffer in order, at most wanted of them; an end-of-folder entry after
// the first ends the check where endAllowed. The number of entries checked, or nothing at the
// first that a FAT file system could not have written.
std::optional<std::size_t> CountPlausibleEntries(std::span<const std::byte> buffer,
                                                 std::uint64_t dataSectors,
                                                 std::uint32_t clusterCount, std::size_t wanted,
                                                 bool endAllowed) {
  bool inLongName = false;
  std::size_t i = 0;
  for (; i < wanted && (i + 1) * record::kSize <= buffer.size(); ++i) {
    DirectoryRecord entry;
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(i * record::kSize), record::kSize,
                entry.Bytes.begin());
    if (entry.IsEndOfFolder() && i == 0) return std::nullopt;
    if (entry.IsEndOfFolder() && endAllowed) break;
    if (entry.IsLongName() && entry.LongNameCluster() == 0) {
      inLongName = inLongName || (entry.Sequence() & long_name::kLastPart) != 0;
      if (!inLongName) return std::nullopt;
      continue;
    }
    inLongName = false;
    if (!IsPlausibleShortEntry(entry, dataSectors, clusterCount)) return std::nullopt;
  }
  return i;
}

}  // namespace

bool TFATAnalyser::CheckDirectoryEntries(std::span<const std::byte> buffer,
                                         std::uint64_t dataSectors, std::uint32_t clusterCount) {
  return CountPlausibleEntries(buffer, dataSectors, clusterCount, kEntriesChecked, false) ==
         kEntriesChecked;
}

bool TFATAnalyser::CheckLeadingEntries(std::span<const std::byte> buffer,
                                       std::uint64_t dataSectors, std::uint32_t clusterCount) {
  if (buffer.size() < record::kSize || buffer[0] == std::byte{'.'}) return false;
  return CountPlausibleEntries(buffer, dataSectors, clusterCount, buffer.size() / record::kSize,
                               true)
      .has_value();
}

bool TFATAnalyser::IsDirectorySector(TFATdrive& drive, std::uint32_t cluster,
                                     std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  std::vector<std::byte> buffer(drive.BytesPerSector);
  return drive.ReadDataSec(cursor, buffer) &&
         CheckDirectoryEntries(buffer, drive.DataSectors, drive.ClusterCount);
}

bool TFATAnalyser::HasSingleVolumeLabel(TFATdrive& drive, std::uint32_t cluster,
                                        std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  const auto records = static_cast<std::uint32_t>(drive.BytesPerCluster / record::kSize);
  bool seen = false;
  DirectoryRecord entry;
  for (std::uint32_t i = 0; i < records && drive.GetNextRecord(cursor, entry); ++i) {
    if (!entry.IsVolumeLabelEntry()) continue;
    if (seen) return false;
    seen = true;
  }
  return seen;
}

bool TFATAnalyser::IsEmptyDirectory(TFATdrive& drive, std::uint32_t cluster,
                                    std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  DirectoryRecord entry;
  for (int dots = 0; dots < 2; ++dots) {
    if (!drive.GetNextRecord(cursor, entry)) return true;
  }
  EntryName name;
  return !drive.GetNextEntry(cursor, false, name, entry);
}

std::optional<FileType> TFATAnalyser::DetectClusterType(TFATdrive& drive, std::uint32_t cluster) {
  std::vector<std::byte> buffer(drive.BytesPerCluster);
  if (buffer.empty() || drive.SectorsPerCluster > 0xFFFF ||
      !drive.ReadVolumeSectors(drive.ClusterToSector(cluster),
                               static_cast<std::uint16_t>(drive.SectorsPerCluster), buffer, true)) {
    return std::nullopt;
  }
  return DetectFileType(buffer);
}

}  // namespace vestrand::fat
