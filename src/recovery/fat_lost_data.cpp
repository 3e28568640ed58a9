// Finding lost data: folders and files of a volume that its directory tree no longer reaches.
//
// Everything the volume's own tree (deleted folders included) still reaches is marked first, so
// only clusters no folder accounts for are examined. Then, in one pass over the range: on FAT12
// and FAT16 the sectors of the fixed root region, then every unmarked cluster. A cluster that
// starts a folder, looks like a root folder or holds directory entries becomes a lost folder and
// is walked at once, marking what it reaches; a cluster whose first bytes carry a known signature
// becomes a lost file. The clusters are read in long runs into one buffer (ClusterRun) and
// examined there; the other reads are scattered (walks, a folder's first records), so the device's
// read cache stays off throughout. Afterwards Lost is arranged into a named tree (lost_tree.h)
// from what the walks saw.
#include <algorithm>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "disk/device.h"
#include "fat/content_check.h"
#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "recovery/file_type.h"
#include "recovery/lost_analyser.h"
#include "recovery/lost_data.h"
#include "recovery/lost_tree.h"
#include "recovery/old_layout.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

// The clusters of the scan, read many at a time into one buffer that is reused: one device read
// for a run of clusters instead of one per cluster, and the bytes examined where they were read
// to. A cluster is served from a run that also holds the bytes a file type may look at past its
// end, so that look needs no read of its own; the next run starts at the first cluster that is
// not. Runs are read from the cluster asked for on, whether or not the clusters after it still
// need examining: one sequential read is cheaper than skipping about.
class ClusterRun {
 public:
  ClusterRun(TFATdrive& drive, std::uint32_t last)
      : drive_(drive),
        last_(last),
        lookahead_(ClustersPastEnd(drive)),
        capacity_(CapacityOf(drive, lookahead_)) {
    buffer_.resize(std::size_t{capacity_} * drive.Geometry().BytesPerCluster);
  }

  // The cluster's bytes; empty when its run could not be read (or the clusters are too large to
  // be read this way). Then the cluster is read on its own, as every other reader does, with the
  // read-error prompt its sectors may bring up.
  [[nodiscard]] std::span<const std::byte> Cluster(std::uint32_t cluster) {
    if (!Serves(cluster)) Read(cluster);
    if (!read_ || !Holds(cluster)) return {};
    return Bytes(cluster).first(drive_.Geometry().BytesPerCluster);
  }

  // The bytes from the cluster's first one to the end of the run, for a look past its end.
  [[nodiscard]] std::span<const std::byte> From(std::uint32_t cluster) const {
    if (!read_ || !Holds(cluster)) return {};
    return Bytes(cluster);
  }

 private:
  static constexpr std::size_t kRunBytes = 256 * 1024;

  [[nodiscard]] static std::uint32_t ClustersPastEnd(const TFATdrive& drive) {
    if (drive.Geometry().BytesPerCluster == 0) return 0;
    return static_cast<std::uint32_t>(
        drive.Geometry().ClustersFor(TLostAnalyser::kBytesPastCluster));
  }
  [[nodiscard]] static std::uint32_t CapacityOf(const TFATdrive& drive, std::uint32_t lookahead) {
    if (drive.Geometry().BytesPerCluster == 0 || drive.Geometry().SectorsPerCluster == 0 ||
        drive.Geometry().SectorsPerCluster > 0xFFFF) {
      return 0;
    }
    const auto wanted = static_cast<std::uint32_t>(std::max<std::size_t>(
        kRunBytes / drive.Geometry().BytesPerCluster, std::size_t{lookahead} + 1));
    return std::min(wanted, 0xFFFFu / drive.Geometry().SectorsPerCluster);
  }
  [[nodiscard]] bool Holds(std::uint32_t cluster) const {
    return cluster >= first_ && cluster - first_ < count_;
  }
  // Held, with the bytes after it too unless the run ends at the scan's last cluster.
  [[nodiscard]] bool Serves(std::uint32_t cluster) const {
    const std::uint64_t end = std::uint64_t{first_} + count_;  // one past the run
    return Holds(cluster) && (std::uint64_t{cluster} + lookahead_ < end || end > last_);
  }
  [[nodiscard]] std::span<const std::byte> Bytes(std::uint32_t cluster) const {
    const std::size_t from = std::size_t{cluster - first_} * drive_.Geometry().BytesPerCluster;
    return std::span<const std::byte>(buffer_).subspan(
        from, std::size_t{count_} * drive_.Geometry().BytesPerCluster - from);
  }

  void Read(std::uint32_t cluster) {
    first_ = cluster;
    count_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(capacity_, std::uint64_t{last_} - cluster + 1));
    read_ = count_ != 0 && drive_.ReadClusters(cluster, count_, buffer_, false);
  }

  TFATdrive& drive_;
  std::uint32_t last_;
  std::uint32_t lookahead_;  // clusters that hold the bytes looked at past a cluster's end
  std::uint32_t capacity_;
  std::vector<std::byte> buffer_;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  bool read_ = false;
};

// What one scan examines. The whole range, looking for files by their signatures as the settings
// say and telling look what every sector read holds; or, on a view of an earlier layout, only the
// clusters listed (ascending), after that layout's root folder when it is known.
struct ScanScope {
  std::optional<std::vector<std::uint32_t>> OnlyClusters;
  std::optional<std::pair<std::uint32_t, std::int64_t>> Root;  // cluster, or 0 and a sector
  OldLayoutLook* Look = nullptr;
};

class LostDataScan {
 public:
  LostDataScan(TFATdrive& drive, ClusterRange range, disk::TStatusDialog& progress, ScanScope scope)
      : drive_(drive),
        range_(range),
        progress_(progress),
        lost_(*drive.Lost()->Items),
        visited_(std::uint64_t{range.Last} + 1, false),
        scope_(std::move(scope)),
        findFiles_(!scope_.OnlyClusters && drive.Settings().FindLostFiles) {
    findings_.ListedClusters.assign(visited_.size(), false);
  }

  void Run() {
    SetCaching(false);
    if (scope_.OnlyClusters) {
      if (scope_.Root) {
        const auto [cluster, sector] = *scope_.Root;
        AddFolder(
            (cluster != 0 ? ClusterName(cluster) : "sector " + std::to_string(sector)) + " (root)",
            cluster, sector);
      }
      ScanListedClusters();
    } else {
      Walk(drive_.Geometry().RootCluster, drive_.Geometry().RootSector);
      // What the volume's own tree reaches is its data; what lost folders reach may be read
      // with the wrong geometry, so the sectors there are looked at all the same.
      if (scope_.Look != nullptr) ownTree_ = visited_;
      if (!progress_.Cancelled && drive_.Geometry().FATType != FatType::Fat32) ScanRootRegion();
      if (!progress_.Cancelled) ScanClusters();
    }
    ArrangeLostTree(drive_, findings_);
  }

  [[nodiscard]] const LostScanFindings& Findings() const { return findings_; }

  ~LostDataScan() { SetCaching(false); }
  LostDataScan(const LostDataScan&) = delete;
  LostDataScan& operator=(const LostDataScan&) = delete;

 private:
  // A folder being walked, and whether finishing it steps the progress (a sub-folder does).
  struct Frame {
    DirectoryCursor Cursor;
    std::uint32_t Cluster;
    bool StepWhenDone;
    std::uint32_t First;            // the folder's first cluster
    std::uint32_t HighestData = 0;  // the highest first cluster its records name
    std::uint32_t AfterHighestData = 0;
  };

  [[nodiscard]] bool InRange(std::uint32_t cluster) const {
    return cluster >= range_.First && cluster <= range_.Last;
  }
  [[nodiscard]] bool Marked(std::uint32_t cluster) const {
    return cluster < visited_.size() && visited_[cluster];
  }
  void Mark(std::uint32_t cluster) {
    if (cluster < visited_.size()) visited_[cluster] = true;
  }
  void SetCaching(bool enabled) { drive_.Device->SetCaching(enabled); }
  [[nodiscard]] std::string Text(disk::TextId id,
                                 const std::vector<std::string>& values = {}) const {
    return drive_.Context().Text(id, values);
  }

  // MarkDirectoryTree: marks every cluster the folder reaches, its sub-folders' and its files',
  // and notes which folders it lists (for placing the lost ones under their parents afterwards).
  void Walk(std::uint32_t cluster, std::int64_t sector) {
    std::vector<Frame> folders;
    Enter(folders, cluster, sector, false);
    while (!folders.empty() && !progress_.Cancelled) {
      EntryName name;
      DirectoryRecord record;
      Frame& folder = folders.back();
      const bool read = drive_.GetNextEntry(folder.Cursor, true, name, record);
      const std::uint32_t at = folder.Cursor.Cluster;
      if (!read || (at != 0 && !InRange(at))) {
        Leave(folders, !folder.Cursor.EndMarkRead);
        continue;
      }
      if (at == 0) walkedRootSectors_.insert(folder.Cursor.Sector);
      if (at != folder.Cluster) {
        folder.Cluster = at;
        Mark(at);
        progress_.StepIt();
      }
      const std::uint32_t first = record.FirstCluster();
      const bool dot =
          record.IsFolder() && !name.DeletionMark && (name.Text == "." || name.Text == "..");
      if (dot || record.IsLongName() ||
          !TFATAnalyser::IsPlausibleItemRecord(record, drive_.Geometry().ClusterCount,
                                               drive_.DataBytes())) {
        continue;
      }
      if (first > folder.HighestData) {
        folder.HighestData = first;
        folder.AfterHighestData = first + ClustersOf(record);
      }
      if (record.IsFolder()) {
        if (walkedTop_ != 0) findings_.FolderReferences.emplace_back(walkedTop_, first);
        if (InRange(first) && !Marked(first) && TFATAnalyser::IsDirectoryStart(drive_, first, 0)) {
          Enter(folders, first, 0, true);
        }
      } else if (record.IsFile()) {
        MarkFileChain(first, record.FileSize());
      }
    }
  }

  // Done with the folder on top of the stack: its run of clusters is noted for matching pieces
  // of folders to it; full tells that no free record ended it.
  void Leave(std::vector<Frame>& folders, bool full) {
    const Frame& folder = folders.back();
    if (walkedTop_ != 0 && folder.First != 0) {
      findings_.FolderRuns.push_back(
          {folder.First, folder.Cluster, folder.HighestData, folder.AfterHighestData, full});
    }
    const bool step = folder.StepWhenDone;
    folders.pop_back();
    if (step) progress_.StepIt();
  }

  void Enter(std::vector<Frame>& folders, std::uint32_t cluster, std::int64_t sector,
             bool stepWhenDone) {
    if (progress_.Cancelled) return;
    if (progress_.NeedsUpdate()) {
      progress_.SetTexts(Text(disk::TextId::LostDataCaption),
                         cluster != 0
                             ? Text(disk::TextId::ScanningFolderCluster, {std::to_string(cluster)})
                             : Text(disk::TextId::ScanningFolderSector, {std::to_string(sector)}),
                         "", "", "");
      progress_.ProcessPendingMessages();
    }
    Mark(cluster);
    DirectoryCursor cursor;
    cursor.Cluster = cluster;
    cursor.Sector = sector;
    folders.push_back({std::move(cursor), cluster, stepWhenDone, cluster});
  }

  // The clusters an item's data fills (one for a folder or an empty file).
  [[nodiscard]] std::uint32_t ClustersOf(const DirectoryRecord& record) const {
    const std::uint64_t clusters = drive_.Geometry().ClustersFor(record.FileSize());
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(clusters, 1, drive_.Geometry().ClusterCount));
  }

  // Marks a file's clusters: along its chain in the FAT copy in use, or, when clusters are taken
  // as consecutive, as many consecutive clusters as its size fills (they are where its data is
  // read from, so their bytes are no lost files of their own). A chain that comes back to itself
  // ends there (cycle detection that needs no memory per cluster).
  void MarkFileChain(std::uint32_t cluster, std::uint32_t size) {
    const auto markOne = [this](std::uint32_t c) {
      if (c < findings_.ListedClusters.size()) findings_.ListedClusters[c] = true;
      if (InRange(c) && !Marked(c)) {
        Mark(c);
        progress_.StepIt();
      }
    };
    markOne(cluster);
    if (!drive_.IsDataCluster(cluster)) return;
    if (drive_.ChainMode() == kConsecutiveClusters) {
      const std::uint64_t clusters = drive_.Geometry().ClustersFor(size);
      const std::uint64_t last = std::min<std::uint64_t>(cluster + clusters - 1, range_.Last);
      for (std::uint64_t c = std::uint64_t{cluster} + 1; c <= last; ++c) {
        markOne(static_cast<std::uint32_t>(c));
      }
      return;
    }
    std::uint32_t checkpoint = cluster;
    std::uint64_t power = 1;
    std::uint64_t length = 1;
    for (;;) {
      const auto next = drive_.ReadFatEntry(cluster, drive_.ChainMode() - 1u);
      if (!next) return;  // an entry that cannot be read tells nothing of where it goes
      const FatEntryClass kind = drive_.Classify(*next);
      if (kind == FatEntryClass::Free || kind == FatEntryClass::End || *next == checkpoint) return;
      cluster = *next;
      markOne(cluster);
      if (power == length) {
        checkpoint = cluster;
        power *= 2;
        length = 0;
      }
      ++length;
    }
  }

  void AddFolder(std::string name, std::uint32_t cluster, std::int64_t sector) {
    auto folder = std::make_unique<TFATDirectory>();
    folder->Name = std::move(name);
    folder->FirstCluster = cluster;
    folder->FirstSector = sector;
    folder->Kind = disk::item_kind::kLost;
    folder->Drive = &drive_;
    folder->Parent = drive_.Lost();
    walkedTop_ = cluster;
    lost_.push_back(std::move(folder));
    Walk(cluster, sector);
  }

  // A file found by its signature gets the length its format gives, read around the clusters
  // others own as it will be read; the default size where the format cannot tell. The clusters
  // of a carved file are its own: they are not examined for files of their own. A signature in
  // the clusters a deleted file claims is part of that file.
  void AddFile(std::uint32_t cluster, const std::string& extension) {
    ClusterOwners& owners = drive_.Owners();
    if (owners.ClaimAt(cluster) != nullptr) return;
    auto file = std::make_unique<TFATFile>();
    file->Name = ClusterName(cluster) + "." + extension;
    file->FirstCluster = cluster;
    const auto carved = CarvedFileLength(drive_, cluster, extension);
    file->Size = carved
                     ? *carved
                     : static_cast<std::uint32_t>(std::max(0, drive_.Settings().LostDefaultSize));
    if (carved) {
      for (const ClusterExtent& run : owners.RunsFor(cluster, *carved)) {
        for (std::uint64_t c = run.First; c <= run.Last(); ++c) {
          const auto at = static_cast<std::uint32_t>(c);
          if (InRange(at) && !Marked(at)) {
            Mark(at);
            progress_.StepIt();
          }
        }
      }
    }
    file->Attributes = record::kArchive;
    file->Kind = disk::item_kind::kLost;
    file->Drive = &drive_;
    file->Parent = drive_.Lost();
    lost_.push_back(std::move(file));
  }

  void ScanRootRegion() {
    // The fixed root region ends where the data region (cluster 2) begins.
    const auto end = static_cast<std::int64_t>(drive_.Geometry().FirstDataSector);
    for (std::int64_t sector = drive_.Geometry().RootSector; sector < end; ++sector) {
      if (!walkedRootSectors_.contains(sector) &&
          !TFATAnalyser::IsDirectoryStart(drive_, 0, sector) &&
          TLostAnalyser::IsDirectorySector(drive_, 0, sector)) {
        AddFolder("sector " + std::to_string(sector) + " (root)", 0, sector);
      }
      if (progress_.NeedsUpdate()) {
        progress_.SetTexts(Text(disk::TextId::LostDataCaption),
                           Text(disk::TextId::ScanningSector, {std::to_string(sector)}),
                           Text(disk::TextId::LostFoldersFound, {std::to_string(lost_.size())}), "",
                           "");
        progress_.ProcessPendingMessages();
        if (progress_.Cancelled) return;
      }
    }
  }

  // Whether the texts need rewriting is asked once per group of clusters: asking the clock twice
  // for every cluster of a small-cluster volume would cost more than examining most of them. A
  // step that finds a refresh due makes the next question answer yes.
  void ScanClusters() {
    constexpr std::uint32_t kClustersPerProgressCheck = 64;
    ClusterRun run(drive_, range_.Last);
    for (std::uint64_t cluster = range_.First; cluster <= range_.Last; ++cluster) {
      const auto i = static_cast<std::uint32_t>(cluster);
      if (!Marked(i)) {
        Mark(i);
        if (!IsSkippedBadCluster(i)) Examine(i, run);
        progress_.StepIt();
      } else if (scope_.Look != nullptr && !ownTree_[i]) {
        if (const auto bytes = run.Cluster(i); !bytes.empty()) scope_.Look->Look(i, bytes);
      }
      if (i % kClustersPerProgressCheck != 0 && cluster != range_.Last) continue;
      if (progress_.NeedsUpdate()) {
        ShowCounts(i);
        progress_.ProcessPendingMessages();
        if (progress_.Cancelled) return;
      }
    }
  }

  // Each listed cluster is read on its own: they lie far apart.
  void ScanListedClusters() {
    for (const std::uint32_t cluster : *scope_.OnlyClusters) {
      if (progress_.Cancelled) return;
      if (!InRange(cluster) || Marked(cluster)) continue;
      Mark(cluster);
      ClusterRun run(drive_, cluster);
      Examine(cluster, run);
    }
  }

  // Bad-cluster marks are taken from the FAT copy in use, or from the first when none is.
  [[nodiscard]] bool IsSkippedBadCluster(std::uint32_t cluster) {
    const std::uint8_t mode = drive_.ChainMode();
    const std::uint32_t copy = mode == kConsecutiveClusters ? 0u : mode - 1u;
    if (!drive_.SkipBadClusters()) return false;
    const auto entry = drive_.ReadFatEntry(cluster, copy);
    return entry && drive_.Classify(*entry) == FatEntryClass::Bad;
  }

  // The cluster's bytes come from the run read around it; where that read failed, each test
  // reads the cluster for itself.
  void Examine(std::uint32_t cluster, ClusterRun& run) {
    const std::span<const std::byte> bytes = run.Cluster(cluster);
    const bool inHand = !bytes.empty();
    if (inHand && scope_.Look != nullptr) scope_.Look->Look(cluster, bytes);
    // A folder's "." entry names its own cluster: one that names another is a folder of an
    // earlier layout that happens to start here, whose entries mean nothing in this one.
    if (inHand
            ? TFATAnalyser::StartsWithDotFolders(bytes.first(drive_.Geometry().BytesPerSector)) &&
                  TLostAnalyser::FindDotEntries(bytes) == cluster
            : TFATAnalyser::IsDirectoryStart(drive_, cluster, 0)) {
      if (!TLostAnalyser::IsEmptyDirectory(drive_, cluster, 0)) {
        AddFolder(ClusterName(cluster), cluster, 0);
        return;
      }
    }
    if (inHand ? TLostAnalyser::CheckDirectoryEntries(bytes.first(drive_.Geometry().BytesPerSector),
                                                      drive_.Geometry().DataSectors,
                                                      drive_.Geometry().ClusterCount)
               : TLostAnalyser::IsDirectorySector(drive_, cluster, 0)) {
      // A root folder (its one volume label shows it), or a later cluster of a folder whose first
      // cluster is gone, such as the rest of a FAT32 root after a quick format.
      const bool root = inHand ? TLostAnalyser::BufferHasSingleVolumeLabel(bytes)
                               : TLostAnalyser::HasSingleVolumeLabel(drive_, cluster, 0);
      AddFolder(ClusterName(cluster) + (root ? " (root)" : " (fragment)"), cluster, 0);
    } else if (findFiles_) {
      const auto type =
          inHand ? TLostAnalyser::DetectClusterType(drive_, cluster, bytes, run.From(cluster))
                 : TLostAnalyser::DetectClusterType(drive_, cluster);
      if (!type) return;
      const bool continues = cluster == lastFileCluster_ + 1 && type->Extension == lastFileType_ &&
                             type->Kind == MatchKind::Content;
      if (!continues) AddFile(cluster, type->Extension);
      lastFileCluster_ = cluster;
      lastFileType_ = type->Extension;
    }
  }

  [[nodiscard]] static std::string ClusterName(std::uint32_t cluster) {
    return "cluster " + std::to_string(cluster);
  }

  void ShowCounts(std::uint32_t cluster) {
    const auto folders =
        static_cast<std::size_t>(std::count_if(lost_.begin(), lost_.end(), [](const auto& item) {
          return dynamic_cast<const TFATDirectory*>(item.get()) != nullptr;
        }));
    progress_.SetTexts(Text(disk::TextId::LostDataCaption),
                       Text(disk::TextId::ScanningCluster, {std::to_string(cluster)}),
                       Text(disk::TextId::LostFoldersFound, {std::to_string(folders)}),
                       Text(disk::TextId::LostFilesFound, {std::to_string(lost_.size() - folders)}),
                       "");
  }

  TFATdrive& drive_;
  ClusterRange range_;
  disk::TStatusDialog& progress_;
  disk::ItemList& lost_;
  std::vector<bool> visited_;
  std::set<std::int64_t> walkedRootSectors_;
  LostScanFindings findings_;
  std::uint32_t walkedTop_ = 0;  // the first cluster of the lost folder whose tree is walked
  std::uint32_t lastFileCluster_ = 0;
  std::string lastFileType_;
  ScanScope scope_;
  bool findFiles_;
  std::vector<bool> ownTree_;  // the clusters the volume's own tree reaches
};

}  // namespace

void FindLostData(TFATdrive& drive, ClusterRange range, disk::TStatusDialog& progress) {
  if (drive.LostDir == nullptr || drive.Geometry().FATType == FatType::Unknown) return;
  drive.ClearLostData();
  // Clusters outside the volume hold nothing of it, and those past the end of the device cannot
  // be read; the scan's memory and time follow the clusters that are really there.
  range.First = std::max<std::uint32_t>(range.First, 2);
  range.Last = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      {range.Last, std::uint64_t{drive.Geometry().ClusterCount} + 1, drive.LastClusterOnDevice()}));

  progress.Max = range.Last >= range.First ? range.Last - range.First + 1u : 1u;
  progress.Step = 1;
  progress.Interval = 500;
  progress.Start(drive.Context().Text(disk::TextId::LostDataCaption), "", "", "", "", true, true);
  progress.Show();
  OldLayoutLook look(drive);
  LostDataScan(drive, range, progress, {.OnlyClusters = {}, .Root = {}, .Look = &look}).Run();
  if (!progress.Cancelled) AddOldLayouts(drive, look, progress);
  // Pieces of folders were found: the walk of the owners reaches further now.
  drive.ForgetOwners();
  progress.Hide();
}

LostScanFindings FindLostFoldersAt(TFATdrive& view, std::vector<std::uint32_t> clusters,
                                   std::optional<std::pair<std::uint32_t, std::int64_t>> root,
                                   disk::TStatusDialog& progress) {
  if (view.Lost() == nullptr || view.Geometry().FATType == FatType::Unknown) return {};
  view.Lost()->Clear();
  std::sort(clusters.begin(), clusters.end());
  ClusterRange range{
      2, static_cast<std::uint32_t>(std::min<std::uint64_t>(
             std::uint64_t{view.Geometry().ClusterCount} + 1, view.LastClusterOnDevice()))};
  std::erase_if(clusters, [&range](std::uint32_t c) { return c < range.First || c > range.Last; });
  LostDataScan scan(view, range, progress,
                    {.OnlyClusters = std::move(clusters), .Root = root, .Look = nullptr});
  scan.Run();
  return scan.Findings();
}

}  // namespace vestrand::recovery
