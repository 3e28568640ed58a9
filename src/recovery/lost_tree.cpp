#include "recovery/lost_tree.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fat/fat_items.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

constexpr std::string_view kFragment = " (fragment)";
constexpr std::string_view kRoot = " (root)";

// The cluster the ".." entry of the folder at cluster names, when the folder starts with its dot
// entries (0 for a folder in the root).
std::optional<std::uint32_t> ParentOfFolderAt(TFATdrive& drive, std::uint32_t cluster) {
  if (!drive.IsDataCluster(cluster) || !TFATAnalyser::IsDirectoryStart(drive, cluster, 0)) {
    return std::nullopt;
  }
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  DirectoryRecord record;
  if (!drive.GetNextRecord(cursor, record) || !drive.GetNextRecord(cursor, record)) {
    return std::nullopt;
  }
  return record.FirstCluster();
}

// The folder a piece of folder records belongs to, as its sub-folders' ".." entries tell: the
// first cluster of that folder, 0 for the root folder; empty when no sub-folder tells.
std::optional<std::uint32_t> ParentNamedBySubfolders(TFATdrive& drive, std::uint32_t piece) {
  DirectoryCursor cursor;
  cursor.Cluster = piece;
  EntryName name;
  DirectoryRecord record;
  while (drive.GetNextEntry(cursor, false, name, record)) {
    if (!record.IsFolder() || name.Text == "." || name.Text == ".." ||
        !TFATAnalyser::IsPlausibleItemRecord(record, drive.Geometry().ClusterCount,
                                             drive.DataBytes())) {
      continue;
    }
    if (const auto parent = ParentOfFolderAt(drive, record.FirstCluster())) return parent;
  }
  return std::nullopt;
}

bool IsLongNamePart(const DirectoryRecord& record) {
  return record.IsLongName() && record.LongNameCluster() == 0;
}

// The records of one cluster of folder records, in order (fewer when it cannot be read).
std::vector<DirectoryRecord> RecordsOfCluster(TFATdrive& drive, std::uint32_t cluster) {
  std::vector<DirectoryRecord> records;
  if (!drive.IsDataCluster(cluster)) return records;
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  const std::size_t count = drive.Geometry().BytesPerCluster / record::kSize;
  DirectoryRecord record;
  while (records.size() < count && drive.GetNextRecord(cursor, record) &&
         cursor.Cluster == cluster) {
    records.push_back(record);
  }
  return records;
}

// A long name cut by the end of a folder's cluster goes on in the folder's next cluster: the
// checksum of the short name it belongs to, when the cluster ends inside a long name...
std::optional<std::uint8_t> LongNameCutAtEnd(TFATdrive& drive, std::uint32_t cluster) {
  const auto records = RecordsOfCluster(drive, cluster);
  if (records.empty() || !IsLongNamePart(records.back())) return std::nullopt;
  return records.back().Checksum();
}

// How a cluster of folder records starts: inside a long name (with a part that is not the name's
// first on disk), with a short record (whose long name may end the cluster before), or else.
struct ClusterStart {
  std::optional<std::uint8_t> LongNamePart;  // the checksum the part carries
  std::optional<std::uint8_t> ShortRecord;   // the checksum of the short name
};

ClusterStart StartOfCluster(TFATdrive& drive, std::uint32_t cluster) {
  const auto records = RecordsOfCluster(drive, cluster);
  if (records.empty()) return {};
  const DirectoryRecord& first = records.front();
  if (IsLongNamePart(first)) {
    if ((first.Sequence() & long_name::kLastPart) != 0) return {};
    return {first.Checksum(), std::nullopt};
  }
  if (first.IsEndOfFolder() || first.IsVolumeLabelEntry()) return {};
  return {std::nullopt, first.ShortNameChecksum()};
}

// Whether a piece that starts so can follow a run whose last cluster ends so.
bool CanFollow(const ClusterStart& piece, std::optional<std::uint8_t> cutAtEnd) {
  if (!cutAtEnd) return !piece.LongNamePart;
  return piece.LongNamePart == cutAtEnd || piece.ShortRecord == cutAtEnd;
}

TFATDirectory* LostFolder(const std::unique_ptr<disk::TCustomItem>& item) {
  auto* folder = dynamic_cast<TFATDirectory*>(item.get());
  return folder != nullptr && folder->FirstCluster != 0 ? folder : nullptr;
}

class LostTreeArranger {
 public:
  LostTreeArranger(TFATdrive& drive, const LostScanFindings& findings)
      : drive_(drive), findings_(findings), lost_(*drive.Lost()->Items) {
    // Pieces join lost folders only: the volume's own folders read along their chains.
    for (const auto& item : lost_) {
      if (const TFATDirectory* folder = LostFolder(item)) lostFolders_.insert(folder->FirstCluster);
    }
    for (const auto& [top, cluster] : findings.FolderReferences)
      lostFolders_.insert(cluster);
  }

  void Arrange() {
    DropFilesInsideListedFiles();
    JoinPieces();
    PlaceUnderParents();
    std::erase_if(lost_, [this](const auto& item) {
      const TFATDirectory* folder = LostFolder(item);
      return folder != nullptr && gone_.contains(folder->FirstCluster);
    });
  }

 private:
  void DropFilesInsideListedFiles() {
    const auto& listed = findings_.ListedClusters;
    std::erase_if(lost_, [&listed](const auto& item) {
      const auto* file = dynamic_cast<const TFATFile*>(item.get());
      return file != nullptr && file->FirstCluster < listed.size() && listed[file->FirstCluster];
    });
  }

  // The folder whose records a piece's now are: the piece itself unless it joined another.
  [[nodiscard]] std::uint32_t Holder(std::uint32_t cluster) const {
    for (auto joined = joinedInto_.find(cluster); joined != joinedInto_.end();
         joined = joinedInto_.find(cluster)) {
      cluster = joined->second;
    }
    return cluster;
  }

  void Join(std::uint32_t piece, std::uint32_t folder) {
    const std::uint32_t holder = Holder(folder);
    if (holder == piece) return;
    drive_.AddFolderPiece(holder, piece);
    for (const std::uint32_t further : drive_.FolderPiecesOf(piece)) {
      drive_.AddFolderPiece(holder, further);
    }
    joinedInto_[piece] = holder;
    gone_.insert(piece);
  }

  // The folder a piece continues, by its sub-folders' ".." entries or else by where the data of a
  // folder's last file ends; empty when neither tells.
  [[nodiscard]] std::optional<std::uint32_t> OwnerOf(std::uint32_t piece) {
    if (const auto parent = ParentNamedBySubfolders(drive_, piece)) {
      if (*parent == 0 || lostFolders_.contains(*parent)) return parent;
      return std::nullopt;
    }
    return FullRunBefore(piece);
  }

  // The folder whose full run of clusters a piece most likely continues: a run that ends before
  // the piece and names nothing at or after it, not yet continued by another piece. A folder
  // takes its next cluster when it is full and its next file is written: when the file written
  // just before was its own, that file's data ends right before the piece; else, of several,
  // the one whose files were written first waited longest for its next file.
  [[nodiscard]] std::optional<std::uint32_t> FullRunBefore(std::uint32_t piece) {
    const ClusterStart start = StartOfCluster(drive_, piece);
    const LostScanFindings::FolderRun* chosen = nullptr;
    for (const auto& run : findings_.FolderRuns) {
      if (!run.Full || run.Folder == piece || run.Last >= piece || run.HighestData >= piece ||
          continued_.contains(run.Last) || !lostFolders_.contains(run.Folder)) {
        continue;
      }
      // A long name cut at the end of a run goes on only in the piece that continues it.
      const auto cut = CutAtEndOf(run);
      if (!CanFollow(start, cut)) continue;
      if (cut || run.AfterHighestData == piece) {
        chosen = &run;
        break;
      }
      if (chosen == nullptr || run.HighestData < chosen->HighestData) chosen = &run;
    }
    if (chosen == nullptr) return std::nullopt;
    continued_.insert(chosen->Last);
    return chosen->Folder;
  }

  [[nodiscard]] std::optional<std::uint8_t> CutAtEndOf(const LostScanFindings::FolderRun& run) {
    const auto known = cutAtEnd_.find(run.Last);
    if (known != cutAtEnd_.end()) return known->second;
    return cutAtEnd_[run.Last] = LongNameCutAtEnd(drive_, run.Last);
  }

  // Pieces join the folder they belong to, in the order found, so that a folder of many pieces
  // reads them in turn; the pieces of the old root join the first of them.
  void JoinPieces() {
    std::optional<std::uint32_t> root;
    for (const auto& item : lost_) {
      TFATDirectory* folder = LostFolder(item);
      if (folder == nullptr) continue;
      const bool isRoot = folder->Name.ends_with(kRoot);
      if (!isRoot && !folder->Name.ends_with(kFragment)) continue;
      const std::uint32_t piece = folder->FirstCluster;
      const auto owner = isRoot ? std::optional<std::uint32_t>(0) : OwnerOf(piece);
      if (!owner) continue;
      if (*owner != 0) {
        Join(piece, *owner);
      } else if (root) {
        Join(piece, *root);
      } else {
        root = piece;
        folder->Name = "cluster " + std::to_string(piece) + std::string(kRoot);
      }
    }
  }

  // A folder that another lost folder's tree lists by name is shown there: every folder
  // reachable from one that nothing lists leaves the top. Folders that list each other in a
  // ring, and nothing else lists, stay at the top.
  void PlaceUnderParents() {
    std::map<std::uint32_t, std::vector<std::uint32_t>> children;
    std::set<std::uint32_t> listed;
    for (const auto& [top, cluster] : findings_.FolderReferences) {
      const std::uint32_t parent = Holder(top);
      if (parent == cluster || gone_.contains(cluster)) continue;
      children[parent].push_back(cluster);
      listed.insert(cluster);
    }
    std::vector<std::uint32_t> reached;
    for (const auto& item : lost_) {
      const TFATDirectory* folder = LostFolder(item);
      if (folder != nullptr && !gone_.contains(folder->FirstCluster) &&
          !listed.contains(folder->FirstCluster)) {
        reached.push_back(folder->FirstCluster);
      }
    }
    std::set<std::uint32_t> seen(reached.begin(), reached.end());
    while (!reached.empty()) {
      const std::uint32_t parent = reached.back();
      reached.pop_back();
      for (const std::uint32_t child : children[parent]) {
        if (!seen.insert(child).second) continue;
        gone_.insert(child);
        reached.push_back(child);
      }
    }
  }

  TFATdrive& drive_;
  const LostScanFindings& findings_;
  disk::ItemList& lost_;
  std::set<std::uint32_t> continued_;  // last clusters of runs a piece continues
  std::map<std::uint32_t, std::optional<std::uint8_t>> cutAtEnd_;  // by a run's last cluster
  std::map<std::uint32_t, std::uint32_t> joinedInto_;              // piece -> the folder it joined
  std::set<std::uint32_t> gone_;                                   // top folders that leave the top
  std::set<std::uint32_t> lostFolders_;                            // every folder of Lost's trees
};

}  // namespace

void ArrangeLostTree(TFATdrive& drive, const LostScanFindings& findings) {
  if (drive.Lost() == nullptr || !drive.Lost()->Items) return;
  LostTreeArranger(drive, findings).Arrange();
}

}  // namespace vestrand::recovery
