#include "fat/cluster_owners.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_set>

#include "fat/cluster_chain.h"
#include "fat/content_check.h"
#include "fat/fat_analyser.h"
#include "fat/fat_drive.h"
#include "formats/file_formats.h"

namespace vestrand::fat {
namespace {

constexpr std::size_t kBitsPerWord = 64;

// The later of a record's modification and creation stamps, as one comparable number: a file
// copied with its old modification time was still written when it was created.
std::uint32_t Stamp(const DirectoryRecord& record) {
  const auto modified = static_cast<std::uint32_t>(record.Date()) << 16 | record.Time();
  const auto created =
      static_cast<std::uint32_t>(record.CreationDate()) << 16 | record.CreationTime();
  return std::max(modified, created);
}

// A folder being walked and the path of its items.
struct FolderFrame {
  DirectoryCursor Cursor;
  std::string Path;
  bool Deleted;  // the folder or one above it is deleted: its items are shown under Deleted
};

}  // namespace

void AppendCluster(ClusterExtents& runs, std::uint32_t cluster) {
  if (!runs.empty() && std::uint64_t{runs.back().First} + runs.back().Count == cluster) {
    ++runs.back().Count;
  } else {
    runs.push_back({cluster, 1});
  }
}

std::uint64_t ClusterCountOf(const ClusterExtents& runs) {
  return std::accumulate(
      runs.begin(), runs.end(), std::uint64_t{0},
      [](std::uint64_t sum, const ClusterExtent& run) { return sum + run.Count; });
}

ClusterOwners::ClusterOwners(TFATdrive& drive) : drive_(drive) {
  lastCluster_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      std::uint64_t{drive.Geometry().ClusterCount} + 1, drive.LastClusterOnDevice()));
  const std::size_t words = std::size_t{lastCluster_} / kBitsPerWord + 1;
  live_.assign(words, 0);
  claimed_.assign(words, 0);
  if (drive.Geometry().FATType == FatType::Unknown || drive.Geometry().BytesPerCluster == 0) return;
  ReadTable();
  WalkFolders();
}

void ClusterOwners::ReadTable() {
  for (std::uint32_t cluster = 2; cluster <= lastCluster_ && cluster >= 2; ++cluster) {
    const auto entry = drive_.ReadFatEntry(cluster, 0);
    // A table sector that cannot be read may hide a live chain: its clusters are not taken.
    if (!entry || drive_.Classify(*entry) != FatEntryClass::Free) Set(live_, cluster);
  }
}

std::uint32_t ClusterOwners::NextUnowned(std::uint64_t from) const {
  if (from < 2) from = 2;
  while (from <= lastCluster_) {
    const std::size_t word = static_cast<std::size_t>(from / kBitsPerWord);
    const std::uint64_t taken = (live_[word] | claimed_[word]) >> (from % kBitsPerWord);
    const auto bit = static_cast<unsigned>(std::countr_one(taken));
    if (bit < kBitsPerWord - from % kBitsPerWord) {
      const std::uint64_t found = from + bit;
      return found <= lastCluster_ ? static_cast<std::uint32_t>(found) : 0;
    }
    from = (std::uint64_t{word} + 1) * kBitsPerWord;
  }
  return 0;
}

std::uint32_t ClusterOwners::ClustersFor(std::uint32_t size) const {
  return static_cast<std::uint32_t>(drive_.Geometry().ClustersFor(size));
}

void ClusterOwners::WalkFolders() {
  std::vector<Claimant> found;
  std::unordered_set<std::uint32_t> entered;
  std::vector<FolderFrame> folders;
  const auto enter = [&](std::uint32_t cluster, std::int64_t sector, std::string path,
                         bool deleted) {
    if (cluster != 0 && !entered.insert(cluster).second) return;
    DirectoryCursor cursor;
    cursor.Cluster = cluster;
    cursor.Sector = sector;
    cursor.Continuations = drive_.FolderPiecesOf(cluster);
    folders.push_back({std::move(cursor), std::move(path), deleted});
  };
  const auto isFree = [this](std::uint32_t cluster) {
    return drive_.IsDataCluster(cluster) && !IsLive(cluster);
  };
  enter(drive_.Geometry().RootCluster, drive_.Geometry().RootSector, "", false);
  if (drive_.Geometry().RootCluster != 0)
    liveItems_.push_back({drive_.Geometry().RootCluster, "Root"});
  EntryName name;
  DirectoryRecord record;
  while (!folders.empty()) {
    FolderFrame& folder = folders.back();
    if (!drive_.GetNextEntry(folder.Cursor, true, name, record)) {
      folders.pop_back();
      continue;
    }
    const bool dot = !name.DeletionMark && (name.Text == "." || name.Text == "..");
    if (dot || record.IsLongName() ||
        !TFATAnalyser::IsPlausibleItemRecord(record, drive_.Geometry().ClusterCount,
                                             drive_.DataBytes())) {
      continue;
    }
    const std::string shown =
        name.DeletionMark ? drive_.Settings().DeletionText() + name.Text : name.Text;
    const std::string path = folder.Path.empty() ? shown : folder.Path + "/" + shown;
    const std::uint32_t first = record.FirstCluster();
    const bool deleted = record.IsDeleted() || folder.Deleted;
    if (record.IsFolder()) {
      const bool good = !record.IsDeleted() ||
                        (isFree(first) && TFATAnalyser::IsDirectoryStart(drive_, first, 0));
      if (!good || !drive_.IsDataCluster(first)) continue;
      if (record.IsDeleted()) {
        found.push_back(
            {{"Deleted/" + path, first, drive_.Geometry().BytesPerCluster, true, {}, {}},
             Stamp(record),
             {}});
      } else if (!deleted) {
        liveItems_.push_back({first, "Root/" + path});
      }
      enter(first, 0, path, deleted);
    } else if (record.IsFile() && drive_.IsDataCluster(first)) {
      if (!record.IsDeleted()) {
        if (!deleted) liveItems_.push_back({first, "Root/" + path});
      } else if (record.FileSize() > 0 && isFree(first)) {
        found.push_back({{"Deleted/" + path, first, record.FileSize(), false, {}, {}},
                         Stamp(record),
                         ExtensionOf(shown)});
      }
    }
  }
  ClaimInOrder(found);
}

// The order claims are made in. A reassembly that verified holds its clusters first. Then the
// deleted files whose first cluster still starts like a file of their format (or whose format
// cannot tell) claim, from the highest first cluster down: a file written around another one
// that was still live then passes over it, and that one's first cluster lies inside the first
// one's run, so it must have claimed before. Where deleted entries share a first cluster, the
// younger wrote it last; the older ones, and the files whose first cluster holds something
// other than the start of their format (another file was written over it), claim last, the
// youngest first.
void ClusterOwners::ClaimInOrder(std::vector<Claimant>& found) {
  std::vector<std::size_t> order(found.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto younger = [&](std::size_t a, std::size_t b) {
    return found[a].Stamp != found[b].Stamp ? found[a].Stamp > found[b].Stamp : a > b;
  };
  std::stable_sort(order.begin(), order.end(), younger);
  std::vector<std::size_t> fixed;
  std::vector<std::size_t> anchored;
  std::vector<std::size_t> rest;
  std::unordered_set<std::uint32_t> firstTaken;
  for (const std::size_t i : order) {
    ClusterClaim& claim = found[i].Claim;
    if (auto runs = drive_.ReassemblyOf(claim.FirstCluster, claim.Size)) {
      claim.Runs = std::move(*runs);
      fixed.push_back(i);
    } else if (!firstTaken.insert(claim.FirstCluster).second) {
      rest.push_back(i);
    } else if (claim.Folder || StartsLikeItsFormat(claim, found[i].Extension)) {
      anchored.push_back(i);
    } else {
      rest.push_back(i);
    }
  }
  std::stable_sort(anchored.begin(), anchored.end(), [&](std::size_t a, std::size_t b) {
    return found[a].Claim.FirstCluster > found[b].Claim.FirstCluster;
  });
  claims_.reserve(found.size());
  for (const auto* group : {&fixed, &anchored, &rest}) {
    for (const std::size_t i : *group)
      claims_.push_back(std::move(found[i].Claim));
  }
  for (std::size_t i = 0; i < claims_.size(); ++i) {
    Claim(claims_[i], i, i < fixed.size());
    claimsByFirst_.emplace(claims_[i].FirstCluster, i);
  }
}

bool ClusterOwners::StartsLikeItsFormat(const ClusterClaim& claim, const std::string& extension) {
  const std::uint32_t bytes = std::min(claim.Size, drive_.Geometry().BytesPerCluster);
  if (claim.FirstCluster > lastCluster_) return true;
  std::vector<std::byte> cluster(std::size_t{drive_.Geometry().BytesPerCluster});
  if (!drive_.ReadClusters(claim.FirstCluster, 1, cluster, false)) return true;
  formats::SpanByteSource source(std::span<const std::byte>(cluster).first(bytes));
  const formats::CheckResult check = formats::CheckContent(extension, source);
  // Broken at the end of the cluster: its structure holds as far as one cluster shows.
  return check.State != formats::CheckState::Broken || check.BrokenAt >= bytes;
}

void ClusterOwners::Claim(ClusterClaim& claim, std::size_t index, bool runsKnown) {
  if (!runsKnown && Test(claimed_, claim.FirstCluster)) {
    if (const ClusterClaim* holder = ClaimAt(claim.FirstCluster)) {
      claim.TakenBy = static_cast<std::size_t>(holder - claims_.data());
    }
    return;
  }
  // The runs of earlier claims are looked up while claiming: keep them sorted as they come.
  if (!runsKnown) claim.Runs = RunsFor(claim.FirstCluster, claim.Folder ? 1 : claim.Size);
  for (const ClusterExtent& run : claim.Runs) {
    for (std::uint32_t i = 0; i < run.Count; ++i)
      Set(claimed_, run.First + i);
    const auto at = std::upper_bound(
        claimRuns_.begin(), claimRuns_.end(), run.First,
        [](std::uint32_t first, const OwnedRun& owned) { return first < owned.Run.First; });
    claimRuns_.insert(at, {run, index});
  }
}

const ClusterClaim* ClusterOwners::ClaimOf(std::uint32_t firstCluster, std::uint32_t size) const {
  const auto [from, to] = claimsByFirst_.equal_range(firstCluster);
  for (auto it = from; it != to; ++it) {
    const ClusterClaim& claim = claims_[it->second];
    if (!claim.Folder && claim.Size == size && !claim.TakenBy) return &claim;
  }
  return nullptr;
}

const ClusterOwners::OwnedRun* ClusterOwners::RunHolding(const std::vector<OwnedRun>& runs,
                                                         std::uint32_t cluster) {
  auto it = std::upper_bound(
      runs.begin(), runs.end(), cluster,
      [](std::uint32_t value, const OwnedRun& owned) { return value < owned.Run.First; });
  if (it == runs.begin()) return nullptr;
  --it;
  return cluster <= it->Run.Last() ? &*it : nullptr;
}

const ClusterClaim* ClusterOwners::ClaimAt(std::uint32_t cluster) const {
  const OwnedRun* run = RunHolding(claimRuns_, cluster);
  return run == nullptr ? nullptr : &claims_[run->Owner];
}

ClusterExtents ClusterOwners::RunsFor(std::uint32_t firstCluster, std::uint32_t size) const {
  if (const ClusterClaim* claim = ClaimOf(firstCluster, size); claim != nullptr && !claim->Folder) {
    if (claim->FirstCluster == firstCluster && !claim->Runs.empty()) return claim->Runs;
  }
  ClusterExtents runs;
  if (!drive_.IsDataCluster(firstCluster) || firstCluster > lastCluster_ ||
      drive_.Geometry().BytesPerCluster == 0) {
    return runs;
  }
  std::uint32_t wanted = ClustersFor(size);
  for (std::uint32_t cluster = NextUnowned(firstCluster); wanted > 0 && cluster != 0;
       cluster = NextUnowned(std::uint64_t{cluster} + 1)) {
    AppendCluster(runs, cluster);
    --wanted;
  }
  return runs;
}

std::string ClusterOwners::LiveOwnerOf(std::uint32_t cluster) {
  if (!liveRuns_) {
    liveRuns_.emplace();
    const ClusterChain chain(drive_, 1);
    const auto live = [this](std::uint32_t at) { return IsLive(at); };
    for (std::size_t i = 0; i < liveItems_.size(); ++i) {
      // Along the chain in the first table, each cluster once (a looping chain ends).
      const ClusterExtents runs = chain.FollowTable(liveItems_[i].FirstCluster, 0, live);
      for (const ClusterExtent& run : runs)
        liveRuns_->push_back({run, i});
    }
    std::sort(liveRuns_->begin(), liveRuns_->end(),
              [](const OwnedRun& a, const OwnedRun& b) { return a.Run.First < b.Run.First; });
  }
  const OwnedRun* run = RunHolding(*liveRuns_, cluster);
  return run == nullptr ? std::string{} : liveItems_[run->Owner].Path;
}

}  // namespace vestrand::fat
