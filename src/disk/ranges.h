// The arithmetic of the range dialogs: the sliders' values and the size of a chosen range, for
// the cluster range of the lost data scan and the sector range of the lost drive search. Each
// slider runs from 0 to kSliderSteps; "nearest" rounds an exact half to the even neighbour.
#pragma once

#include <cstdint>
#include <string>

namespace vestrand::disk {

inline constexpr int kSliderSteps = 50;

// Cluster range: the start slider gives 2 to clusterCount, the end slider 3 to clusterCount + 1.
[[nodiscard]] std::uint64_t StartClusterAt(int position, std::uint32_t clusterCount);
[[nodiscard]] std::uint64_t EndClusterAt(int position, std::uint32_t clusterCount);
// "781 MB": the range's size in whole megabytes.
[[nodiscard]] std::string ClusterRangeSizeText(std::int64_t start, std::int64_t end,
                                               std::uint32_t bytesPerCluster);

// Sector range: a slider position for a sector, and the sector of a position (0 to count - 1).
[[nodiscard]] int SliderPositionOf(std::uint64_t sector, std::uint64_t sectorCount);
[[nodiscard]] std::uint64_t SectorAt(int position, std::uint64_t sectorCount);
// "39.06 MB" below 1000 MB, "1.00 GB" from there on, with the user's decimal separator.
[[nodiscard]] std::string SectorRangeSizeText(std::int64_t start, std::int64_t end,
                                              std::uint32_t bytesPerSector);

}  // namespace vestrand::disk
