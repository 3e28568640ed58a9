/*
 * Steps through the clusters of one item, keeping the current cluster and its index in step. The
 * constructor settles the order and the starting cluster; Advance then takes one step by
 * arithmetic, by FAT entry or by bitmap, and MoveTo builds on Start and Advance to reach an index.
 * A current cluster of 0 means the walk has ended.
 */
#include "exfat/cluster_walk.h"

namespace vestrand::exfat {

ClusterOrder OrderFor(std::uint8_t readingMode, bool noFatChain) {
  switch (readingMode) {
    case reading_mode::kConsecutive:
      return ClusterOrder::Consecutive;
    case reading_mode::kSkipInUse:
      return ClusterOrder::SkipInUse;
    default:
      return noFatChain ? ClusterOrder::Consecutive : ClusterOrder::Chain;
  }
}

ClusterWalk::ClusterWalk(TExFATdrive& drive, std::uint32_t firstCluster, ClusterOrder order)
    : drive_(drive), first_(firstCluster), order_(order) {
  if (order_ == ClusterOrder::SkipInUse && !drive_.HasBitmap()) order_ = ClusterOrder::Consecutive;
  cluster_ = Start();
}

std::uint32_t ClusterWalk::Start() const {
  if (!drive_.IsDataCluster(first_)) return 0;
  // A first cluster that is not free is passed over as well: with 5 to 7 in use, a walk from 5
  // starts at 8.
  if (order_ == ClusterOrder::SkipInUse && drive_.UseOf(first_) != ClusterUse::Free) {
    return drive_.NextFreeCluster(std::uint64_t{first_} + 1);
  }
  return first_;
}

void ClusterWalk::Advance() {
  if (cluster_ == 0) return;
  ++index_;
  switch (order_) {
    case ClusterOrder::Consecutive:
      cluster_ = drive_.IsDataCluster(std::uint64_t{cluster_} + 1) ? cluster_ + 1 : 0;
      break;
    case ClusterOrder::Chain: {
      const auto link = drive_.ReadFatEntry(cluster_);
      cluster_ = link && drive_.IsDataCluster(*link) ? *link : 0;
      break;
    }
    case ClusterOrder::SkipInUse:
      cluster_ = drive_.NextFreeCluster(std::uint64_t{cluster_} + 1);
      break;
  }
}

void ClusterWalk::MoveTo(std::uint64_t index) {
  if (index < index_) {
    index_ = 0;
    cluster_ = Start();
  }
  if (order_ == ClusterOrder::Consecutive && cluster_ != 0) {
    // No need to step: the cluster is the first plus the index, where that is a data cluster.
    const std::uint64_t target = cluster_ + (index - index_);
    index_ = index;
    cluster_ = drive_.IsDataCluster(target) ? static_cast<std::uint32_t>(target) : 0;
    return;
  }
  while (index_ < index && cluster_ != 0)
    Advance();
  // An ended walk still takes on the index asked for, so that a later move to a smaller one starts
  // again from the first cluster.
  if (cluster_ == 0) index_ = index;
}

}  // namespace vestrand::exfat
