#include "recovery/lost_analyser.h"

#include <algorithm>
#include <vector>

#include "fat/fat_drive.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

constexpr std::size_t kEntriesChecked = 16;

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
    if (!TFATAnalyser::IsPlausibleShortEntry(entry, dataSectors, clusterCount)) return std::nullopt;
  }
  return i;
}

}  // namespace

bool TLostAnalyser::CheckDirectoryEntries(std::span<const std::byte> buffer,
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

bool TLostAnalyser::CheckLeadingEntries(std::span<const std::byte> buffer,
                                        std::uint64_t dataSectors, std::uint32_t clusterCount) {
  if (buffer.size() < record::kSize || buffer[0] == std::byte{'.'}) return false;
  return CountPlausibleEntries(buffer, dataSectors, clusterCount, buffer.size() / record::kSize,
                               true)
      .has_value();
}

bool TLostAnalyser::IsDirectorySector(TFATdrive& drive, std::uint32_t cluster,
                                      std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  std::vector<std::byte> buffer(drive.Geometry().BytesPerSector);
  return drive.ReadDataSec(cursor, buffer) &&
         CheckDirectoryEntries(buffer, drive.Geometry().DataSectors, drive.Geometry().ClusterCount);
}

bool TLostAnalyser::HasSingleVolumeLabel(TFATdrive& drive, std::uint32_t cluster,
                                         std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  const auto records = static_cast<std::uint32_t>(drive.Geometry().BytesPerCluster / record::kSize);
  bool seen = false;
  DirectoryRecord entry;
  for (std::uint32_t i = 0; i < records && drive.GetNextRecord(cursor, entry); ++i) {
    if (!entry.IsVolumeLabelEntry()) continue;
    if (seen) return false;
    seen = true;
  }
  return seen;
}

bool TLostAnalyser::IsEmptyDirectory(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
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

std::optional<FileType> TLostAnalyser::DetectClusterType(TFATdrive& drive, std::uint32_t cluster) {
  std::vector<std::byte> buffer(drive.Geometry().BytesPerCluster);
  if (!drive.ReadClusters(cluster, 1, buffer, true)) return std::nullopt;
  return DetectClusterType(drive, cluster, buffer);
}

std::optional<FileType> TLostAnalyser::DetectClusterType(TFATdrive& drive, std::uint32_t cluster,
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
    const auto clusters =
        static_cast<std::uint32_t>(1 + d.Geometry().ClustersFor(kBytesPastCluster));
    const std::size_t length = std::size_t{clusters} * d.Geometry().BytesPerCluster;
    const auto copy = [](std::span<const std::byte> from) {
      return std::vector<std::byte>(from.begin(), from.end());
    };
    if (std::uint64_t{source.Cluster} + clusters - 1 >
        std::uint64_t{d.Geometry().ClusterCount} + 1) {
      return copy(source.Bytes);
    }
    if (source.Following.size() >= length) return copy(source.Following.first(length));
    std::vector<std::byte> read(length);
    return d.ReadClusters(source.Cluster, clusters, read, false) ? read : copy(source.Bytes);
  };
  return DetectFileType(bytes, window);
}

}  // namespace vestrand::recovery
