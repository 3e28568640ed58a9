// An exFAT volume on a device: its boot region (the backup one when the main one is damaged), its
// geometry, the allocation table, the allocation bitmap, the up-case table and the volume label,
// and the four top folders Root, Deleted, Lost and Searched as on FAT.
//
// The volume is only read. Relative sector numbers count the volume's own sectors from
// BaseSector. The allocation bitmap (one bit per cluster, in memory) says which clusters are in
// use: it rates deleted items good or poor and lets a deleted file be read around the clusters
// that others use now. Sectors of file data that cannot be read are delivered as zeros and
// counted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/engine_context.h"
#include "disk/model.h"
#include "disk/progress.h"
#include "exfat/boot_region.h"
#include "exfat/upcase_table.h"

namespace vestrand::exfat {

class TExFATDirectory;

// How a file's clusters are found when its data is read (the drive's reading modes).
namespace reading_mode {
inline constexpr std::uint8_t kConsecutive = 0;  // one cluster after the other from the first
inline constexpr std::uint8_t kAsRecorded = 1;   // the FAT chain, or the one run the entry declares
// From the first cluster on, passing over clusters the bitmap marks in use: a deleted file's
// clusters as far as no other file took them. The default for deleted files.
inline constexpr std::uint8_t kSkipInUse = 2;
}  // namespace reading_mode

// What the allocation bitmap says of a cluster.
enum class ClusterUse : std::uint8_t { Free, InUse, Unknown };

class TExFATdrive final : public disk::TCustomDrive {
 public:
  explicit TExFATdrive(disk::EngineContext& context);
  ~TExFATdrive() override;

  // The boot region's geometry; ClusterCount is kept apart, bounded by the device.
  Geometry Layout;
  // The main boot region was damaged and the backup one is used.
  bool UsesBackupBootRegion = false;
  // Clusters 2 to ClusterCount + 1 hold data: the boot region's count, less the clusters that
  // lie past the end of the device.
  std::uint32_t ClusterCount = 0;

  [[nodiscard]] bool ReadVolumeSectors(std::int64_t sector, std::uint16_t count,
                                       std::span<std::byte> buffer, bool prompt) override;
  // Reads and checks the boot region (falling back on the backup region), works out the
  // geometry, reads the bitmap, the up-case table and the label from the root folder, and
  // creates the four top folders. False when the device cannot be read at BootSector (then there
  // are no top folders) or no sound boot region was found (then the top folders are empty).
  bool Open(bool silent) override;

  [[nodiscard]] std::string FileSystemName() const override { return "exFAT"; }
  [[nodiscard]] std::uint32_t DataClusters() const override { return ClusterCount; }
  [[nodiscard]] std::uint64_t DataBytes() const override {
    return std::uint64_t{ClusterCount} * Layout.BytesPerCluster;
  }
  // Deleted files around the clusters in use, every other file as its entry records it.
  [[nodiscard]] std::uint8_t DefaultReadingMode(const disk::TCustomFile& file,
                                                bool underDeleted) const override;
  [[nodiscard]] std::uint64_t UnreadableDataSectors() const override { return unreadable_; }

  [[nodiscard]] bool IsOpen() const { return Layout.BytesPerCluster != 0; }
  [[nodiscard]] bool IsDataCluster(std::uint64_t cluster) const {
    return cluster >= 2 && cluster <= std::uint64_t{ClusterCount} + 1;
  }
  [[nodiscard]] std::uint64_t ClusterToSector(std::uint32_t cluster) const;
  // Whole sectors of one cluster run: count sectors from sectorInCluster of cluster on (the run
  // may go on into the clusters that follow it on the disk).
  [[nodiscard]] bool ReadClusterSectors(std::uint32_t cluster, std::uint64_t sectorInCluster,
                                        std::uint64_t count, std::span<std::byte> buffer);
  // The FAT entry of a data cluster in the FAT in use; empty out of range or on a failed read.
  [[nodiscard]] std::optional<std::uint32_t> ReadFatEntry(std::uint32_t cluster);

  [[nodiscard]] ClusterUse UseOf(std::uint32_t cluster) const;
  [[nodiscard]] bool HasBitmap() const { return !bitmap_.empty(); }
  // The first cluster from `from` on that the bitmap marks free; 0 when there is none.
  [[nodiscard]] std::uint32_t NextFreeCluster(std::uint64_t from) const;

  [[nodiscard]] const UpcaseTable& Upcase() const { return upcase_; }

  // Where the root folder's volume entries keep their data (the allocation bitmap and the up-case
  // table), each as a first cluster and a length along its FAT chain.
  struct SystemData {
    std::uint32_t FirstCluster;
    std::uint64_t Length;
  };
  [[nodiscard]] const std::vector<SystemData>& SystemDataRuns() const { return systemData_; }

  // Records data sectors delivered as zeros.
  void CountUnreadable(std::uint64_t sectors) { unreadable_ += sectors; }

  [[nodiscard]] disk::EngineContext& Context() const { return context_; }
  [[nodiscard]] TExFATDirectory* Root() const;
  [[nodiscard]] TExFATDirectory* Deleted() const;
  [[nodiscard]] TExFATDirectory* Lost() const;
  [[nodiscard]] TExFATDirectory* Searched() const;

 private:
  [[nodiscard]] std::optional<Geometry> ReadRegions(bool silent);
  void BoundClustersByDevice();
  void CreateFolders();
  // The root folder's entries that describe the volume: bitmap, up-case table, label.
  void ReadVolumeEntries();
  void LoadBitmap(std::uint32_t firstCluster, std::uint64_t length);
  void LoadUpcaseTable(std::uint32_t firstCluster, std::uint64_t length, std::uint32_t checksum);
  // length bytes along the FAT chain from firstCluster; empty when the chain or a read fails.
  [[nodiscard]] std::optional<std::vector<std::byte>> ReadChain(std::uint32_t firstCluster,
                                                                std::uint64_t length);

  disk::EngineContext& context_;
  std::vector<std::uint8_t> bitmap_;  // bit n: cluster n + 2 is in use
  std::vector<SystemData> systemData_;
  UpcaseTable upcase_;
  std::vector<std::byte> fatSector_;
  std::uint64_t fatSectorNumber_ = 0;  // 0: none held (sector 0 is the boot sector)
  std::uint64_t unreadable_ = 0;
};

}  // namespace vestrand::exfat
