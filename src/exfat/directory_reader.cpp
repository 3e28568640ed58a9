#include "exfat/directory_reader.h"

#include <algorithm>

#include "exfat/exfat_format.h"

namespace vestrand::exfat {

namespace {

// The entry types a folder holds, in use or deleted: the volume's own entries, file entries and
// their secondaries, the benign ones and the end of the folder.
bool IsFolderEntryType(std::uint8_t type) {
  switch (type | entry::kInUse) {
    case entry::kInUse:  // 0x00, the end of the folder
    case entry::kAllocationBitmap:
    case entry::kUpcaseTable:
    case entry::kVolumeLabel:
    case entry::kFile:
    case 0xA0:  // volume GUID
    case 0xA1:  // TexFAT padding
    case 0xA2:  // access control table
    case entry::kStreamExtension:
    case entry::kFileName:
    case 0xE0:  // vendor extension
    case 0xE1:  // vendor allocation
      return true;
    default:
      return false;
  }
}

}  // namespace

DirectoryReader::DirectoryReader(TExFATdrive& drive, std::uint32_t firstCluster, ClusterOrder order,
                                 std::optional<std::uint64_t> length, bool stopAtForeignCluster)
    : drive_(drive),
      walk_(drive, firstCluster, order),
      entriesLeft_(std::min(length.value_or(kLargestDirectory), kLargestDirectory) / entry::kSize),
      stopAtForeignCluster_(stopAtForeignCluster),
      sector_(drive.Layout.BytesPerSector) {}

bool DirectoryReader::ReadSector() {
  if (ended_ || entriesLeft_ == 0 || sector_.empty()) return false;
  if (sectorInCluster_ == drive_.Layout.SectorsPerCluster) {
    walk_.Advance();
    sectorInCluster_ = 0;
  }
  const std::uint32_t cluster = walk_.Cluster();
  const bool entering = sectorInCluster_ == 0;
  // A cluster met again means a chain that loops: the folder ends there.
  if (cluster == 0 || (entering && seen_.contains(cluster)) ||
      !drive_.ReadClusterSectors(cluster, sectorInCluster_, 1, sector_)) {
    ended_ = true;
    return false;
  }
  if (entering) {
    if (stopAtForeignCluster_ && !clusters_.empty() &&
        !IsFolderEntryType(std::to_integer<std::uint8_t>(sector_[entry::kType]))) {
      ended_ = true;
      return false;
    }
    seen_.insert(cluster);
    clusters_.push_back(cluster);
  }
  ++sectorInCluster_;
  for (std::size_t at = 0; at + entry::kSize <= sector_.size() && entriesLeft_ > 0;
       at += entry::kSize, --entriesLeft_) {
    DirectoryEntry e;
    std::copy_n(sector_.begin() + static_cast<std::ptrdiff_t>(at), entry::kSize, e.begin());
    ahead_.push_back(e);
  }
  return true;
}

const DirectoryEntry* DirectoryReader::Peek(std::size_t ahead) {
  while (ahead_.size() <= ahead) {
    if (!ReadSector()) return nullptr;
  }
  return &ahead_[ahead];
}

std::vector<DirectoryEntry> DirectoryReader::PeekRun(std::size_t count) {
  std::vector<DirectoryEntry> run;
  for (std::size_t i = 0; i < count; ++i) {
    const DirectoryEntry* e = Peek(i);
    if (e == nullptr) break;
    run.push_back(*e);
  }
  return run;
}

void DirectoryReader::Skip(std::size_t count) {
  for (; count > 0; --count) {
    if (ahead_.empty() && !ReadSector()) return;
    ahead_.pop_front();
  }
}

}  // namespace vestrand::exfat
