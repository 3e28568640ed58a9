// Following a file's or folder's clusters: the one walker the file reads, the seeks, the folder
// reader, the ownership map, the content checks and the viewer take their clusters from.
//
// A reading mode says where the cluster after another one is: consecutive clusters, the link in
// FAT copy n, or (kOwnedClusters) the clusters nobody else owns. A file read around other owners,
// or one whose reassembly verified, has its clusters as a list of runs and follows that instead.
// A walk with no size to end it (a folder's chain, a live chain in the ownership map) enters each
// cluster once, so a chain that loops back ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

#include "fat/cluster_owners.h"

namespace vestrand::fat {

class TFATdrive;

// Chain-following modes: 0 takes clusters as consecutive, n follows FAT copy n, and
// kOwnedClusters takes them in order from the first one, passing over the clusters that live
// chains and other deleted files own (see ClusterOwners). A volume's copy 255, were there one,
// cannot be chosen.
inline constexpr std::uint8_t kConsecutiveClusters = 0;
inline constexpr std::uint8_t kOwnedClusters = 0xFF;

// Why no cluster follows another in a file's data.
enum class ChainEnd : std::uint8_t {
  None,             // the data goes on
  EndOfChain,       // the table marks the end of the chain
  FreeEntry,        // the entry is free, as a deleted file's are
  BadEntry,         // the entry marks a bad cluster
  OutsideVolume,    // a link to a reserved value or to a cluster the volume does not have
  EndOfVolume,      // consecutive clusters ran past the volume's last cluster
  UnreadableTable,  // the allocation table sector could not be read
};

// A few words on why a file's data ends, for messages: "a free entry".
[[nodiscard]] const char* ChainEndText(ChainEnd end);

// The step from one cluster of a file to the next: Next, or End when none follows.
struct ClusterStep {
  std::uint32_t Next = 0;
  ChainEnd End = ChainEnd::None;
};

// Clusters met along a file's clusters in one reading mode, every so many of them: a seek far
// into a long chain starts from the nearest one before its place, not from the first cluster.
struct ChainMilestones {
  std::uint8_t Mode = 0;
  std::map<std::uint64_t, std::uint32_t> Clusters;  // the file's cluster number -> cluster
};

// Where a file read stands (all in bytes of the file, clusters of the volume).
struct TReadPosition {
  std::uint32_t FirstCluster = 0;
  std::uint32_t Cluster = 0;  // the cluster holding the byte at Offset
  std::uint64_t Index = 0;    // Cluster's number among the file's clusters (0: the first)
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
  // Set when no cluster follows Cluster: the file's data ends there, whatever Size says.
  ChainEnd End = ChainEnd::None;
  // The file's clusters when they are known as a list (reading around other owners' clusters,
  // or a reassembly that verified): the read follows them instead of a table. RunIndex is the
  // run that holds Cluster.
  std::shared_ptr<const ClusterExtents> Runs;
  std::size_t RunIndex = 0;
  // What seeks learnt of the chain; shared by the copies of a position.
  std::shared_ptr<ChainMilestones> Milestones;

  // No more bytes will come: the size is reached or the data ended before it.
  [[nodiscard]] bool AtEnd() const { return Offset >= Size || End != ChainEnd::None; }
  // Bytes the file claims beyond where its data ended (0 while the data goes on).
  [[nodiscard]] std::uint32_t MissingBytes() const {
    return End != ChainEnd::None && Offset < Size ? Size - Offset : 0;
  }
};

// The clusters a walk has entered: the guard that ends a chain looping back.
class VisitedClusters {
 public:
  // True the first time cluster is entered.
  bool Enter(std::uint32_t cluster) { return entered_.insert(cluster).second; }
  [[nodiscard]] bool Contains(std::uint32_t cluster) const { return entered_.contains(cluster); }

 private:
  std::unordered_set<std::uint32_t> entered_;
};

// Steps along the clusters of a volume in one reading mode. Refers to the drive (its geometry,
// tables and owners) without owning it; cheap to make for each read.
class ClusterChain {
 public:
  ClusterChain(TFATdrive& drive, std::uint8_t fatMode) : drive_(drive), mode_(fatMode) {}

  // The link of cluster in the 0-based FAT copy: none follows an end-of-chain mark, or a link
  // that is free, bad, outside the data clusters (2 to ClusterCount + 1) or unknown (its table
  // sector cannot be read).
  [[nodiscard]] ClusterStep TableStep(std::uint32_t cluster, std::uint32_t copyIndex) const;
  // The cluster a read moves on to after cluster in the mode: the next one (consecutive, and on
  // a volume without tables of its own in any mode but a list), the next one nobody owns, or its
  // link in the FAT copy (TableStep). No cluster follows the volume's last one.
  [[nodiscard]] ClusterStep Step(std::uint32_t cluster) const;

  // A position read around other owners takes its list of clusters (its reassembly, or the
  // owners' runs) and its place in it; other positions stay as they are.
  void TakeRuns(TReadPosition& position) const;
  // Moves the position to its file's next cluster, along its list or by Step; sets End when
  // none follows.
  void Advance(TReadPosition& position) const;
  // Puts the position on its file's cluster number index by the steps a read from the first
  // cluster takes (Offset is left alone): where the data ends first, it stands on the last
  // cluster with End set. Starts from the position itself or a milestone, whichever is nearer.
  void PlaceAtCluster(TReadPosition& position, std::uint64_t index) const;
  // Moves the position to offset, landing where a read from the start would.
  void Seek(TReadPosition& position, std::uint32_t offset) const;

  // The clusters a read of the file at position (at its start) takes, in order, as far as its
  // data goes.
  [[nodiscard]] ClusterExtents ClustersRead(TReadPosition position) const;
  // The chain from first in the 0-based FAT copy, each cluster once and as long as keep says
  // yes: ends where TableStep ends, at a cluster outside the data clusters, or at a link back to
  // a cluster already taken.
  [[nodiscard]] ClusterExtents FollowTable(std::uint32_t first, std::uint32_t copyIndex,
                                           const std::function<bool(std::uint32_t)>& keep) const;

 private:
  void PlaceInRuns(TReadPosition& position, std::uint64_t index) const;
  [[nodiscard]] ChainMilestones& MilestonesOf(TReadPosition& position) const;

  TFATdrive& drive_;
  std::uint8_t mode_;
};

}  // namespace vestrand::fat
