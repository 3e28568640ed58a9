// The clusters of a file or folder in order: consecutive from the first, along the FAT chain, or
// consecutive passing over the clusters the allocation bitmap marks in use.
#pragma once

#include <cstdint>

#include "exfat/exfat_drive.h"

namespace vestrand::exfat {

enum class ClusterOrder : std::uint8_t { Consecutive, Chain, SkipInUse };

// The order a reading mode gives a file or folder whose entry declares noFatChain or not.
[[nodiscard]] ClusterOrder OrderFor(std::uint8_t readingMode, bool noFatChain);

// Walks an item's clusters. Cluster() is 0 once the walk has ended: past the last data cluster, at
// the end of a chain or a link outside the data clusters, or (SkipInUse) when no free cluster is
// left. A chain that loops is not detected here; every caller bounds its walk by a length. Without
// a bitmap, SkipInUse walks as Consecutive.
class ClusterWalk {
 public:
  ClusterWalk(TExFATdrive& drive, std::uint32_t firstCluster, ClusterOrder order);

  [[nodiscard]] std::uint32_t Cluster() const { return cluster_; }
  // The number of the current cluster in the item, 0 for its first.
  [[nodiscard]] std::uint64_t Index() const { return index_; }
  void Advance();
  // Moves to the item's cluster number index, from the first cluster again when it lies behind.
  void MoveTo(std::uint64_t index);

 private:
  [[nodiscard]] std::uint32_t Start() const;

  TExFATdrive& drive_;
  std::uint32_t first_;
  ClusterOrder order_;
  std::uint32_t cluster_ = 0;
  std::uint64_t index_ = 0;
};

}  // namespace vestrand::exfat
