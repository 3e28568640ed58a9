// Who owns the clusters of a FAT volume, for reading a deleted file around the clusters that are
// not its own.
//
// A deleted file's chain is gone: its data is known only to start at its first cluster and to
// fill as many clusters as its size needs. Files written after the deletion may have taken some
// of those clusters; their data must never be read into the deleted file. Two kinds of owner are
// known: live chains (every cluster whose entry in the first allocation table is not free) and
// other deleted files whose first cluster is still free. Deleted files claim their clusters one
// after another, each passing over the clusters of live chains and of the claims made before it
// (ClaimInOrder says in which order). Younger means the later of an entry's modification and
// creation stamps, then the later place in the walk of the folders.
//
// The map is built once per drive (TFATdrive::Owners) and holds one bit per cluster for the live
// chains and one for the claims, plus the runs of each claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vestrand::fat {

class TFATdrive;

// A stretch of consecutive clusters: First to First + Count - 1.
struct ClusterExtent {
  std::uint32_t First = 0;
  std::uint32_t Count = 0;

  [[nodiscard]] std::uint32_t Last() const { return First + Count - 1; }
  bool operator==(const ClusterExtent&) const = default;
};
using ClusterExtents = std::vector<ClusterExtent>;

// Appends cluster to runs, extending the last run when it follows it.
void AppendCluster(ClusterExtents& runs, std::uint32_t cluster);
// The clusters runs hold.
[[nodiscard]] std::uint64_t ClusterCountOf(const ClusterExtents& runs);

// A deleted file (or folder) whose first cluster is still free, and the clusters its data is
// taken to lie in.
struct ClusterClaim {
  std::string Path;  // from its top folder on: "Deleted/photos/~MG_0001.JPG"
  std::uint32_t FirstCluster = 0;
  std::uint32_t Size = 0;  // bytes; a folder claims its first cluster only
  bool Folder = false;
  // Empty when a younger claim holds the first cluster already (TakenBy says which).
  ClusterExtents Runs;
  std::optional<std::size_t> TakenBy;
};

class ClusterOwners {
 public:
  // Reads the first allocation table and walks every folder the root reaches, deleted folders
  // whose first cluster is free included, with the drive's own chain mode.
  explicit ClusterOwners(TFATdrive& drive);

  // The cluster's entry in the first table is not free (or could not be read).
  [[nodiscard]] bool IsLive(std::uint32_t cluster) const { return Test(live_, cluster); }
  // Live, or claimed by a deleted file.
  [[nodiscard]] bool IsOwned(std::uint32_t cluster) const {
    return Test(live_, cluster) || Test(claimed_, cluster);
  }
  // The first cluster at or after from that nobody owns; 0 when there is none.
  [[nodiscard]] std::uint32_t NextUnowned(std::uint64_t from) const;

  // The claims, in the order they were made.
  [[nodiscard]] const std::vector<ClusterClaim>& Claims() const { return claims_; }
  // The claim of the deleted file with this first cluster and size; null when it has none (also
  // when a younger claim took its first cluster).
  [[nodiscard]] const ClusterClaim* ClaimOf(std::uint32_t firstCluster, std::uint32_t size) const;
  // The claim whose runs hold cluster; null when none does.
  [[nodiscard]] const ClusterClaim* ClaimAt(std::uint32_t cluster) const;

  // The clusters a file of size bytes starting at firstCluster is read from when owners are
  // respected: its claim's runs when it has one; otherwise the clusters from the first on that
  // nobody owns, as many as the size fills (fewer where the volume ends first).
  [[nodiscard]] ClusterExtents RunsFor(std::uint32_t firstCluster, std::uint32_t size) const;

  // The live file or folder whose chain holds cluster ("Root/DCIM/IMG_0002.JPG"); empty when no
  // folder the walk reached names one. The index of live chains is built on the first call.
  [[nodiscard]] std::string LiveOwnerOf(std::uint32_t cluster);

 private:
  // A live item: where its chain starts, and its path.
  struct LiveItem {
    std::uint32_t FirstCluster;
    std::string Path;
  };
  // A run of a claim or of a live chain, and whose it is (an index into claims_ or live_items_).
  struct OwnedRun {
    ClusterExtent Run;
    std::size_t Owner;
  };

  [[nodiscard]] static bool Test(const std::vector<std::uint64_t>& bits, std::uint32_t cluster) {
    const std::size_t word = cluster / 64;
    return word < bits.size() && ((bits[word] >> (cluster % 64)) & 1u) != 0;
  }
  static void Set(std::vector<std::uint64_t>& bits, std::uint32_t cluster) {
    bits[cluster / 64] |= std::uint64_t{1} << (cluster % 64);
  }
  // A deleted entry met by the walk, before it claims.
  struct Claimant {
    ClusterClaim Claim;
    std::uint32_t Stamp;    // the later of its modification and creation stamps
    std::string Extension;  // names its format
  };

  void ReadTable();
  void WalkFolders();
  void ClaimInOrder(std::vector<Claimant>& found);
  // The first cluster holds the start of a file of the extension's format (or the format cannot
  // tell, or the cluster cannot be read).
  [[nodiscard]] bool StartsLikeItsFormat(const ClusterClaim& claim, const std::string& extension);
  // Takes the claim's clusters (runsKnown: its Runs are given, a reassembly that verified).
  void Claim(ClusterClaim& claim, std::size_t index, bool runsKnown);
  [[nodiscard]] std::uint32_t ClustersFor(std::uint32_t size) const;
  [[nodiscard]] static const OwnedRun* RunHolding(const std::vector<OwnedRun>& runs,
                                                  std::uint32_t cluster);

  TFATdrive& drive_;
  std::uint32_t lastCluster_ = 0;  // the volume's last data cluster on the device
  std::vector<std::uint64_t> live_;
  std::vector<std::uint64_t> claimed_;
  std::vector<ClusterClaim> claims_;
  std::multimap<std::uint32_t, std::size_t> claimsByFirst_;
  std::vector<OwnedRun> claimRuns_;  // sorted by first cluster
  std::vector<LiveItem> liveItems_;
  std::optional<std::vector<OwnedRun>> liveRuns_;  // sorted by first cluster
};

}  // namespace vestrand::fat
