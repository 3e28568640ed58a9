/*
 * Turns the raw boot record into a filled-in FatGeometry in one pass. Sizes are read first, then
 * the region lengths are added up to find the data area, whose cluster count picks the FAT type.
 * That type in turn decides where the root folder is. Each step uses fields set before it, so the
 * order matters.
 */
#include "fat/fat_geometry.h"

#include <algorithm>
#include <limits>

#include "disk/little_endian.h"

namespace vestrand::fat {
namespace {

using disk::Load16;
using disk::Load32;
using disk::Load8;

constexpr std::uint32_t kFat12ClusterLimit = 4085;   // fewer clusters: FAT12
constexpr std::uint32_t kFat16ClusterLimit = 65525;  // fewer clusters: FAT16

bool IsSupportedSectorSize(std::uint32_t bytes) {
  return bytes == 512 || bytes == 1024 || bytes == 2048 || bytes == 4096;
}

FatType TypeOfClusterCount(std::uint32_t clusters) {
  if (clusters < kFat12ClusterLimit) return FatType::Fat12;
  if (clusters < kFat16ClusterLimit) return FatType::Fat16;
  return FatType::Fat32;
}

}  // namespace

FatGeometry FatGeometry::FromBootRecord(std::span<const std::byte> bootRecord) {
  FatGeometry g;
  g.BytesPerSector = Load16(bootRecord, boot::kBytesPerSector);
  g.SectorsPerCluster = Load8(bootRecord, boot::kSectorsPerCluster);
  // Both values are divisors below, so zero must not get past this point.
  if (!IsSupportedSectorSize(g.BytesPerSector) || g.SectorsPerCluster == 0) return g;
  g.ReservedSectors = Load16(bootRecord, boot::kReservedSectors);
  g.FatCopies = Load8(bootRecord, boot::kFatCopies);
  const std::uint32_t rootEntries = Load16(bootRecord, boot::kRootEntries);

  // Rounds up to whole sectors: 100 entries take 3200 bytes, which is 7 sectors of 512.
  g.RootDirSectors = (rootEntries * 32 + g.BytesPerSector - 1) / g.BytesPerSector;
  const std::uint16_t sectorsPerFat16 = Load16(bootRecord, boot::kSectorsPerFat16);
  g.SectorsPerFAT =
      sectorsPerFat16 != 0 ? sectorsPerFat16 : Load32(bootRecord, boot::kSectorsPerFat32);
  g.FATSectors = std::uint64_t{g.SectorsPerFAT} * g.FatCopies;
  g.FirstDataSector = g.FATSectors + g.ReservedSectors + g.RootDirSectors;
  const std::uint16_t total16 = Load16(bootRecord, boot::kTotalSectors16);
  g.TotalSectors = total16 != 0 ? total16 : Load32(bootRecord, boot::kTotalSectors32);
  // The subtraction is unsigned and would wrap to a huge count if the data area began past the
  // end.
  g.DataSectors = g.TotalSectors > g.FirstDataSector ? g.TotalSectors - g.FirstDataSector : 0;
  // The cap keeps ClusterCount + 1, the highest cluster number, within 32 bits.
  g.ClusterCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      g.DataSectors / g.SectorsPerCluster, std::numeric_limits<std::uint32_t>::max() - 2));
  g.FATType = TypeOfClusterCount(g.ClusterCount);
  g.BytesPerCluster = g.BytesPerSector * g.SectorsPerCluster;
  if (g.FATType == FatType::Fat32) {
    g.RootCluster = Load32(bootRecord, boot::kRootCluster);
    // ClusterToSector needs SectorsPerCluster and FirstDataSector, both set by now.
    g.RootSector = g.ClusterToSector(g.RootCluster);
  } else {
    g.RootSector = static_cast<std::int64_t>(g.FATSectors + g.ReservedSectors);
  }
  return g;
}

}  // namespace vestrand::fat
