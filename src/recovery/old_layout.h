// Lost data of an earlier layout: a volume formatted again with another cluster size (or another
// FAT type) keeps the folders of its former file system in the data area, but their cluster
// numbers count clusters of the old geometry, which mean nothing in the new one.
//
// While the lost data scan reads the clusters, OldLayoutLook looks at every sector of them for
// the start of a folder (a "." and a ".." entry) that is not one of the current layout, and for
// sectors full of directory entries. Every folder start names its own cluster in its "." entry;
// two starts of one old layout fix its geometry: sectors per cluster = sector distance / cluster
// difference, and cluster 2 from either. A guess counts only when more starts agree with it than
// with any other, and when the files its folders list begin where their extension says (a JPEG
// starts with a JPEG signature). Each old layout found becomes a view of the same device with the
// old geometry (a TFATdrive with a boot record built in memory, never written), whose lost folders
// are found and named as on any drive and shown under Lost as "old layout (N KiB clusters)". Its
// files are read as consecutive clusters of the old geometry, within the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "disk/progress.h"
#include "recovery/lost_tree.h"

namespace vestrand::fat {
class TFATdrive;
}  // namespace vestrand::fat

namespace vestrand::recovery {

// A sector that starts a folder: the cluster its "." entry names and the one its ".." names.
struct OldFolderStart {
  std::int64_t Sector = 0;  // relative to the volume's first sector
  std::uint32_t Cluster = 0;
  std::uint32_t Parent = 0;
};

// A geometry of the data area: where cluster 2 starts and how many sectors a cluster takes.
struct DataLayout {
  std::int64_t DataStart = 0;  // relative sector of cluster 2
  std::uint32_t SectorsPerCluster = 0;

  [[nodiscard]] std::int64_t SectorOf(std::uint32_t cluster) const {
    return DataStart + (std::int64_t{cluster} - 2) * SectorsPerCluster;
  }
  // The cluster that starts at sector, if one does.
  [[nodiscard]] std::optional<std::uint32_t> ClusterAt(std::int64_t sector) const;
  // The cluster holding sector, if the sector lies in the data area.
  [[nodiscard]] std::optional<std::uint32_t> ClusterHolding(std::int64_t sector) const;
  bool operator==(const DataLayout&) const = default;
};

// Collects what the sectors of the scanned clusters tell of earlier layouts. Refers to the drive
// it looks at; keeps sector numbers only.
class OldLayoutLook {
 public:
  explicit OldLayoutLook(const fat::TFATdrive& drive);

  // Looks at every sector of a cluster of the current layout, read into bytes.
  void Look(std::uint32_t cluster, std::span<const std::byte> bytes);

  [[nodiscard]] const std::vector<OldFolderStart>& FolderStarts() const { return starts_; }
  [[nodiscard]] const std::vector<std::int64_t>& DirectorySectors() const { return directories_; }

 private:
  const fat::TFATdrive& drive_;
  DataLayout current_;
  std::uint64_t sectorBound_;  // the volume's sectors: no directory entry names more
  std::vector<OldFolderStart> starts_;
  std::vector<std::int64_t> directories_;
};

// The layouts that the folder starts fix, most supported first: each start counts for one layout
// only (the one most starts agree with), a layout needs two, and the current layout is none.
// Cluster sizes are whole powers of two up to 64 KiB; cluster 2 lies after the boot sector.
[[nodiscard]] std::vector<DataLayout> InferOldLayouts(std::span<const OldFolderStart> starts,
                                                      const DataLayout& current,
                                                      std::uint32_t bytesPerSector);

// Runs the lost data scan's folder search on a view of an old layout, over the given clusters
// only (folder starts and directory sectors), after the old root folder when one is known
// (cluster 0 with a sector for a fixed root region); files are not looked for by signature.
// Returns what the walks saw. Implemented with the lost data scan.
LostScanFindings FindLostFoldersAt(fat::TFATdrive& view, std::vector<std::uint32_t> clusters,
                                   std::optional<std::pair<std::uint32_t, std::int64_t>> root,
                                   disk::TStatusDialog& progress);

// After the scan of drive: infers the old layouts from what look saw, builds a view for each that
// passes the checks, finds its folders and adds them under Lost as "old layout (N KiB clusters)".
// Folders and files that the scan found in the current layout but that lie in an old layout's
// folders or named files are dropped from Lost: they were read with the wrong geometry.
void AddOldLayouts(fat::TFATdrive& drive, const OldLayoutLook& look, disk::TStatusDialog& progress);

}  // namespace vestrand::recovery
