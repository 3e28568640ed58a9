/*
 * Turns cluster ownership and content-check results into one comma-separated line of text.
 * ConditionReason gathers phrases in a fixed order (first cluster, gaps, reassembly) and Joined
 * links them; ExplainedCondition then appends CheckText's wording when the check verified.
 * Ownership is looked up through the drive's ClusterOwners, and the phrases come from the drive's
 * context. No state is kept here between calls.
 */
#include "fat/condition_reason.h"

#include <vector>

#include "fat/cluster_owners.h"
#include "fat/fat_drive.h"
#include "fat/fat_items.h"

namespace vestrand::fat {
namespace {

// The gaps a read around other owners passes over are named up to this many owners.
constexpr std::size_t kMostOwnersNamed = 3;

// The path of whatever holds cluster: a live chain, or another deleted file's claim.
std::string HolderOf(TFATdrive& drive, std::uint32_t cluster) {
  ClusterOwners& owners = drive.Owners();
  // The live chain is asked first, so it is the one named even where a deleted file's claim covers
  // the same cluster.
  if (owners.IsLive(cluster)) return owners.LiveOwnerOf(cluster);
  const ClusterClaim* claim = owners.ClaimAt(cluster);
  return claim == nullptr ? std::string{} : claim->Path;
}

// "clusters N–M in use by PATH" for each owner of the clusters between the runs, the first few.
void NameGaps(TFATdrive& drive, const ClusterExtents& runs, std::vector<std::string>& parts) {
  std::size_t named = 0;
  for (std::size_t i = 0; i + 1 < runs.size() && named < kMostOwnersNamed; ++i) {
    const std::uint32_t from = runs[i].Last() + 1;
    const std::uint32_t to = runs[i + 1].First - 1;
    // Runs that touch or step backwards have no gap between them. A run ending at 899 before one
    // starting at 945 gives the gap 900 to 944.
    if (runs[i + 1].First <= runs[i].Last() + 1) continue;
    std::uint32_t start = from;
    std::string holder = HolderOf(drive, from);
    // Runs one past the gap so that its last stretch is written out too; 64 bits keep that step
    // from wrapping. With 900–920 held by A and 921–944 by B, c = 921 adds the first stretch and c
    // = 945 the second.
    for (std::uint64_t c = std::uint64_t{from} + 1; c <= std::uint64_t{to} + 1; ++c) {
      const bool end = c > to;
      const std::string next = end ? std::string{} : HolderOf(drive, static_cast<std::uint32_t>(c));
      if (!end && next == holder) continue;
      // The outer loop tests the limit only between gaps, so one gap with many owners needs this
      // test as well. Stretches are counted, so an owner met twice counts twice.
      if (named++ == kMostOwnersNamed) return;
      parts.push_back(drive.Context().Text(
          disk::TextId::ReasonClustersInUseBy,
          {std::to_string(start), std::to_string(c - 1), holder.empty() ? "?" : holder}));
      start = static_cast<std::uint32_t>(c);
      holder = next;
    }
  }
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

bool FirstClusterHeldByAnother(TFATFile& file) {
  TFATdrive& drive = file.FatDrive();
  if (drive.Geometry().FATType == FatType::Unknown || !drive.IsDataCluster(file.FirstCluster))
    return false;
  ClusterOwners& owners = drive.Owners();
  const ClusterClaim* holder = owners.ClaimAt(file.FirstCluster);
  // Claims are compared by address: the file's own claim, found by first cluster and size, does
  // not count as another's.
  return owners.IsLive(file.FirstCluster) ||
         (holder != nullptr && holder != owners.ClaimOf(file.FirstCluster, file.Size));
}

std::string ConditionReason(TFATFile& file, std::uint8_t fatMode) {
  if (file.Kind == disk::item_kind::kPresent) return {};
  TFATdrive& drive = file.FatDrive();
  if (drive.Geometry().FATType == FatType::Unknown || !drive.IsDataCluster(file.FirstCluster))
    return {};
  const std::uint32_t first = file.FirstCluster;
  const std::string cluster = std::to_string(first);
  std::vector<std::string> parts;
  if (FirstClusterHeldByAnother(file)) {
    const std::string path = HolderOf(drive, first);
    parts.push_back(
        path.empty()
            ? drive.Context().Text(disk::TextId::ReasonFirstClusterInUse, {cluster})
            : drive.Context().Text(disk::TextId::ReasonFirstClusterInUseBy, {cluster, path}));
  } else {
    parts.push_back(drive.Context().Text(disk::TextId::ReasonFirstClusterFree));
  }
  if (fatMode == kOwnedClusters) {
    NameGaps(drive, drive.ClustersRead(first, file.Size, fatMode), parts);
    if (drive.ReassemblyOf(first, file.Size)) {
      parts.push_back(drive.Context().Text(disk::TextId::ReasonReassembled));
    }
  }
  return Joined(parts);
}

std::string ExplainedCondition(TFATFile& file, std::uint8_t fatMode,
                               const formats::CheckResult& check) {
  std::string reason = ConditionReason(file, fatMode);
  // Broken and unchecked results add nothing here. A present file has an empty reason, so its text
  // is the check's wording alone, without a comma.
  if (check.State == formats::CheckState::Verified) {
    reason += (reason.empty() ? "" : ", ") + CheckText(file, check);
  }
  return reason;
}

std::string CheckText(TFATFile& file, const formats::CheckResult& check) {
  const disk::EngineContext& context = file.FatDrive().Context();
  switch (check.State) {
    case formats::CheckState::Verified:
      return context.Text(disk::TextId::CheckVerified);
    case formats::CheckState::Broken:
      return context.Text(disk::TextId::CheckBrokenAt, {std::to_string(check.BrokenAt)});
    // Leaves the switch for the return below, which also serves a value outside the named states.
    case formats::CheckState::NotChecked:
      break;
  }
  return context.Text(disk::TextId::CheckNotChecked);
}

}  // namespace vestrand::fat
