#include "disk/ranges.h"

#include <cmath>
#include <cstdio>

namespace vestrand::disk {
namespace {

// The default rounding mode rounds an exact half to the even neighbour.
double Nearest(double value) {
  return std::nearbyint(value);
}

double FractionOf(int position) {
  return static_cast<double>(position) / kSliderSteps;
}

// The slider's share of the clusters above cluster 2; none on a volume of fewer than two
// clusters (a damaged boot sector), where the share would be negative.
std::uint64_t ClustersAt(int position, std::uint32_t clusterCount) {
  if (clusterCount < 2) return 0;
  return static_cast<std::uint64_t>(Nearest(FractionOf(position) * (clusterCount - 2.0)));
}

}  // namespace

std::uint64_t StartClusterAt(int position, std::uint32_t clusterCount) {
  return ClustersAt(position, clusterCount) + 2;
}

std::uint64_t EndClusterAt(int position, std::uint32_t clusterCount) {
  return ClustersAt(position, clusterCount) + 3;
}

std::string ClusterRangeSizeText(std::int64_t start, std::int64_t end,
                                 std::uint32_t bytesPerCluster) {
  const double megabytes = static_cast<double>(end - start + 1) / 1024 * bytesPerCluster / 1024;
  return std::to_string(static_cast<std::int64_t>(Nearest(megabytes))) + " MB";
}

int SliderPositionOf(std::uint64_t sector, std::uint64_t sectorCount) {
  if (sectorCount == 0) return 0;
  return static_cast<int>(
      Nearest(static_cast<double>(sector) / static_cast<double>(sectorCount) * kSliderSteps));
}

std::uint64_t SectorAt(int position, std::uint64_t sectorCount) {
  if (sectorCount == 0) return 0;
  return static_cast<std::uint64_t>(
      Nearest(FractionOf(position) * static_cast<double>(sectorCount - 1)));
}

std::string SectorRangeSizeText(std::int64_t start, std::int64_t end,
                                std::uint32_t bytesPerSector) {
  const double megabytes = static_cast<double>(end - start + 1) / 1024 * bytesPerSector / 1024;
  char text[64];
  if (megabytes < 1000) {
    std::snprintf(text, sizeof text, "%.2f MB", megabytes);
  } else {
    std::snprintf(text, sizeof text, "%.2f GB", megabytes / 1024);
  }
  return text;
}

}  // namespace vestrand::disk
