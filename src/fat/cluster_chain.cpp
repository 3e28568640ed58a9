/*
 * Finds which cluster follows another in a file and moves a read position along them. Step and
 * TableStep answer for a bare cluster number, by counting up, by skipping owned clusters or by a
 * FAT link. Advance, PlaceAtCluster and Seek apply such steps to a position, unless it holds a
 * list of runs, which then takes precedence. Where no cluster follows, the reason goes into End.
 * Advance never fetches the list itself, so a read around other owners needs TakeRuns or Seek
 * first.
 */
#include "fat/cluster_chain.h"

#include <iterator>

#include "fat/fat_drive.h"

namespace vestrand::fat {
namespace {

// Every this many clusters a seek's walk notes where it was.
constexpr std::uint64_t kMilestoneClusters = 1024;

}  // namespace

const char* ChainEndText(ChainEnd end) {
  switch (end) {
    case ChainEnd::EndOfChain:
      return "an end-of-chain mark";
    case ChainEnd::FreeEntry:
      return "a free entry";
    case ChainEnd::BadEntry:
      return "a bad-cluster mark";
    case ChainEnd::OutsideVolume:
      return "a link outside the volume";
    case ChainEnd::EndOfVolume:
      return "the end of the volume";
    case ChainEnd::UnreadableTable:
      return "an allocation table sector that cannot be read";
    case ChainEnd::None:
      break;
  }
  return "nothing";
}

ClusterStep ClusterChain::TableStep(std::uint32_t cluster, std::uint32_t copyIndex) const {
  const auto link = drive_.ReadFatEntry(cluster, copyIndex);
  // On every failure Next merely repeats the cluster asked about, so callers must test End before
  // using it.
  if (!link) return {cluster, ChainEnd::UnreadableTable};
  switch (drive_.Classify(*link)) {
    case FatEntryClass::End:
      return {cluster, ChainEnd::EndOfChain};
    case FatEntryClass::Free:
      return {cluster, ChainEnd::FreeEntry};
    case FatEntryClass::Bad:
      return {cluster, ChainEnd::BadEntry};
    case FatEntryClass::Next:
      break;
  }
  if (!drive_.IsDataCluster(*link)) return {cluster, ChainEnd::OutsideVolume};
  return {*link, ChainEnd::None};
}

ClusterStep ClusterChain::Step(std::uint32_t cluster) const {
  if (mode_ == kConsecutiveClusters || !drive_.HasOwnTables()) {
    // Data clusters start at 2, so the last is ClusterCount + 1: with 100 clusters, 100 still
    // steps to 101, and 101 ends.
    if (cluster > drive_.Geometry().ClusterCount) return {cluster, ChainEnd::EndOfVolume};
    return {cluster + 1, ChainEnd::None};
  }
  if (mode_ == kOwnedClusters) {
    const std::uint32_t next = drive_.Owners().NextUnowned(std::uint64_t{cluster} + 1);
    if (next == 0) return {cluster, ChainEnd::EndOfVolume};
    return {next, ChainEnd::None};
  }
  return TableStep(cluster, mode_ - 1u);
}

void ClusterChain::TakeRuns(TReadPosition& position) const {
  if (mode_ != kOwnedClusters || position.Runs) return;
  position.Runs = drive_.OwnedClusterRuns(position.FirstCluster, position.Size);
  // PlaceInRuns resets End, so a position that has already ended is not placed, or it would come
  // back to life.
  if (position.End == ChainEnd::None)
    PlaceInRuns(position, position.Offset / drive_.Geometry().BytesPerCluster);
}

void ClusterChain::Advance(TReadPosition& position) const {
  if (position.Runs) {
    const ClusterExtents& runs = *position.Runs;
    // Runs {10, 3} and {20, 2} give 10, 11, 12, 20, 21, then the end.
    if (position.RunIndex < runs.size() && position.Cluster < runs[position.RunIndex].Last()) {
      ++position.Cluster;
    } else if (position.RunIndex + 1 < runs.size()) {
      position.Cluster = runs[++position.RunIndex].First;
    } else {
      // The clusters ran out before the size: no free cluster was left before the volume's end.
      position.End = ChainEnd::EndOfVolume;
      return;
    }
    ++position.Index;
    return;
  }
  const ClusterStep step = Step(position.Cluster);
  if (step.End != ChainEnd::None) {
    position.End = step.End;
    return;
  }
  position.Cluster = step.Next;
  ++position.Index;
}

void ClusterChain::PlaceInRuns(TReadPosition& position, std::uint64_t index) const {
  const ClusterExtents& runs = *position.Runs;
  position.Index = index;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // index shrinks by each run passed: number 4 in runs {10, 3} and {20, 2} becomes 1 in the
    // second, cluster 21.
    if (index < runs[i].Count) {
      position.RunIndex = i;
      position.Cluster = runs[i].First + static_cast<std::uint32_t>(index);
      position.End = ChainEnd::None;
      return;
    }
    index -= runs[i].Count;
  }
  position.RunIndex = runs.size();
  position.End = ChainEnd::EndOfVolume;
}

ChainMilestones& ClusterChain::MilestonesOf(TReadPosition& position) const {
  // Another mode gets a new object instead of a cleared one, because copies of the position may
  // still share the old. The entry for number 0 means a lookup always finds a start.
  if (!position.Milestones || position.Milestones->Mode != mode_) {
    position.Milestones =
        std::make_shared<ChainMilestones>(ChainMilestones{mode_, {{0, position.FirstCluster}}});
  }
  return *position.Milestones;
}

void ClusterChain::PlaceAtCluster(TReadPosition& position, std::uint64_t index) const {
  if (!drive_.IsDataCluster(position.FirstCluster)) {
    position.Cluster = position.FirstCluster;
    position.Index = 0;
    position.End = ChainEnd::OutsideVolume;
    return;
  }
  if (position.Runs) {
    PlaceInRuns(position, index);
    return;
  }
  ChainMilestones& milestones = MilestonesOf(position);
  // The last milestone at or before index: for 2500 with 1024 and 2048 noted, the walk starts at
  // 2048 and takes 452 steps.
  const auto known = std::prev(milestones.Clusters.upper_bound(index));
  std::uint64_t at = known->first;
  std::uint32_t cluster = known->second;
  // A position on its way through the file (a read, an earlier seek) may stand nearer.
  if (position.End == ChainEnd::None && position.Index <= index && position.Index > at) {
    at = position.Index;
    cluster = position.Cluster;
  }
  // An earlier end must not block a seek back; the walk below sets End again if it meets one.
  position.End = ChainEnd::None;
  while (at < index) {
    const ClusterStep step = Step(cluster);
    if (step.End != ChainEnd::None) {
      position.End = step.End;
      break;
    }
    cluster = step.Next;
    if (++at % kMilestoneClusters == 0) milestones.Clusters.emplace(at, cluster);
  }
  position.Cluster = cluster;
  position.Index = at;
}

void ClusterChain::Seek(TReadPosition& position, std::uint32_t offset) const {
  // The list must be in place first, or PlaceAtCluster would walk by Step.
  TakeRuns(position);
  PlaceAtCluster(position, offset / drive_.Geometry().BytesPerCluster);
  position.Offset = offset;
}

ClusterExtents ClusterChain::ClustersRead(TReadPosition position) const {
  if (position.AtEnd() || drive_.Geometry().BytesPerCluster == 0 ||
      drive_.Geometry().FATType == FatType::Unknown) {
    return {};
  }
  if (mode_ == kOwnedClusters) {
    TakeRuns(position);
    return *position.Runs;
  }
  ClusterExtents runs;
  const std::uint64_t clusters = drive_.Geometry().ClustersFor(position.Size);
  for (std::uint64_t i = 0; i < clusters && position.End == ChainEnd::None; ++i) {
    AppendCluster(runs, position.Cluster);
    // No step is taken after the last cluster needed: three clusters take two steps. The count
    // also bounds a chain that loops.
    if (i + 1 < clusters) Advance(position);
  }
  return runs;
}

ClusterExtents ClusterChain::FollowTable(std::uint32_t first, std::uint32_t copyIndex,
                                         const std::function<bool(std::uint32_t)>& keep) const {
  ClusterExtents runs;
  VisitedClusters visited;
  // Enter comes last, so only clusters that are taken get marked. A chain 5, 6, 5 stops at the
  // second 5 and yields the run {5, 2}.
  for (std::uint32_t at = first; drive_.IsDataCluster(at) && keep(at) && visited.Enter(at);) {
    AppendCluster(runs, at);
    const ClusterStep step = TableStep(at, copyIndex);
    if (step.End != ChainEnd::None) break;
    at = step.Next;
  }
  return runs;
}

}  // namespace vestrand::fat
