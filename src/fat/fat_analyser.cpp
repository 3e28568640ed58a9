#include "fat/fat_analyser.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "fat/fat_drive.h"

namespace vestrand::fat {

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

namespace {

// Blanks are dropped from a short name, so the first name byte of "." or ".." is a dot or a
// blank; any other byte rules a record out before its name is formed.
bool CanStartDotName(std::byte first) {
  return first == std::byte{'.'} || first == std::byte{' '};
}

}  // namespace

bool TFATAnalyser::IsDotFolderRecord(const DirectoryRecord& record, std::string_view dots) {
  return record.IsFolder() && CanStartDotName(record.FirstByte()) &&
         FormatShortName(record) == dots;
}

bool TFATAnalyser::IsDirectoryStart(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  for (const std::string_view expected : {".", ".."}) {
    DirectoryRecord record;
    if (!drive.GetNextRecord(cursor, record) || !IsDotFolderRecord(record, expected)) return false;
  }
  return true;
}

bool TFATAnalyser::StartsWithDotFolders(std::span<const std::byte> records) {
  // The first name byte of either record rules out nearly every cluster before a copy is made.
  if (records.size() < 2 * record::kSize || !CanStartDotName(records[0]) ||
      !CanStartDotName(records[record::kSize])) {
    return false;
  }
  DirectoryRecord dot;
  DirectoryRecord dotDot;
  std::copy_n(records.begin(), record::kSize, dot.Bytes.begin());
  std::copy_n(records.begin() + record::kSize, record::kSize, dotDot.Bytes.begin());
  return IsDotFolderRecord(dot, ".") && IsDotFolderRecord(dotDot, "..");
}

namespace {

constexpr std::size_t kEntriesChecked = 16;
constexpr std::uint8_t kReservedAttributeBits = 0x40 | 0x80;

// Name bytes DOS never writes in a short name.
bool IsForbiddenNameByte(std::uint8_t byte, bool first) {
  if (byte < 0x20) return !(first && byte == 0x05);
  if (byte >= 0x80) return false;
  switch (byte) {
    case 0x22:
    case 0x2A:
    case 0x2B:
    case 0x2C:
    case 0x2E:
    case 0x2F:
    case 0x3A:
    case 0x3B:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x3F:
    case 0x5B:
    case 0x5C:
    case 0x5D:
    case 0x7C:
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

bool HasPlausibleName(const DirectoryRecord& entry) {
  for (std::size_t i = 0; i < record::kNameLength; ++i) {
    if (IsForbiddenNameByte(std::to_integer<std::uint8_t>(entry.Bytes[i]), i == 0)) return false;
  }
  return true;
}

// The attribute bits FAT leaves clear, and the times and dates that exist (or are 0).
bool HasPlausibleStamps(const DirectoryRecord& entry) {
  const auto view = entry.View();
  return (entry.Attributes() & kReservedAttributeBits) == 0 &&
         IsPlausibleTime(disk::Load16(view, 0x16)) && IsPlausibleTime(disk::Load16(view, 0x0E)) &&
         IsPlausibleDate(disk::Load16(view, 0x18)) && IsPlausibleDate(disk::Load16(view, 0x10)) &&
         IsPlausibleDate(disk::Load16(view, 0x12));
}

bool IsDataClusterOf(std::uint32_t cluster, std::uint32_t clusterCount) {
  return cluster >= 2 && cluster <= std::uint64_t{clusterCount} + 1;
}

// A short entry (not part of a long name) that a FAT file system could have written.
bool IsPlausibleShortEntry(const DirectoryRecord& entry, std::uint64_t dataSectors,
                           std::uint32_t clusterCount) {
  const std::uint32_t cluster = entry.FirstCluster();
  const bool clusterFits = (entry.Attributes() & record::kVolumeLabel) != 0
                               ? cluster == 0
                               : IsDataClusterOf(cluster, clusterCount);
  return HasPlausibleName(entry) && clusterFits && entry.FileSize() / 512 <= dataSectors &&
         HasPlausibleStamps(entry);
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
  if (buffer.size() < kEntriesChecked * record::kSize) return false;
  bool inLongName = false;
  bool leadingLongName = true;
  for (std::size_t i = 0; i < kEntriesChecked; ++i) {
    DirectoryRecord entry;
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(i * record::kSize), record::kSize,
                entry.Bytes.begin());
    if (entry.IsEndOfFolder()) {
      // The last cluster of a folder is filled only up to its end mark; FAT zeroes a folder's
      // clusters when it takes them, so the rest of the sector is zero.
      const auto rest =
          buffer.subspan(i * record::kSize, kEntriesChecked * record::kSize - i * record::kSize);
      return i > 0 &&
             std::all_of(rest.begin(), rest.end(), [](std::byte b) { return b == std::byte{0}; });
    }
    // A folder's later cluster may start inside a long name that began in the cluster before.
    if (entry.IsLongName() && entry.LongNameCluster() == 0) {
      inLongName = inLongName || leadingLongName || (entry.Sequence() & long_name::kLastPart) != 0;
      if (!inLongName) return false;
      continue;
    }
    inLongName = false;
    leadingLongName = false;
    if (!IsPlausibleShortEntry(entry, dataSectors, clusterCount)) return false;
  }
  return true;
}

bool TFATAnalyser::CheckLeadingEntries(std::span<const std::byte> buffer, std::uint64_t dataSectors,
                                       std::uint32_t clusterCount) {
  if (buffer.size() < record::kSize || buffer[0] == std::byte{'.'}) return false;
  return CountPlausibleEntries(buffer, dataSectors, clusterCount, buffer.size() / record::kSize,
                               true)
      .has_value();
}

bool TFATAnalyser::IsPlausibleItemRecord(const DirectoryRecord& entry, std::uint32_t clusterCount,
                                         std::uint64_t dataBytes) {
  if (!HasPlausibleName(entry) || !HasPlausibleStamps(entry)) return false;
  const std::uint32_t cluster = entry.FirstCluster();
  if (entry.IsFolder()) return IsDataClusterOf(cluster, clusterCount) && entry.FileSize() == 0;
  return (cluster == 0 || IsDataClusterOf(cluster, clusterCount)) && entry.FileSize() <= dataBytes;
}

bool TFATAnalyser::ContinuesFolder(std::span<const std::byte> records, std::uint32_t clusterCount,
                                   std::uint64_t dataBytes) {
  bool any = false;
  for (std::size_t at = 0; at + record::kSize <= records.size(); at += record::kSize) {
    DirectoryRecord entry;
    std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                entry.Bytes.begin());
    if (entry.IsEndOfFolder()) break;
    any = true;
    const bool passes = (entry.IsLongName() && entry.LongNameCluster() == 0) ||
                        entry.IsVolumeLabelEntry() ||
                        IsPlausibleItemRecord(entry, clusterCount, dataBytes);
    if (!passes) return false;
  }
  return any;
}

bool TFATAnalyser::IsDirectorySector(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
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

bool TFATAnalyser::IsEmptyDirectory(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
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
  return DetectClusterType(drive, cluster, buffer);
}

std::optional<FileType> TFATAnalyser::DetectClusterType(TFATdrive& drive, std::uint32_t cluster,
                                                        std::span<const std::byte> bytes,
                                                        std::span<const std::byte> following) {
  struct Source {
    TFATdrive& Drive;
    std::uint32_t Cluster;
    std::span<const std::byte> Bytes;
    std::span<const std::byte> Following;
  };
  const Source source{drive, cluster, bytes, following};
  // The cluster and the few KiB after it, for a type that must look past the cluster's end:
  // taken from the bytes in hand when they reach that far, read otherwise. (One reference
  // captured: the function object then needs no memory of its own.)
  const auto window = [&source] {
    TFATdrive& d = source.Drive;
    const std::uint32_t clusters =
        1 + (kBytesPastCluster + d.BytesPerCluster - 1) / d.BytesPerCluster;
    const std::size_t length = std::size_t{clusters} * d.BytesPerCluster;
    const auto copy = [](std::span<const std::byte> from) {
      return std::vector<std::byte>(from.begin(), from.end());
    };
    if (std::uint64_t{source.Cluster} + clusters - 1 > std::uint64_t{d.ClusterCount} + 1) {
      return copy(source.Bytes);
    }
    if (source.Following.size() >= length) return copy(source.Following.first(length));
    std::vector<std::byte> read(length);
    const bool ok = std::uint64_t{clusters} * d.SectorsPerCluster <= 0xFFFF &&
                    d.ReadVolumeSectors(d.ClusterToSector(source.Cluster),
                                        static_cast<std::uint16_t>(clusters * d.SectorsPerCluster),
                                        read, false);
    return ok ? read : copy(source.Bytes);
  };
  return DetectFileType(bytes, window);
}

}  // namespace vestrand::fat
