#include "recovery/old_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "disk/little_endian.h"
#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "recovery/file_type.h"
#include "recovery/lost_analyser.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

constexpr std::uint32_t kLargestClusterBytes = 65536;
// Fixed root regions as formatters make them: 512 entries (disks and cards), 224, 240 and 112
// (floppies).
constexpr std::array<std::uint32_t, 4> kRootEntryCounts{512, 224, 240, 112};
// Files whose first cluster is compared with their extension: enough to tell a true layout from
// a chance one, few enough to cost no time.
constexpr std::size_t kMostFilesChecked = 64;

// The extensions that name the types file type detection knows, as it names them.
std::optional<std::string> DetectableType(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::string> kAliases{
      {"JPEG", "JPG"}, {"JPE", "JPG"}, {"TIFF", "TIF"}, {"HTM", "HTML"}};
  if (const auto alias = kAliases.find(extension); alias != kAliases.end()) return alias->second;
  static const std::set<std::string> kKnown{"JPG", "BMP", "TIF", "PNG", "PDF", "ZIP",
                                            "RAR", "WAV", "AVI", "MID", "DOC"};
  if (kKnown.contains(extension)) return extension;
  return std::nullopt;
}

// True when the records of a root folder list a folder that starts at one of the clusters.
bool ListsAnyOf(std::span<const std::byte> records, const std::set<std::uint32_t>& folders) {
  for (std::size_t at = 0; at + record::kSize <= records.size(); at += record::kSize) {
    DirectoryRecord entry;
    std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                entry.Bytes.begin());
    if (entry.IsEndOfFolder()) return false;
    if (!entry.IsLongName() && entry.IsFolder() && !entry.IsDeleted() &&
        folders.contains(entry.FirstCluster())) {
      return true;
    }
  }
  return false;
}

// A boot record (in memory only) whose geometry puts cluster 2 at the layout's data start, with
// a fixed root region of rootSectors right before it: one reserved sector and one table copy
// fill the rest. FAT32 views take their root folder from cluster 2.
std::array<std::byte, boot::kRecordSize> OldBootRecord(const TFATdrive& drive,
                                                       const DataLayout& layout,
                                                       std::uint32_t rootSectors) {
  std::array<std::byte, boot::kRecordSize> record{};
  const auto tableSectors = static_cast<std::uint64_t>(layout.DataStart) - rootSectors - 1;
  disk::Store16(record, boot::kBytesPerSector, drive.Geometry().BytesPerSector);
  record[boot::kSectorsPerCluster] = static_cast<std::byte>(layout.SectorsPerCluster);
  disk::Store16(record, boot::kReservedSectors, 1);
  record[boot::kFatCopies] = std::byte{1};
  disk::Store16(record, boot::kRootEntries,
                std::uint64_t{rootSectors} * drive.Geometry().BytesPerSector / 32);
  disk::Store32(record, boot::kTotalSectors32,
                std::min<std::uint64_t>(drive.Geometry().TotalSectors, 0xFFFFFFFF));
  disk::Store32(record, boot::kSectorsPerFat32, tableSectors);
  disk::Store32(record, boot::kRootCluster, 2);
  return record;
}

std::string SizeText(std::uint32_t bytes) {
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024);
  return std::to_string(bytes / 1024) + "." + std::to_string(bytes % 1024 * 10 / 1024);
}

// One old layout being examined: its view of the volume and what its folder starts tell.
class OldLayoutView {
 public:
  OldLayoutView(TFATdrive& drive, const DataLayout& layout, std::span<const OldFolderStart> starts)
      : drive_(drive), layout_(layout) {
    for (const OldFolderStart& start : starts) {
      if (layout.ClusterAt(start.Sector) != start.Cluster) continue;
      clusters_.push_back(start.Cluster);
      if (start.Parent == 0) topFolders_.insert(start.Cluster);
    }
  }

  // Builds the view and looks for its root folder; false when the layout fits no volume.
  bool Prepare() {
    if (layout_.DataStart <= 1 ||
        static_cast<std::uint64_t>(layout_.DataStart) >= drive_.Geometry().TotalSectors) {
      return false;
    }
    view_ = Build(0);
    if (view_->Geometry().FATType == FatType::Unknown) return false;
    root_ = FindRoot();
    return true;
  }

  [[nodiscard]] const DataLayout& Layout() const { return layout_; }

  // How well a sector full of directory entries fits this layout: each sub-folder entry that
  // names a folder start of the layout counts for it, each file whose extension names a type
  // counts for it when its first cluster starts so and against it when not.
  [[nodiscard]] int Evidence(std::span<const std::byte> records,
                             const std::set<std::pair<std::int64_t, std::uint32_t>>& starts) {
    int evidence = 0;
    for (std::size_t at = 0; at + record::kSize <= records.size(); at += record::kSize) {
      DirectoryRecord entry;
      std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                  entry.Bytes.begin());
      if (entry.IsEndOfFolder()) break;
      if (entry.IsLongName() || entry.IsDeleted()) continue;
      const std::uint32_t cluster = entry.FirstCluster();
      if (entry.IsFolder()) {
        if (starts.contains({layout_.SectorOf(cluster), cluster})) evidence += 2;
      } else if (entry.IsFile() && entry.FileSize() != 0) {
        const auto type = DetectableType(TFATAnalyser::FormatShortName(entry));
        if (!type || !view_->IsDataCluster(cluster)) continue;
        evidence += StartsAs(cluster, *type) ? 1 : -1;
      }
    }
    return evidence;
  }

  // The middle distance in sectors from the sector to the data of the items its records list, in
  // this layout; empty when they list none.
  [[nodiscard]] std::optional<std::uint64_t> DataDistance(std::span<const std::byte> records,
                                                          std::int64_t sector) const {
    std::vector<std::uint64_t> distances;
    for (std::size_t at = 0; at + record::kSize <= records.size(); at += record::kSize) {
      DirectoryRecord entry;
      std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
                  entry.Bytes.begin());
      if (entry.IsEndOfFolder()) break;
      if (entry.IsLongName() || entry.IsDeleted() || entry.FirstCluster() < 2) continue;
      const std::int64_t data = layout_.SectorOf(entry.FirstCluster());
      distances.push_back(
          static_cast<std::uint64_t>(data > sector ? data - sector : sector - data));
    }
    if (distances.empty()) return std::nullopt;
    std::nth_element(distances.begin(),
                     distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2),
                     distances.end());
    return distances[distances.size() / 2];
  }

  // The folder starts and the directory sectors given become the view's folders; false when
  // none comes back or the files do not start where their types say.
  bool Examine(std::span<const std::int64_t> directorySectors, disk::TStatusDialog& progress) {
    for (const std::int64_t sector : directorySectors) {
      if (const auto cluster = layout_.ClusterAt(sector)) clusters_.push_back(*cluster);
    }
    findings_ = FindLostFoldersAt(*view_, clusters_, root_, progress);
    return !view_->Lost()->Items->empty() && FilesStartWhereTheirTypeSays();
  }

  [[nodiscard]] const LostScanFindings& Findings() const { return findings_; }
  [[nodiscard]] bool HasFolders() const { return !view_->Lost()->Items->empty(); }

  // True when the sector lies in one of the clusters this layout's folders were read from.
  [[nodiscard]] bool InFolders(std::int64_t sector) const {
    const auto cluster = layout_.ClusterHolding(sector);
    return cluster && std::any_of(findings_.FolderRuns.begin(), findings_.FolderRuns.end(),
                                  [&](const auto& run) {
                                    return *cluster >= run.Folder && *cluster <= run.Last;
                                  });
  }

  // Drops the top folders of the view that lie in another layout's folders: directory sectors of
  // that layout which happen to line up with this one's clusters.
  void DropFoldersOf(const OldLayoutView& other) {
    std::erase_if(*view_->Lost()->Items, [&](const auto& item) {
      const auto* folder = dynamic_cast<const TFATDirectory*>(item.get());
      return folder != nullptr && folder->FirstCluster != 0 &&
             other.InFolders(layout_.SectorOf(folder->FirstCluster));
    });
  }

  // Hands the view's folders to the drive's Lost, in one folder named after the cluster size.
  void MoveIntoLost() {
    auto folder = std::make_unique<TFATDirectory>();
    folder->Name = "old layout (" + SizeText(view_->Geometry().BytesPerCluster) + " KiB clusters)";
    folder->Kind = disk::item_kind::kLost;
    folder->Drive = view_.get();
    folder->Parent = drive_.Lost();
    folder->Items.emplace();
    for (auto& item : *view_->Lost()->Items) {
      item->Parent = folder.get();
      folder->Items->push_back(std::move(item));
    }
    view_->Lost()->Items->clear();
    drive_.Lost()->Items->push_back(std::move(folder));
    drive_.AdoptOldLayout(std::move(view_));
  }

 private:
  std::unique_ptr<TFATdrive> Build(std::uint32_t rootSectors) const {
    auto view = std::make_unique<TFATdrive>(drive_.Context());
    view->Device = drive_.Device;
    view->Flags = drive_.Flags;
    view->BootSector = drive_.BootSector;
    view->BaseSector = drive_.BaseSector;
    view->SectorCount = drive_.SectorCount;
    (void)view->OpenWithBootRecord(OldBootRecord(drive_, layout_, rootSectors), true);
    view->MarkTablesWrittenOver();
    view->Name = "old layout";
    return view;
  }

  // The old root folder: in cluster 2 (FAT32), or in a fixed region right before cluster 2
  // (FAT12 and FAT16); it must list one of the folders whose ".." names the root. The view is
  // built again with the fixed region where one is found.
  std::optional<std::pair<std::uint32_t, std::int64_t>> FindRoot() {
    if (topFolders_.empty()) return std::nullopt;
    std::vector<std::byte> bytes(view_->Geometry().BytesPerCluster);
    if (view_->ReadVolumeSectors(layout_.DataStart,
                                 static_cast<std::uint16_t>(layout_.SectorsPerCluster), bytes,
                                 false) &&
        ListsAnyOf(bytes, topFolders_)) {
      return std::pair<std::uint32_t, std::int64_t>{2, 0};
    }
    for (const std::uint32_t entries : kRootEntryCounts) {
      const auto sectors =
          static_cast<std::uint32_t>(entries * record::kSize / drive_.Geometry().BytesPerSector);
      if (sectors == 0 || layout_.DataStart <= std::int64_t{sectors} + 1) continue;
      bytes.resize(std::size_t{sectors} * drive_.Geometry().BytesPerSector);
      const std::int64_t first = layout_.DataStart - sectors;
      if (!view_->ReadVolumeSectors(first, static_cast<std::uint16_t>(sectors), bytes, false) ||
          !ListsAnyOf(bytes, topFolders_)) {
        continue;
      }
      view_ = Build(sectors);
      return std::pair<std::uint32_t, std::int64_t>{0, first};
    }
    return std::nullopt;
  }

  // The files of the old folders whose extension names a type file type detection knows must
  // mostly start with that type's signature in the old layout: a layout made up of two folder
  // starts that only chance lines up lands its files on other data.
  bool FilesStartWhereTheirTypeSays() {
    std::size_t checked = 0;
    std::size_t matched = 0;
    view_->Lost()->ForEachItem(
        [&](disk::TCustomItem& item) {
          const auto* file = dynamic_cast<const TFATFile*>(&item);
          if (file == nullptr || file->Size == 0) return true;
          const auto type = DetectableType(file->Name);
          if (!type) return true;
          ++checked;
          if (StartsAs(file->FirstCluster, *type)) ++matched;
          return checked < kMostFilesChecked;
        },
        false, true, false);
    return checked == 0 || matched * 2 > checked;
  }

  // True when the cluster of the layout starts with the signature of the type.
  bool StartsAs(std::uint32_t cluster, const std::string& type) {
    bytes_.resize(view_->Geometry().BytesPerCluster);
    if (!view_->ReadClusters(cluster, 1, bytes_, false)) return false;
    const auto found = DetectFileType(bytes_);
    return found && found->Extension == type;
  }

  TFATdrive& drive_;
  DataLayout layout_;
  std::vector<std::uint32_t> clusters_;  // of the folder starts that fit, then of directory sectors
  std::set<std::uint32_t> topFolders_;   // folder starts whose ".." names the root
  std::unique_ptr<TFATdrive> view_;
  std::optional<std::pair<std::uint32_t, std::int64_t>> root_;
  LostScanFindings findings_;
  std::vector<std::byte> bytes_;
};

// Of the layouts whose cluster a directory sector starts, the one its entries fit: by their
// evidence, and where that does not decide, the one that puts the items' data nearest the
// sector (a folder takes a new cluster when it is full and the next file is written, so the data
// listed in a later piece of a folder follows that piece closely). Empty when nothing decides.
std::optional<std::size_t> BestFit(std::vector<OldLayoutView>& views,
                                   const std::vector<std::size_t>& fitting,
                                   std::span<const std::byte> records, std::int64_t sector,
                                   const std::set<std::pair<std::int64_t, std::uint32_t>>& starts) {
  std::vector<std::pair<int, std::size_t>> evidence;
  for (const std::size_t i : fitting)
    evidence.emplace_back(views[i].Evidence(records, starts), i);
  std::sort(evidence.begin(), evidence.end(), std::greater<>());
  if (evidence.front().first < 0) return std::nullopt;
  if (evidence.size() == 1 ||
      (evidence.front().first > 0 && evidence[0].first > evidence[1].first)) {
    return evidence.front().second;
  }
  std::optional<std::size_t> nearest;
  std::uint64_t nearestDistance = 0;
  bool tie = false;
  for (const auto& [points, i] : evidence) {
    if (points != evidence.front().first) break;
    const auto distance = views[i].DataDistance(records, sector);
    if (!distance) continue;
    if (!nearest || *distance < nearestDistance) {
      nearest = i;
      nearestDistance = *distance;
      tie = false;
    } else if (*distance == nearestDistance) {
      tie = true;
    }
  }
  return tie ? std::nullopt : nearest;
}

// Each directory sector goes to the layout whose cluster it starts; where it starts a cluster of
// several, to the one its entries fit best, and to none when they fit none better.
std::vector<std::vector<std::int64_t>> AssignDirectorySectors(TFATdrive& drive,
                                                              std::vector<OldLayoutView>& views,
                                                              const OldLayoutLook& look) {
  std::vector<std::vector<std::int64_t>> assigned(views.size());
  std::set<std::pair<std::int64_t, std::uint32_t>> starts;
  for (const OldFolderStart& start : look.FolderStarts())
    starts.insert({start.Sector, start.Cluster});
  std::vector<std::byte> sector(drive.Geometry().BytesPerSector);
  for (const std::int64_t number : look.DirectorySectors()) {
    std::vector<std::size_t> fitting;
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (views[i].Layout().ClusterAt(number)) fitting.push_back(i);
    }
    if (fitting.size() == 1) {
      assigned[fitting.front()].push_back(number);
      continue;
    }
    if (fitting.empty() || !drive.ReadVolumeSectors(number, 1, sector, false)) continue;
    if (const auto best = BestFit(views, fitting, sector, number, starts)) {
      assigned[*best].push_back(number);
    }
  }
  return assigned;
}

// Folders and files of the current layout's Lost that lie in the old layout's folders or named
// files: read with the wrong geometry, they are not lost data of the current one.
void DropWhatTheOldLayoutHolds(TFATdrive& drive, const DataLayout& layout,
                               const LostScanFindings& findings) {
  const auto oldCluster = [&](std::uint32_t cluster) {
    return layout.ClusterHolding(drive.ClusterToSector(cluster));
  };
  const auto inOldFolder = [&](std::uint32_t cluster) {
    const auto old = oldCluster(cluster);
    return old &&
           std::any_of(findings.FolderRuns.begin(), findings.FolderRuns.end(),
                       [&](const auto& run) { return *old >= run.Folder && *old <= run.Last; });
  };
  const auto inOldFile = [&](std::uint32_t cluster) {
    const auto old = oldCluster(cluster);
    return old && *old < findings.ListedClusters.size() && findings.ListedClusters[*old];
  };
  std::erase_if(*drive.Lost()->Items, [&](const auto& item) {
    if (item->Kind != disk::item_kind::kLost || item->Drive != &drive) return false;
    if (const auto* folder = dynamic_cast<const TFATDirectory*>(item.get())) {
      return folder->FirstCluster != 0 && inOldFolder(folder->FirstCluster);
    }
    const auto* file = dynamic_cast<const TFATFile*>(item.get());
    return file != nullptr && inOldFile(file->FirstCluster);
  });
}

}  // namespace

std::optional<std::uint32_t> DataLayout::ClusterAt(std::int64_t sector) const {
  if (SectorsPerCluster == 0 || sector < DataStart ||
      (sector - DataStart) % SectorsPerCluster != 0) {
    return std::nullopt;
  }
  const std::int64_t cluster = (sector - DataStart) / SectorsPerCluster + 2;
  if (cluster > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(cluster);
}

std::optional<std::uint32_t> DataLayout::ClusterHolding(std::int64_t sector) const {
  if (SectorsPerCluster == 0 || sector < DataStart) return std::nullopt;
  const std::int64_t cluster = (sector - DataStart) / SectorsPerCluster + 2;
  if (cluster > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(cluster);
}

OldLayoutLook::OldLayoutLook(const TFATdrive& drive)
    : drive_(drive),
      current_{static_cast<std::int64_t>(drive.Geometry().FirstDataSector),
               drive.Geometry().SectorsPerCluster},
      sectorBound_(drive.Geometry().TotalSectors) {}

void OldLayoutLook::Look(std::uint32_t cluster, std::span<const std::byte> bytes) {
  const std::size_t size = drive_.Geometry().BytesPerSector;
  if (size < 2 * record::kSize) return;
  const std::int64_t first = drive_.ClusterToSector(cluster);
  // No directory entry of any layout names more clusters than the volume has sectors.
  const auto clusterBound =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(sectorBound_, 0x0FFFFFF5));
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const auto sector = bytes.subspan(at, size);
    const std::int64_t number = first + static_cast<std::int64_t>(at / size);
    // Nearly every sector fails on its first byte: data, zeros, or not a folder's start.
    const auto firstByte = sector[0];
    if (firstByte == std::byte{'.'}) {
      const auto dot = TLostAnalyser::FindDotEntries(sector);
      if (!dot || *dot < 2 || current_.ClusterAt(number) == *dot) continue;
      const std::uint32_t parent = static_cast<std::uint32_t>(disk::Load16(
                                       sector, record::kSize + record::kFirstClusterHigh))
                                       << 16 |
                                   disk::Load16(sector, record::kSize + record::kFirstClusterLow);
      starts_.push_back({number, *dot, parent});
    } else if (firstByte != record::kEndOfFolder &&
               TLostAnalyser::CheckDirectoryEntries(sector, sectorBound_, clusterBound)) {
      directories_.push_back(number);
    }
  }
}

std::vector<DataLayout> InferOldLayouts(std::span<const OldFolderStart> starts,
                                        const DataLayout& current, std::uint32_t bytesPerSector) {
  // Every start fits exactly one data start for each cluster size; the true layout is the pair
  // that most starts fit.
  std::map<std::pair<std::uint32_t, std::int64_t>, std::vector<std::size_t>> fits;
  for (std::uint32_t size = 1; bytesPerSector != 0 && size * bytesPerSector <= kLargestClusterBytes;
       size *= 2) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::int64_t dataStart =
          starts[i].Sector - (std::int64_t{starts[i].Cluster} - 2) * size;
      if (dataStart > 0) fits[{size, dataStart}].push_back(i);
    }
  }
  std::vector<DataLayout> layouts;
  std::vector<bool> taken(starts.size(), false);
  for (;;) {
    std::size_t best = 0;
    const std::pair<std::uint32_t, std::int64_t>* bestKey = nullptr;
    for (const auto& [key, members] : fits) {
      const DataLayout layout{key.second, key.first};
      if (layout == current) continue;
      const auto count = static_cast<std::size_t>(
          std::count_if(members.begin(), members.end(), [&](std::size_t i) { return !taken[i]; }));
      if (count > best) {
        best = count;
        bestKey = &key;
      }
    }
    if (bestKey == nullptr || best < 2) break;
    for (const std::size_t i : fits[*bestKey])
      taken[i] = true;
    layouts.push_back({bestKey->second, bestKey->first});
  }
  return layouts;
}

void AddOldLayouts(TFATdrive& drive, const OldLayoutLook& look, disk::TStatusDialog& progress) {
  if (drive.Lost() == nullptr || !drive.Lost()->Items || look.FolderStarts().empty()) return;
  const DataLayout current{static_cast<std::int64_t>(drive.Geometry().FirstDataSector),
                           drive.Geometry().SectorsPerCluster};
  // The views' walks step no bar of their own: the scan's bar is full already.
  const std::int64_t step = progress.Step;
  progress.Step = 0;
  std::vector<OldLayoutView> views;
  for (const DataLayout& layout :
       InferOldLayouts(look.FolderStarts(), current, drive.Geometry().BytesPerSector)) {
    OldLayoutView view(drive, layout, look.FolderStarts());
    if (view.Prepare()) views.push_back(std::move(view));
  }
  const auto sectors = AssignDirectorySectors(drive, views, look);
  std::vector<OldLayoutView*> found;
  for (std::size_t i = 0; i < views.size() && !progress.Cancelled; ++i) {
    if (views[i].Examine(sectors[i], progress)) found.push_back(&views[i]);
  }
  for (OldLayoutView* view : found) {
    for (const OldLayoutView* other : found) {
      if (other != view) view->DropFoldersOf(*other);
    }
  }
  for (OldLayoutView* view : found) {
    if (!view->HasFolders()) continue;
    DropWhatTheOldLayoutHolds(drive, view->Layout(), view->Findings());
    view->MoveIntoLost();
  }
  progress.Step = step;
}

}  // namespace vestrand::recovery
