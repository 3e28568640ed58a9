// Reads a folder's 32-byte entries in order, sector by sector along its clusters, with a look
// ahead of as many entries as an entry set can have (a set may run on into the next cluster).
//
// A folder ends at the length its entry declares (the root folder, which has none, and lost
// folders at the largest folder the format allows), at the end of its clusters, at a cluster met
// before, or at a sector that cannot be read. The end-of-directory entry is the caller's to see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

#include "exfat/cluster_walk.h"
#include "exfat/entry_sets.h"

namespace vestrand::exfat {

class DirectoryReader {
 public:
  // With stopAtForeignCluster, the folder also ends at a cluster after its first whose first
  // entry is of no type a folder holds (for folders whose length nothing records).
  DirectoryReader(TExFATdrive& drive, std::uint32_t firstCluster, ClusterOrder order,
                  std::optional<std::uint64_t> length, bool stopAtForeignCluster = false);

  // The entry ahead places after the current one; null past the folder's end.
  [[nodiscard]] const DirectoryEntry* Peek(std::size_t ahead = 0);
  // The current entry and up to count - 1 after it, as many as there are.
  [[nodiscard]] std::vector<DirectoryEntry> PeekRun(std::size_t count);
  void Skip(std::size_t count = 1);
  // Every cluster the reader has read entries from, in order.
  [[nodiscard]] const std::vector<std::uint32_t>& Clusters() const { return clusters_; }

 private:
  // Reads the next sector's entries into the look ahead; false at the folder's end.
  bool ReadSector();

  TExFATdrive& drive_;
  ClusterWalk walk_;
  std::uint64_t entriesLeft_;
  std::uint64_t sectorInCluster_ = 0;
  bool stopAtForeignCluster_;
  bool ended_ = false;
  std::deque<DirectoryEntry> ahead_;
  std::vector<std::byte> sector_;
  std::vector<std::uint32_t> clusters_;
  std::unordered_set<std::uint32_t> seen_;
};

}  // namespace vestrand::exfat
