#include "fat/content_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "recovery/file_type.h"

namespace vestrand::fat {
namespace {

// A read of the checks takes at most this much at a time.
constexpr std::uint64_t kMostBytesPerRead = 1024 * 1024;
// Formats whose end is found by searching forward (PDF's %%EOF) are carved within this bound;
// the others end at a length their structure states, or within a few frames of data.
constexpr std::uint64_t kSearchedCarveLimit = 64 * 1024 * 1024;
// A file is reassembled in at most this many steps (each one mends one seam).
constexpr std::size_t kMostSeams = 16;

std::vector<std::uint32_t> Flatten(const ClusterExtents& runs) {
  std::vector<std::uint32_t> clusters;
  clusters.reserve(static_cast<std::size_t>(ClusterCountOf(runs)));
  for (const ClusterExtent& run : runs) {
    for (std::uint32_t i = 0; i < run.Count; ++i)
      clusters.push_back(run.First + i);
  }
  return clusters;
}

ClusterExtents RunsOf(const std::vector<std::uint32_t>& clusters) {
  ClusterExtents runs;
  for (const std::uint32_t cluster : clusters)
    AppendCluster(runs, cluster);
  return runs;
}

}  // namespace

FatByteSource::FatByteSource(TFATdrive& drive, ClusterExtents runs, std::uint64_t size)
    : drive_(drive), chain_(drive, kConsecutiveClusters), size_(size) {
  place_.Runs = std::make_shared<const ClusterExtents>(std::move(runs));
  if (!place_.Runs->empty()) place_.FirstCluster = place_.Runs->front().First;
}

FatByteSource::FatByteSource(TFATdrive& drive, std::uint32_t firstCluster, std::uint64_t size,
                             std::uint8_t fatMode)
    : drive_(drive), chain_(drive, fatMode), size_(size) {
  place_.FirstCluster = firstCluster;
  place_.Cluster = firstCluster;
}

std::optional<std::uint32_t> FatByteSource::ClusterAt(std::uint64_t index) {
  chain_.PlaceAtCluster(place_, index);
  if (place_.End != ChainEnd::None) return std::nullopt;
  return place_.Cluster;
}

bool FatByteSource::ReadClusters(std::uint32_t cluster, std::uint32_t count) {
  if (std::uint64_t{cluster} + count - 1 > drive_.LastClusterOnDevice()) return false;
  buffer_.resize(std::size_t{count} * drive_.Geometry().BytesPerCluster);
  return drive_.ReadClusters(cluster, count, buffer_, false);
}

std::size_t FatByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> out) {
  const std::uint64_t perCluster = drive_.Geometry().BytesPerCluster;
  if (offset >= size_ || perCluster == 0 || drive_.Geometry().SectorsPerCluster > 0xFFFF) return 0;
  const std::uint64_t wanted = std::min<std::uint64_t>(out.size(), size_ - offset);
  const auto mostClusters = static_cast<std::uint32_t>(std::max<std::uint64_t>(
      1, std::min<std::uint64_t>(kMostBytesPerRead / perCluster,
                                 0xFFFF / drive_.Geometry().SectorsPerCluster)));
  std::uint64_t done = 0;
  while (done < wanted) {
    const std::uint64_t at = offset + done;
    const std::uint64_t index = at / perCluster;
    const std::uint64_t within = at % perCluster;
    const auto cluster = ClusterAt(index);
    if (!cluster) break;
    // The clusters that follow on the disk are read with it, as many as the piece needs.
    const std::uint64_t needed = (within + (wanted - done) + perCluster - 1) / perCluster;
    std::uint32_t count = 1;
    while (count < std::min<std::uint64_t>(needed, mostClusters)) {
      const auto next = ClusterAt(index + count);
      if (!next || *next != *cluster + count) break;
      ++count;
    }
    if (!ReadClusters(*cluster, count)) break;
    const std::uint64_t take = std::min<std::uint64_t>(count * perCluster - within, wanted - done);
    std::memcpy(out.data() + done, buffer_.data() + within, static_cast<std::size_t>(take));
    done += take;
  }
  return static_cast<std::size_t>(done);
}

std::string ExtensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

namespace {

formats::CheckResult CheckClusters(TFATdrive& drive, const std::string& extension,
                                   ClusterExtents runs, std::uint32_t size) {
  FatByteSource source(drive, std::move(runs), drive.ReadableSize(size));
  return formats::CheckContent(extension, source);
}

// Looks for the rest of a deleted file whose check breaks. Its first part is taken as it was
// read up to a seam near where the check broke; from there on the rest is read from a later
// cluster on, passing over the clusters others own. Two kinds of place are tried for the rest:
// after a file that starts at a cluster of the read (a file written between the two parts, whose
// length its format gives), and after a gap of clusters near the break (starts of free runs
// first). A reassembly that breaks further on is taken as the new reading and the search goes on
// from its break; the first one that verifies is kept.
class ContinuationSearch {
 public:
  ContinuationSearch(TFATFile& file)
      : file_(file),
        drive_(file.FatDrive()),
        extension_(ExtensionOf(file.Name)),
        own_(drive_.Owners().ClaimOf(file.FirstCluster, file.Size)) {}

  bool Run(std::uint32_t gapClusters) {
    std::vector<std::uint32_t> clusters =
        Flatten(drive_.ClustersRead(file_.FirstCluster, file_.Size, kOwnedClusters));
    const std::uint64_t perCluster = drive_.Geometry().BytesPerCluster;
    const std::uint64_t wanted = (std::uint64_t{file_.Size} + perCluster - 1) / perCluster;
    if (clusters.size() < 2 || clusters.size() != wanted) return false;
    formats::CheckResult check = Check(clusters);
    // Nothing of the format at its start: another file was written over it, and no rest after a
    // seam can make it whole.
    if (check.State == formats::CheckState::Broken && check.BrokenAt == 0) return false;
    for (std::size_t round = 0; round < kMostSeams && Budget(); ++round) {
      if (check.State != formats::CheckState::Broken || check.BrokenAt >= file_.Size) {
        return false;
      }
      const std::uint64_t broken = check.BrokenAt / perCluster;
      std::optional<std::pair<std::vector<std::uint32_t>, formats::CheckResult>> best;
      for (const auto& [seam, start] : Trials(clusters, broken, gapClusters)) {
        if (!Budget()) break;
        auto trial = Rest(clusters, seam, start);
        if (trial.size() != clusters.size() || trial == clusters) continue;
        const formats::CheckResult result = Check(trial);
        if (result.State == formats::CheckState::Verified) {
          drive_.SetReassembly(file_.FirstCluster, file_.Size, RunsOf(trial));
          return true;
        }
        // A better reassembly breaks only after the place it changed.
        const bool further = result.State == formats::CheckState::Broken &&
                             result.BrokenAt >= (seam + 1) * perCluster &&
                             result.BrokenAt > check.BrokenAt;
        if (further && (!best || result.BrokenAt > best->second.BrokenAt)) {
          best.emplace(std::move(trial), result);
        }
      }
      if (!best) return false;
      clusters = std::move(best->first);
      check = best->second;
    }
    return false;
  }

 private:
  // At most this many reassemblies are checked for one file.
  static constexpr std::size_t kMostChecks = 1200;
  static constexpr std::uint64_t kMostBytesChecked = std::uint64_t{1} << 30;
  // Gap starts tried for each seam near the break: starts of free runs, then clusters in order.
  static constexpr std::size_t kRunStartsPerSeam = 8;
  static constexpr std::size_t kClustersPerSeam = 24;
  // The two likeliest seams get more: a gap of junk clusters may be long.
  static constexpr std::size_t kClustersPerLikelySeam = 256;
  // Seams tried around the cluster where the check broke; files written in between are looked
  // for further on, up to the end of the read.
  static constexpr std::uint64_t kSeamsBefore = 8;
  static constexpr std::uint64_t kSeamsAfter = 8;

  // Checks left: at most kMostChecks, reading at most kMostBytesChecked of the file in all.
  [[nodiscard]] bool Budget() const {
    return checks_ < kMostChecks && std::uint64_t{checks_} * file_.Size < kMostBytesChecked;
  }

  formats::CheckResult Check(const std::vector<std::uint32_t>& clusters) {
    ++checks_;
    return CheckClusters(drive_, extension_, RunsOf(clusters), file_.Size);
  }

  [[nodiscard]] bool Usable(std::uint32_t cluster) {
    ClusterOwners& owners = drive_.Owners();
    if (!drive_.IsDataCluster(cluster) || owners.IsLive(cluster)) return false;
    const ClusterClaim* claim = owners.ClaimAt(cluster);
    return claim == nullptr || claim == own_;
  }

  // The first usable cluster at or after from, within gapClusters of it; 0 when none.
  [[nodiscard]] std::uint32_t UsableFrom(std::uint64_t from, std::uint32_t gapClusters) {
    const std::uint64_t to =
        std::min<std::uint64_t>(from + gapClusters, drive_.LastClusterOnDevice() + 1);
    for (std::uint64_t c = from; c < to; ++c) {
      if (Usable(static_cast<std::uint32_t>(c))) return static_cast<std::uint32_t>(c);
    }
    return 0;
  }

  // The length of a file of another format that starts at cluster, read as consecutive clusters;
  // empty when none starts there.
  [[nodiscard]] std::optional<std::uint64_t> FileStartingAt(std::uint32_t cluster) {
    std::vector<std::byte> bytes(drive_.Geometry().BytesPerCluster);
    if (!drive_.ReadClusters(cluster, 1, bytes, false)) return std::nullopt;
    const auto type = recovery::DetectFileType(bytes);
    if (!type || type->Kind != recovery::MatchKind::Header) return std::nullopt;
    FatByteSource source(drive_, cluster, drive_.DataBytes(), kConsecutiveClusters);
    const auto length = formats::CarvedLength(type->Extension, source, drive_.DataBytes());
    if (!length) return std::nullopt;
    return *length;
  }

  // (seam, start) pairs: the rest of the file read from start on, its clusters before seam kept.
  [[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint32_t>> Trials(
      const std::vector<std::uint32_t>& clusters, std::uint64_t broken, std::uint32_t gapClusters) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> trials;
    const std::uint64_t perCluster = drive_.Geometry().BytesPerCluster;
    const std::uint64_t first = broken > kSeamsBefore ? broken - kSeamsBefore : 1;
    // Files written between the two parts: the rest follows right after one.
    for (std::uint64_t seam = first; seam < clusters.size(); ++seam) {
      if (const auto length = FileStartingAt(clusters[seam])) {
        const std::uint64_t after = clusters[seam] + (*length + perCluster - 1) / perCluster;
        if (const std::uint32_t start = UsableFrom(after, gapClusters))
          trials.emplace_back(seam, start);
      }
    }
    // Gaps near the break, the likeliest seams first: where it broke, then around it.
    const std::uint64_t last = std::min<std::uint64_t>(clusters.size() - 1, broken + kSeamsAfter);
    std::vector<std::uint64_t> seams;
    for (std::uint64_t distance = 0; distance <= std::max(kSeamsBefore, kSeamsAfter); ++distance) {
      if (broken + distance >= first && broken + distance <= last)
        seams.push_back(broken + distance);
      if (distance != 0 && broken >= distance && broken - distance >= first &&
          broken - distance <= last) {
        seams.push_back(broken - distance);
      }
    }
    for (std::size_t i = 0; i < seams.size(); ++i) {
      const std::uint64_t seam = seams[i];
      const std::size_t most = i < 2 ? kClustersPerLikelySeam : kClustersPerSeam;
      std::vector<std::uint32_t> runStarts;
      std::vector<std::uint32_t> inOrder;
      const std::uint64_t from = std::uint64_t{clusters[seam - 1]} + 1;
      const std::uint64_t to =
          std::min<std::uint64_t>(from + gapClusters, drive_.LastClusterOnDevice() + 1);
      bool previousUsable = true;
      for (std::uint64_t c = from; c < to && runStarts.size() < kRunStartsPerSeam; ++c) {
        const auto cluster = static_cast<std::uint32_t>(c);
        const bool usable = Usable(cluster);
        if (usable && cluster != clusters[seam]) {
          if (!previousUsable) {
            runStarts.push_back(cluster);
          } else if (inOrder.size() < most) {
            inOrder.push_back(cluster);
          }
        }
        previousUsable = usable;
      }
      for (const std::uint32_t start : runStarts)
        trials.emplace_back(seam, start);
      for (const std::uint32_t start : inOrder)
        trials.emplace_back(seam, start);
    }
    return trials;
  }

  // The file's clusters before seam, then usable clusters from start on.
  [[nodiscard]] std::vector<std::uint32_t> Rest(const std::vector<std::uint32_t>& clusters,
                                                std::uint64_t seam, std::uint32_t start) {
    std::vector<std::uint32_t> trial(clusters.begin(), clusters.begin() + static_cast<long>(seam));
    const std::unordered_set<std::uint32_t> taken(trial.begin(), trial.end());
    for (std::uint64_t c = start;
         trial.size() < clusters.size() && c <= drive_.LastClusterOnDevice(); ++c) {
      const auto cluster = static_cast<std::uint32_t>(c);
      if (Usable(cluster) && !taken.contains(cluster)) trial.push_back(cluster);
    }
    return trial;
  }

  TFATFile& file_;
  TFATdrive& drive_;
  std::string extension_;
  const ClusterClaim* own_;
  std::size_t checks_ = 0;
};

}  // namespace

formats::CheckResult CheckFileContent(TFATFile& file, std::uint8_t fatMode,
                                      bool searchContinuation) {
  TFATdrive& drive = file.FatDrive();
  const std::string extension = ExtensionOf(file.Name);
  const auto key = std::make_tuple(file.FirstCluster, file.Size, fatMode, extension);
  const auto known = drive.ContentCheckOf(key);
  // A result found without the search is taken again unless the search is asked for now.
  if (known && (!searchContinuation || known->State != formats::CheckState::Broken ||
                drive.ContinuationSearched(file.FirstCluster, file.Size))) {
    return *known;
  }
  formats::CheckResult result;
  if (drive.Geometry().FATType != FatType::Unknown && drive.Geometry().BytesPerCluster != 0) {
    result = CheckClusters(drive, extension,
                           drive.ClustersRead(file.FirstCluster, file.Size, fatMode), file.Size);
    // A deleted file read around other owners may have gone on elsewhere: look for the rest.
    if (searchContinuation && result.State == formats::CheckState::Broken &&
        fatMode == kOwnedClusters && file.IsDeleted() &&
        !drive.ContinuationSearched(file.FirstCluster, file.Size) && FindContinuation(file)) {
      result = CheckClusters(drive, extension,
                             drive.ClustersRead(file.FirstCluster, file.Size, fatMode), file.Size);
    }
  }
  drive.NoteContentCheck(key, result);
  return result;
}

bool FindContinuation(TFATFile& file, std::uint32_t gapClusters) {
  TFATdrive& drive = file.FatDrive();
  if (drive.Geometry().FATType == FatType::Unknown || drive.Geometry().BytesPerCluster == 0)
    return false;
  drive.NoteContinuationSearched(file.FirstCluster, file.Size);
  return ContinuationSearch(file).Run(gapClusters);
}

std::optional<std::uint32_t> CarvedFileLength(TFATdrive& drive, std::uint32_t firstCluster,
                                              std::string_view extension) {
  if (drive.Geometry().BytesPerCluster == 0 || !drive.IsDataCluster(firstCluster) ||
      firstCluster > drive.LastClusterOnDevice()) {
    return std::nullopt;
  }
  // No file goes on past the volume's last cluster, nor past what a FAT size can hold.
  const std::uint64_t clustersLeft = drive.LastClusterOnDevice() - firstCluster + 1;
  std::uint64_t limit = std::min<std::uint64_t>(clustersLeft * drive.Geometry().BytesPerCluster,
                                                std::numeric_limits<std::uint32_t>::max());
  if (ExtensionOf(std::string(".") + std::string(extension)) == "PDF") {
    limit = std::min(limit, kSearchedCarveLimit);
  }
  FatByteSource source(drive, firstCluster, limit, kOwnedClusters);
  const auto length = formats::CarvedLength(extension, source, limit);
  if (!length || *length == 0) return std::nullopt;
  return static_cast<std::uint32_t>(*length);
}

}  // namespace vestrand::fat
