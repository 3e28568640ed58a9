// Where a FAT volume keeps its parts, as its boot record gives them: sector and cluster sizes,
// the allocation tables, the fixed root region of FAT12/16, the data area and its clusters.
//
// Worked out once, when a volume is opened, from the 90 bytes of its boot record, and never
// changed after: a drive hands it out read-only. Sector numbers are relative: volume sectors
// (of BytesPerSector bytes) from the volume's first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fat/fat_format.h"
#include "fat/fat_table.h"

namespace vestrand::fat {

struct FatGeometry {
  // Unknown when the boot record describes no volume: a sector size other than 512, 1024, 2048
  // or 4096 bytes, or clusters of no sectors. Then only the two sizes read are kept.
  FatType FATType = FatType::Unknown;
  std::uint32_t BytesPerSector = 0;
  std::uint32_t SectorsPerCluster = 0;
  std::uint32_t ReservedSectors = 0;  // the first FAT copy starts here
  std::uint32_t FatCopies = 0;
  std::uint64_t TotalSectors = 0;
  std::uint32_t BytesPerCluster = 0;  // 32 bits: 65,536-byte clusters are read correctly
  std::uint32_t RootCluster = 0;      // FAT32: the root folder's first cluster; otherwise 0
  std::uint32_t RootDirSectors = 0;   // sectors of the fixed root region (FAT12/16)
  std::int64_t RootSector = 0;        // first sector of the root folder
  std::uint32_t SectorsPerFAT = 0;
  std::uint64_t FATSectors = 0;       // all copies
  std::uint64_t FirstDataSector = 0;  // the sector of cluster 2
  std::uint64_t DataSectors = 0;
  std::uint32_t ClusterCount = 0;  // valid clusters are 2 to ClusterCount + 1

  // The geometry a boot record gives. The FAT type follows from the cluster count alone, as the
  // format defines it; a data area that would start past the volume's end holds no clusters.
  [[nodiscard]] static FatGeometry FromBootRecord(std::span<const std::byte> bootRecord);

  [[nodiscard]] bool IsDataCluster(std::uint32_t cluster) const {
    return cluster >= 2 && cluster <= std::uint64_t{ClusterCount} + 1;
  }
  // The clusters bytes fill (0 for none). Only for a volume with a geometry: BytesPerCluster is
  // not 0 then.
  [[nodiscard]] std::uint64_t ClustersFor(std::uint64_t bytes) const {
    return (bytes + BytesPerCluster - 1) / BytesPerCluster;
  }
  // First sector of a cluster (no range test).
  [[nodiscard]] std::int64_t ClusterToSector(std::uint32_t cluster) const {
    return (static_cast<std::int64_t>(cluster) - 2) * SectorsPerCluster +
           static_cast<std::int64_t>(FirstDataSector);
  }
  // Where the allocation tables lie, for the table reader.
  [[nodiscard]] FatTableGeometry Tables() const {
    return {FATType, BytesPerSector, ReservedSectors, SectorsPerFAT, ClusterCount};
  }
};

}  // namespace vestrand::fat
