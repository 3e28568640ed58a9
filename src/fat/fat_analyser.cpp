/*
 * Judges raw bytes by whether FAT could have written them: a sector as a boot sector, two records
 * as the start of a folder, a record or a run of records as folder content. Folder starts are
 * recognised from the short names of the first two records, read through a drive's cursor or taken
 * from a buffer in hand. The two record tests share the name, stamp and cluster range checks but
 * differ in the clusters and sizes they accept. A pass means plausible, not proven.
 */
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
  // Blanks inside a part go too, not only the padding: "A B     TXT" gives "AB.TXT". The dots of
  // "." and ".." are stored bytes of the base, so those names come out unchanged.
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
  // Both reads share this cursor, and GetNextRecord moves it on, so the second pass sees the
  // record after the first.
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

constexpr std::uint8_t kReservedAttributeBits = 0x40 | 0x80;

// Name bytes DOS never writes in a short name.
bool IsForbiddenNameByte(std::uint8_t byte, bool first) {
  // FAT stores a first byte of 0xE5 as 0x05, because 0xE5 there marks a deleted record; elsewhere
  // 0x05 is a control byte.
  if (byte < 0x20) return !(first && byte == 0x05);
  if (byte >= 0x80) return false;
  switch (byte) {
    case 0x22:
    case 0x2A:
    case 0x2B:
    case 0x2C:
    // The dot between base and extension is not stored, so a dot here rules out the "." and ".."
    // records as well.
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
  // Seconds are stored halved, so 29 stands for 58: 0xBF7D is 23:59:58, the latest time accepted.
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
  // Data clusters are numbered from 2, so 100 clusters run from 2 to 101. The sum is made in 64
  // bits so that the largest count cannot wrap to 0.
  return cluster >= 2 && cluster <= std::uint64_t{clusterCount} + 1;
}

}  // namespace

bool TFATAnalyser::IsPlausibleShortEntry(const DirectoryRecord& entry, std::uint64_t dataSectors,
                                         std::uint32_t clusterCount) {
  const std::uint32_t cluster = entry.FirstCluster();
  const bool clusterFits = (entry.Attributes() & record::kVolumeLabel) != 0
                               ? cluster == 0
                               : IsDataClusterOf(cluster, clusterCount);
  // The division rounds down: with 1000 data sectors, a size of 512511 bytes still passes and
  // 512512 does not.
  return HasPlausibleName(entry) && clusterFits && entry.FileSize() / 512 <= dataSectors &&
         HasPlausibleStamps(entry);
}

bool TFATAnalyser::IsPlausibleItemRecord(const DirectoryRecord& entry, std::uint32_t clusterCount,
                                         std::uint64_t dataBytes) {
  if (!HasPlausibleName(entry) || !HasPlausibleStamps(entry)) return false;
  const std::uint32_t cluster = entry.FirstCluster();
  if (entry.IsFolder()) return IsDataClusterOf(cluster, clusterCount) && entry.FileSize() == 0;
  // An empty file has no cluster, hence the 0 that IsPlausibleShortEntry refuses for anything but
  // a label.
  return (cluster == 0 || IsDataClusterOf(cluster, clusterCount)) && entry.FileSize() <= dataBytes;
}

bool TFATAnalyser::ContinuesFolder(std::span<const std::byte> records, std::uint32_t clusterCount,
                                   std::uint64_t dataBytes) {
  bool any = false;
  for (std::size_t at = 0; at + record::kSize <= records.size(); at += record::kSize) {
    DirectoryRecord entry;
    std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                entry.Bytes.begin());
    // Whatever follows the end mark is not examined, as it may be left over from earlier use.
    if (entry.IsEndOfFolder()) break;
    any = true;
    // Long-name records hold name characters where short ones keep stamps and size, so they must
    // be let through before the item test.
    const bool passes = (entry.IsLongName() && entry.LongNameCluster() == 0) ||
                        entry.IsVolumeLabelEntry() ||
                        IsPlausibleItemRecord(entry, clusterCount, dataBytes);
    if (!passes) return false;
  }
  // Still false when the first record is the end mark or the span holds no whole record.
  return any;
}

}  // namespace vestrand::fat
