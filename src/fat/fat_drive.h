// A FAT12, FAT16 or FAT32 volume on a device: its boot sector and geometry, its allocation tables,
// the mapping of clusters to sectors, and the sequential readers that folders, file data and the
// recovery scans are built on.
//
// The volume is only read. Sector numbers called "relative" count volume sectors (of the boot
// sector's size) from BaseSector; ReadVolumeSectors turns them into device sectors, whatever the
// device's own sector size. Three one-sector caches (allocation table, folder records, file data)
// keep sequential walks at one read per sector. A read that fails ends a folder or chain walk; in
// file data it yields zeros and is counted.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "disk/code_page.h"
#include "disk/engine_context.h"
#include "disk/model.h"
#include "disk/progress.h"
#include "fat/cluster_chain.h"
#include "fat/cluster_owners.h"
#include "fat/directory_record.h"
#include "fat/fat_analyser.h"
#include "fat/fat_format.h"
#include "fat/fat_geometry.h"
#include "fat/fat_table.h"
#include "formats/file_formats.h"

namespace vestrand::fat {

class TFATDirectory;

// Where a folder walk stands: a folder is read by its first cluster (Cluster ≠ 0) or, for the
// fixed root region of FAT12/16, from a relative Sector (Cluster = 0). Index counts the records
// (or, for ReadDataSec, the sectors) taken from the current cluster or sector. Every cluster
// entered is remembered, so a chain that loops back ends the walk. Continuations are clusters
// where the folder's records go on once its own run of clusters ends (pieces of a folder whose
// chain is gone, found apart from it), taken in order. EndMarkRead tells a folder that ended at
// its end-of-folder record from one whose clusters ran out while full.
struct DirectoryCursor {
  std::uint32_t Cluster = 0;
  std::int64_t Sector = 0;
  std::uint32_t Index = 0;
  VisitedClusters Visited;
  std::vector<std::uint32_t> Continuations;
  std::size_t NextContinuation = 0;
  bool EndMarkRead = false;
};

// A name read from a folder: a long name, or a short name decoded from the OEM code page. A
// deleted short name's first byte, the deletion mark, is not part of Text.
struct EntryName {
  std::string Text;
  bool DeletionMark = false;
};

// What a content check looked at: a file's first cluster and size, the reading mode, and the
// extension naming the format its bytes were checked as.
using ContentCheckKey = std::tuple<std::uint32_t, std::uint32_t, std::uint8_t, std::string>;

// A range of clusters to scan, both ends included.
struct ClusterRange {
  std::uint32_t First = 0;
  std::uint32_t Last = 0;
};

class TFATdrive final : public disk::TCustomDrive {
 public:
  explicit TFATdrive(disk::EngineContext& context);
  ~TFATdrive() override;

  // Which table chains are followed with: 0 consecutive clusters, n FAT copy n. Opening the
  // volume sets copy 1, or consecutive clusters where the table holds no chain.
  [[nodiscard]] std::uint8_t ChainMode() const { return fatCopy_; }
  // Folders are read along other chains from now on: who owns which cluster, and what the
  // content checks said of reads around those owners, are worked out again.
  void SetChainMode(std::uint8_t fatCopy);
  // False for a view of an earlier layout of the volume (old_layout.h): its allocation tables
  // were written over by the new ones, so its chains are consecutive clusters whatever FAT copy
  // is asked for.
  [[nodiscard]] bool HasOwnTables() const { return hasOwnTables_; }
  // Makes this drive such a view, reading consecutive clusters from now on.
  void MarkTablesWrittenOver() {
    hasOwnTables_ = false;
    fatCopy_ = kConsecutiveClusters;
  }
  // The user's choice for the lost data scan: clusters the table marks bad are passed over.
  [[nodiscard]] bool SkipBadClusters() const { return skipBadClusters_; }
  void SetSkipBadClusters(bool skip) { skipBadClusters_ = skip; }
  // The first 90 bytes of the boot sector the volume was opened with.
  [[nodiscard]] std::span<const std::byte, boot::kRecordSize> BootRecord() const {
    return bootRecord_;
  }
  // Where the volume keeps its parts, worked out when it was opened; its type is Unknown when
  // the boot record describes no volume.
  [[nodiscard]] const FatGeometry& Geometry() const { return geometry_; }

  // Reads count volume sectors from relative sector. True on success.
  [[nodiscard]] bool ReadVolumeSectors(std::int64_t sector, std::uint16_t count,
                                       std::span<std::byte> buffer, bool prompt) override;

  // Reads the boot sector, dumps it to the debug trace and opens the volume with it
  // (OpenWithBootRecord). False when the boot sector could not be read (then there are no top
  // folders) or describes no volume.
  bool Open(bool silent) override;

  // Opens the volume with a boot record that was not read from its boot sector (one rebuilt
  // from the tables, or an earlier layout's): works out the geometry, shows the messages about
  // implausible values unless silent, and creates the four top folders, also when the record
  // describes no volume (zero or unsupported sector size, zero sectors per cluster): then false.
  bool OpenWithBootRecord(std::span<const std::byte, boot::kRecordSize> bootRecord, bool silent);

  [[nodiscard]] bool IsDataCluster(std::uint32_t cluster) const {
    return geometry_.IsDataCluster(cluster);
  }
  // Reads count clusters from cluster on into buffer (count × BytesPerCluster bytes). False when
  // the read failed or would take more than 65,535 sectors, the most one request reads.
  [[nodiscard]] bool ReadClusters(std::uint32_t cluster, std::uint32_t count,
                                  std::span<std::byte> buffer, bool prompt);
  // Bytes of the data area that lie on the device: no file of the volume can be larger.
  [[nodiscard]] std::uint64_t DataBytes() const override {
    const std::uint64_t clusters = LastClusterOnDevice() > 1 ? LastClusterOnDevice() - 1 : 0;
    return std::min(geometry_.DataSectors * geometry_.BytesPerSector,
                    clusters * geometry_.BytesPerCluster);
  }
  // Relative first sector of a cluster (no range test).
  [[nodiscard]] std::int64_t ClusterToSector(std::uint32_t cluster) const {
    return geometry_.ClusterToSector(cluster);
  }

  // The entry of cluster in the 0-based FAT copy; empty when it is not known: a cluster out of
  // range (noted in the debug trace), a volume without geometry, or a table sector that could
  // not be read or came as zeros after a read error. Unknown is never free.
  [[nodiscard]] std::optional<std::uint32_t> ReadFatEntry(std::uint32_t cluster,
                                                          std::uint32_t copyIndex);
  [[nodiscard]] FatEntryClass Classify(std::uint32_t value) const {
    return ClassifyFATEntry(geometry_.FATType, value);
  }

  // The next 32-byte record of a folder. False at the end of the chain, at the end of the fixed
  // root region, at a cluster met before, after a failed read, or for a cluster out of range.
  [[nodiscard]] bool GetNextRecord(DirectoryCursor& cursor, DirectoryRecord& record);
  // The next whole sector of a cluster chain or sector run (BytesPerSector bytes into buffer).
  [[nodiscard]] bool ReadDataSec(DirectoryCursor& cursor, std::span<std::byte> buffer);

  // The next entry of a folder with its name: long names joined, deleted records skipped unless
  // includeDeleted. False at the end of the folder.
  [[nodiscard]] bool GetNextEntry(DirectoryCursor& cursor, bool includeDeleted, EntryName& name,
                                  DirectoryRecord& record);
  // Joins the long-name records starting at record; record becomes the one after them.
  [[nodiscard]] bool ReadLongName(DirectoryCursor& cursor, std::string& name,
                                  DirectoryRecord& record);
  // The record's short name decoded from the OEM code page.
  [[nodiscard]] EntryName ShortName(const DirectoryRecord& record);

  // File content: consecutive clusters (fatMode 0) or the chain in FAT copy fatMode. A read
  // position's size is the file's, but never more than the volume's clusters hold; a first
  // cluster outside the volume has no data at all.
  bool InitReadPosition(std::uint32_t firstCluster, std::uint32_t size, TReadPosition& position);
  // No file holds more bytes than its volume's clusters on the device: a larger size from a
  // damaged or crafted record, or from a boot sector that claims more than the disk holds, would
  // only ask for sectors that are not there.
  [[nodiscard]] std::uint32_t ReadableSize(std::uint32_t size) const {
    const std::uint64_t clusters = LastClusterOnDevice() > 1 ? LastClusterOnDevice() - 1 : 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size, clusters * geometry_.BytesPerCluster));
  }
  // The highest cluster of the volume whose first sector lies on the device; 1 when none does. A
  // boot sector may claim far more clusters than the disk holds (an image cut short, a damaged
  // or crafted count): those clusters cannot be read.
  [[nodiscard]] std::uint64_t LastClusterOnDevice() const;
  // Reads up to count bytes from the position into buffer; got says how many. A sector that
  // cannot be read is delivered as zeros, counted, and ends the call early. The data ends where
  // the chain does (position.End): the rest of the size is missing, never made up. False when
  // the user aborted at a read error (the operation must stop) or the volume has no geometry.
  [[nodiscard]] bool ReadFileData(TReadPosition& position, std::uint32_t count, std::uint32_t& got,
                                  std::uint8_t fatMode, std::span<std::byte> buffer);
  // Moves the position to newOffset along the same steps a read takes, so a seek lands where a
  // read from the start would, also where the data ends first (ClusterChain::Seek: a seek far
  // into a long chain starts from a cluster met before). A position is read and moved in one
  // mode. False for an offset at or beyond the size, or a file without clusters.
  [[nodiscard]] bool SeekReadPosition(TReadPosition& position, std::uint32_t newOffset,
                                      std::uint8_t fatMode);
  // The cluster a read moves on to after cluster in fatMode (ClusterChain::Step). No cluster
  // follows the volume's last one, an end-of-chain mark, or a link that is free, bad or outside
  // the data clusters (2 to ClusterCount + 1), as in a deleted file's chain.
  [[nodiscard]] ClusterStep NextReadCluster(std::uint32_t cluster, std::uint8_t fatMode);

  [[nodiscard]] disk::EngineContext& Context() const { return context_; }

  [[nodiscard]] std::string FileSystemName() const override;
  [[nodiscard]] std::uint32_t DataClusters() const override { return geometry_.ClusterCount; }
  // Deleted files, and lost files found by their signature, are read around the clusters others
  // own: their chains are gone. Everything else follows the drive's FAT copy.
  [[nodiscard]] std::uint8_t DefaultReadingMode(const disk::TCustomFile& file,
                                                bool underDeleted) const override;

  // Content checks made so far: what the check of a file's bytes as a format said.
  [[nodiscard]] std::optional<formats::CheckResult> ContentCheckOf(
      const ContentCheckKey& key) const;
  void NoteContentCheck(const ContentCheckKey& key, const formats::CheckResult& result) {
    contentChecks_[key] = result;
  }

  // Who owns the volume's clusters, worked out on the first call and kept until ForgetOwners.
  [[nodiscard]] ClusterOwners& Owners();
  // The owners are worked out again on the next call (the folders the walk reaches changed).
  void ForgetOwners() { owners_.reset(); }
  // The clusters a read of the file in fatMode takes, in order, as far as its data goes.
  [[nodiscard]] ClusterExtents ClustersRead(std::uint32_t firstCluster, std::uint32_t size,
                                            std::uint8_t fatMode);
  // The clusters a read of the file (firstCluster, size) around other owners takes: its
  // reassembly when one verified, otherwise the owners' runs for it (ClusterOwners::RunsFor).
  [[nodiscard]] std::shared_ptr<const ClusterExtents> OwnedClusterRuns(std::uint32_t firstCluster,
                                                                       std::uint32_t size);
  // Reads of the file (firstCluster, size) around other owners take these clusters from now on:
  // a reassembly whose content verified.
  void SetReassembly(std::uint32_t firstCluster, std::uint32_t size, ClusterExtents runs);
  // The continuation of the file (firstCluster, size) was looked for already.
  [[nodiscard]] bool ContinuationSearched(std::uint32_t firstCluster, std::uint32_t size) const {
    return continuationsSearched_.contains({firstCluster, size});
  }
  void NoteContinuationSearched(std::uint32_t firstCluster, std::uint32_t size) {
    continuationsSearched_.insert({firstCluster, size});
  }
  // The reassembly of that file, if one verified.
  [[nodiscard]] std::optional<ClusterExtents> ReassemblyOf(std::uint32_t firstCluster,
                                                           std::uint32_t size) const;

  // Pieces of folders whose chain is gone, found by the lost data scan apart from their folder:
  // the clusters where the records of the folder at firstCluster go on, in order.
  [[nodiscard]] std::vector<std::uint32_t> FolderPiecesOf(std::uint32_t firstCluster) const;
  void AddFolderPiece(std::uint32_t firstCluster, std::uint32_t piece);

  // Keeps a view of an earlier layout of this volume whose items the lost data scan puts under
  // Lost; the views live until the next scan (or the drive) frees Lost's items.
  void AdoptOldLayout(std::unique_ptr<TFATdrive> view) { oldLayouts_.push_back(std::move(view)); }

  // Empties Lost (folded up) for a new lost data scan and forgets what the last one left behind:
  // the views of earlier layouts, freed after the items that read from them, and the pieces of
  // folders.
  void ClearLostData() {
    LostDir->Clear();
    oldLayouts_.clear();
    folderPieces_.clear();
    LostDir->Expanded = false;
  }

  // File data sectors that could not be read and were delivered as zeros.
  [[nodiscard]] std::uint64_t UnreadableDataSectors() const override {
    return unreadableDataSectors_;
  }

  [[nodiscard]] TFATDirectory* Root() const;
  [[nodiscard]] TFATDirectory* Deleted() const;
  [[nodiscard]] TFATDirectory* Lost() const;
  [[nodiscard]] TFATDirectory* Searched() const;

 private:
  // A one-sector cache: the relative sector it holds (0: none, the boot sector is never cached).
  struct SectorBuffer {
    std::vector<std::byte> Bytes;
    std::int64_t Sector = 0;
  };

  // Creates Root and Deleted over the root folder, and empty Lost and Searched.
  void CreateFolders();
  // Works out the geometry from the boot record and the chain mode from the first table. False
  // when the record describes no volume.
  bool CheckBootSector(bool silent);
  void ReportImplausibleValues();
  // An information box with one of the engine's texts.
  void Inform(const char* caption, disk::TextId id, const std::vector<std::string>& values);
  void ReadLabel();
  void TestForEmptyTable();
  // True when a data cluster's entry in the first table links on or ends a chain.
  [[nodiscard]] bool FirstTableHasChains();
  // Reads a relative sector into a one-sector cache unless it holds it already.
  [[nodiscard]] bool Fill(SectorBuffer& buffer, std::int64_t sector);
  // Reads a table sector for the table reader, telling a sector delivered as zeros after a read
  // error from one read.
  [[nodiscard]] TableSectorRead ReadTableSector(std::int64_t sector, std::span<std::byte> buffer);
  // What a sequential reader takes at a time: records, or whole sectors (PerSector 1). A run of
  // sectors (cluster 0) is bounded by [RegionStart, RegionEnd).
  struct CursorUnit {
    const char* Reader;  // named in the debug text about a cluster out of range
    std::uint32_t PerSector;
    std::int64_t RegionStart;
    std::int64_t RegionEnd;
  };
  // The relative sector holding the cursor's next unit, moving on to the next sector or cluster
  // when the current one is used up; empty at the end of the walk.
  [[nodiscard]] std::optional<std::int64_t> NextUnitSector(DirectoryCursor& cursor,
                                                           const CursorUnit& unit);
  // The cluster after the cursor's in the drive's chain mode; empty at the end of the chain, at a
  // link out of range, at a cluster already visited, or when the table cannot be read. Where the
  // chain is gone (no table in use, or a free entry), the next cluster continues the folder only
  // when its records do (TFATAnalyser::ContinuesFolder); then the cursor's continuations follow.
  [[nodiscard]] std::optional<std::uint32_t> NextClusterOfFolder(DirectoryCursor& cursor);
  [[nodiscard]] std::optional<std::uint32_t> NextConsecutiveFolderCluster(DirectoryCursor& cursor);
  [[nodiscard]] std::optional<std::uint32_t> NextContinuation(DirectoryCursor& cursor);
  // True when the records of cluster could continue a folder read without its chain.
  [[nodiscard]] bool ContinuesFolderAt(std::uint32_t cluster);
  [[nodiscard]] bool ReadSectorsAligned(std::uint64_t deviceSector, std::uint64_t count,
                                        std::span<std::byte> buffer, bool prompt);
  // Copies file data from consecutive sectors of the current cluster run straight into buffer.
  [[nodiscard]] std::uint32_t ReadWholeSectors(TReadPosition& position, std::uint32_t sectorIndex,
                                               std::uint32_t want, const ClusterChain& chain,
                                               std::span<std::byte> buffer, bool& failed);
  [[nodiscard]] const disk::CodePageDecoder& Decoder();

  disk::EngineContext& context_;
  std::array<std::byte, boot::kRecordSize> bootRecord_{};
  FatGeometry geometry_;
  std::uint8_t fatCopy_ = 0;
  bool hasOwnTables_ = true;
  bool skipBadClusters_ = false;
  FatTableReader table_{[this](std::int64_t sector, std::span<std::byte> buffer) {
    return ReadTableSector(sector, buffer);
  }};
  SectorBuffer recordBuffer_;  // folder records and scan sectors
  SectorBuffer dataBuffer_;    // file data
  std::optional<disk::CodePageDecoder> decoder_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> folderPieces_;
  std::unique_ptr<ClusterOwners> owners_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const ClusterExtents>>
      reassemblies_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> continuationsSearched_;
  std::map<ContentCheckKey, formats::CheckResult> contentChecks_;
  std::vector<std::unique_ptr<TFATdrive>> oldLayouts_;  // the drives of items under Lost
  std::uint64_t unreadableDataSectors_ = 0;
};

}  // namespace vestrand::fat
