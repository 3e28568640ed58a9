// Finding lost data on an exFAT volume: folders and files that its directory tree no longer
// reaches.
//
// Everything the volume's own tree still reaches is marked first: the clusters of every folder
// (deleted folders that still read as folders too), of every present file along its recorded
// clusters, the first cluster of every deleted file, and the allocation bitmap and up-case table.
// Then every unmarked cluster of the range is examined in one pass: a cluster that opens with a
// sound entry set, or with the volume entries of a root folder, becomes a lost folder and is
// walked at once, marking what it reaches; a cluster whose first bytes carry a known signature
// becomes a lost file. The read cache is off while walking folders and on while scanning.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "disk/device.h"
#include "exfat/exfat_drive.h"
#include "exfat/exfat_format.h"
#include "exfat/exfat_items.h"
#include "recovery/file_type.h"
#include "recovery/lost_data.h"

namespace vestrand::recovery {

using namespace exfat;

namespace {

// Signatures sit at the start of a file; clusters of up to 32 MiB are looked at this far.
constexpr std::uint64_t kDetectedBytes = 1 << 20;

bool IsVolumeEntry(std::uint8_t type) {
  return type == entry::kAllocationBitmap || type == entry::kUpcaseTable ||
         type == entry::kVolumeLabel;
}

class LostDataScan {
 public:
  LostDataScan(TExFATdrive& drive, std::uint32_t first, std::uint32_t last,
               disk::TStatusDialog& progress)
      : drive_(drive),
        first_(first),
        last_(last),
        progress_(progress),
        lost_(*drive.Lost()->Items),
        visited_(std::uint64_t{last} + 1, false) {}

  ~LostDataScan() { SetCaching(false); }
  LostDataScan(const LostDataScan&) = delete;
  LostDataScan& operator=(const LostDataScan&) = delete;

  void Run() {
    SetCaching(false);
    for (const auto& run : drive_.SystemDataRuns())
      MarkAllocation(run.FirstCluster, run.Length, false);
    Walk({drive_.Layout.RootCluster, std::nullopt, false, FolderExtent::Recorded}, false);
    SetCaching(true);
    if (!progress_.Cancelled) ScanClusters();
  }

 private:
  [[nodiscard]] bool InRange(std::uint64_t cluster) const {
    return cluster >= first_ && cluster <= last_;
  }
  [[nodiscard]] bool Marked(std::uint32_t cluster) const {
    return cluster < visited_.size() && visited_[cluster];
  }
  // Marks a cluster of the range once, stepping the progress for it.
  void Mark(std::uint32_t cluster) {
    if (!InRange(cluster) || visited_[cluster]) return;
    visited_[cluster] = true;
    progress_.StepIt();
  }
  void SetCaching(bool enabled) {
    if (drive_.Device != nullptr) drive_.Device->SetCaching(enabled);
  }

  // Marks every cluster the folder at place reaches, its sub-folders' and its files'.
  void Walk(const FolderPlace& start, bool removeFound) {
    std::vector<FolderPlace> folders{start};
    walked_.insert(start.FirstCluster);
    if (removeFound) RemoveFoundItems(start.FirstCluster);
    while (!folders.empty() && !progress_.Cancelled) {
      const FolderPlace place = folders.back();
      folders.pop_back();
      if (progress_.NeedsUpdate()) {
        progress_.SetTexts(
            Text(disk::TextId::LostDataCaption),
            Text(disk::TextId::ScanningFolderCluster, {std::to_string(place.FirstCluster)}), "", "",
            "");
        progress_.ProcessPendingMessages();
      }
      DirectoryReader reader = FolderReader(drive_, place);
      TExFATDirectory::ForEachSet(drive_, reader, true, [&](const EntrySet& set) {
        RemoveFoundItems(set.FirstCluster);
        if (!set.IsFolder()) {
          MarkAllocation(set.FirstCluster, set.DataLength, set.NoFatChain(), set.Deleted);
        } else if (drive_.IsDataCluster(set.FirstCluster) && !Marked(set.FirstCluster) &&
                   !walked_.contains(set.FirstCluster) &&
                   (!set.Deleted || StillReadsAsFolder(drive_, set))) {
          // Folders outside the range are never marked; the walked set ends loops among them.
          walked_.insert(set.FirstCluster);
          Mark(set.FirstCluster);
          folders.push_back({set.FirstCluster, set.DataLength, set.NoFatChain()});
        }
        return !progress_.Cancelled;
      });
      for (const std::uint32_t cluster : reader.Clusters())
        Mark(cluster);
    }
  }

  // The clusters a file's entry records: its one run, or its FAT chain (as many links as its
  // length needs, so a chain that loops ends too). A deleted file's first cluster only: the rest
  // are free now and may hold anything.
  void MarkAllocation(std::uint32_t cluster, std::uint64_t length, bool noFatChain,
                      bool deleted = false) {
    if (!drive_.IsDataCluster(cluster)) return;
    Mark(cluster);
    if (deleted) return;
    const std::uint64_t clusterBytes = drive_.Layout.BytesPerCluster;
    const std::uint64_t clusters =
        std::min<std::uint64_t>((length + clusterBytes - 1) / clusterBytes, drive_.ClusterCount);
    ClusterWalk walk(drive_, cluster, noFatChain ? ClusterOrder::Consecutive : ClusterOrder::Chain);
    for (std::uint64_t n = 1; n < clusters; ++n) {
      walk.Advance();
      if (walk.Cluster() == 0) return;
      Mark(walk.Cluster());
    }
  }

  // A lost item found earlier goes when a folder found later lists the same cluster.
  void RemoveFoundItems(std::uint32_t cluster) {
    if (cluster == 0) return;
    std::erase_if(lost_, [&](const std::unique_ptr<disk::TCustomItem>& item) {
      return item->FirstClusterNumber() == cluster;
    });
  }

  void ScanClusters() {
    for (std::uint64_t cluster = first_; cluster <= last_; ++cluster) {
      const auto c = static_cast<std::uint32_t>(cluster);
      if (!Marked(c)) {
        visited_[c] = true;
        Examine(c);
        progress_.StepIt();
      }
      if (progress_.NeedsUpdate()) {
        ShowCounts(c);
        progress_.ProcessPendingMessages();
        if (progress_.Cancelled) return;
      }
    }
  }

  void Examine(std::uint32_t cluster) {
    DirectoryReader reader =
        FolderReader(drive_, {cluster, std::nullopt, false, FolderExtent::LostRun});
    const DirectoryEntry* opening = reader.Peek();
    if (opening == nullptr) return;
    const std::uint8_t type = std::to_integer<std::uint8_t>((*opening)[0]);
    if (IsVolumeEntry(type)) return AddFolder(cluster, true);
    if (OpensSet(*opening, true) &&
        ParseEntrySet(reader.PeekRun(std::size_t{1} + file_entry::kMostSecondaries), true,
                      drive_.ClusterCount)) {
      return AddFolder(cluster, false);
    }
    if (drive_.Settings().FindLostFiles) DetectFile(cluster);
  }

  void AddFolder(std::uint32_t cluster, bool root) {
    auto folder = std::make_unique<TExFATDirectory>();
    folder->Name = "cluster " + std::to_string(cluster) + (root ? " (root)" : "");
    folder->FirstCluster = cluster;
    folder->Extent = FolderExtent::LostRun;
    folder->Kind = disk::item_kind::kLost;
    folder->Drive = &drive_;
    folder->Parent = drive_.Lost();
    const FolderPlace place = folder->Place();
    lost_.push_back(std::move(folder));
    SetCaching(false);
    Walk(place, false);
    SetCaching(true);
  }

  void DetectFile(std::uint32_t cluster) {
    const std::uint64_t sectors =
        std::min<std::uint64_t>(drive_.Layout.BytesPerCluster, kDetectedBytes) /
        drive_.Layout.BytesPerSector;
    buffer_.resize(sectors * drive_.Layout.BytesPerSector);
    if (!drive_.ReadClusterSectors(cluster, 0, sectors, buffer_)) return;
    const auto type = DetectFileType(buffer_);
    if (!type) return;
    // A run of adjacent clusters of audio frames is one file, named after its first cluster.
    const bool continues = cluster == lastFileCluster_ + 1 && type->Extension == lastFileType_ &&
                           type->Kind == MatchKind::Content;
    if (!continues) AddFile(cluster, type->Extension);
    lastFileCluster_ = cluster;
    lastFileType_ = type->Extension;
  }

  void AddFile(std::uint32_t cluster, const std::string& extension) {
    auto file = std::make_unique<TExFATFile>();
    file->Name = "cluster " + std::to_string(cluster) + "." + extension;
    file->FirstCluster = cluster;
    file->Size = static_cast<std::uint32_t>(std::max(0, drive_.Settings().LostDefaultSize));
    file->DataLength = file->ValidDataLength = file->Size;
    file->NoFatChain = true;
    file->Kind = disk::item_kind::kLost;
    file->Drive = &drive_;
    file->Parent = drive_.Lost();
    lost_.push_back(std::move(file));
  }

  void ShowCounts(std::uint32_t cluster) {
    const auto folders =
        static_cast<std::size_t>(std::count_if(lost_.begin(), lost_.end(), [](const auto& item) {
          return dynamic_cast<const disk::TCustomDirectory*>(item.get()) != nullptr;
        }));
    progress_.SetTexts(Text(disk::TextId::LostDataCaption),
                       Text(disk::TextId::ScanningCluster, {std::to_string(cluster)}),
                       Text(disk::TextId::LostFoldersFound, {std::to_string(folders)}),
                       Text(disk::TextId::LostFilesFound, {std::to_string(lost_.size() - folders)}),
                       "");
  }

  // One of the engine's texts, in the wording of the program around it.
  [[nodiscard]] std::string Text(disk::TextId id,
                                 const std::vector<std::string>& values = {}) const {
    return drive_.Context().Text(id, values);
  }

  TExFATdrive& drive_;
  std::uint32_t first_;
  std::uint32_t last_;
  disk::TStatusDialog& progress_;
  disk::ItemList& lost_;
  std::vector<bool> visited_;
  std::unordered_set<std::uint32_t> walked_;  // first clusters of the folders walked
  std::vector<std::byte> buffer_;
  std::uint32_t lastFileCluster_ = 0;
  std::string lastFileType_;
};

}  // namespace

void FindLostData(TExFATdrive& drive, std::uint32_t first, std::uint32_t last,
                  disk::TStatusDialog& progress) {
  if (drive.LostDir == nullptr || !drive.LostDir->Items || !drive.IsOpen()) return;
  drive.LostDir->Clear();
  drive.LostDir->Expanded = false;
  // Clusters outside the volume, or past the end of the device, hold nothing of it.
  first = std::max<std::uint32_t>(first, 2);
  last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(last, std::uint64_t{drive.ClusterCount} + 1));
  progress.Max = last >= first ? last - first + 1u : 1u;
  progress.Step = 1;
  progress.Interval = 500;
  progress.Start(drive.Context().Text(disk::TextId::LostDataCaption), "", "", "", "", true, true);
  progress.Show();
  if (last >= first) LostDataScan(drive, first, last, progress).Run();
  progress.Hide();
}

}  // namespace vestrand::recovery
