// The search for lost drives: volumes whose partition entry or boot sector is gone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "disk/device.h"
#include "disk/progress.h"
#include "fat/drive_list.h"
#include "fat/fat_format.h"

namespace vestrand::recovery {

// A range of absolute sectors, both ends included.
struct SectorRange {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

// The range the window offers at first: sector 0 to 100,000, or to the last sector of a smaller
// device.
[[nodiscard]] SectorRange DefaultDriveSearchRange(const disk::TDevice& device);
// Every sector of the device.
[[nodiscard]] SectorRange WholeDeviceRange(const disk::TDevice& device);

// Reads the sectors of range in ascending order and adds to the end of drives: a lost drive at
// every FAT boot sector no drive of the list starts at (a FAT32 backup boot sector whose volume
// lost its first one counts for the volume's true start), a lost exFAT drive at every sound exFAT
// boot region (main, or the backup of a volume whose main one is gone) of a volume no drive
// starts at, and a drive with a rebuilt boot record
// for every volume whose boot sector is gone but whose tables and folders the search recognises.
// Every drive added has its size: the boot sector's total, or for a rebuilt one what its tables
// can address, cut at the start of the next volume and at the device's end. Nothing inside an
// exFAT volume that opened is taken for a FAT volume's table or boot sector. Cancel keeps the
// drives found; a sector that cannot be read ends the search.
void FindLostDrives(disk::TDevice& device, fat::TDriveList& drives, SectorRange range,
                    disk::TStatusDialog& progress);

// A folder start seen by the search: the sector holding the entries "." and "..", and the
// cluster the "." entry gives for itself.
struct FolderStart {
  std::uint64_t Sector = 0;
  std::uint32_t Cluster = 0;
};

// What the search has seen of one volume whose boot sector may be gone, from the first sector of
// its first allocation table on. Each such volume has its own: the tables, folders and root of
// one volume never count for another.
struct VolumeCandidate {
  static constexpr std::size_t kCompared = 512;  // bytes of two table starts compared

  fat::FatType FATType =
      fat::FatType::Unknown;  // the type its first table sector was recognised as
  std::array<std::byte, kCompared> FirstFATCopy{};
  std::size_t Compared = 0;                  // bytes of FirstFATCopy that hold the table's start
  std::uint64_t FATStart = 0;                // absolute sector of its first table's first sector
  std::uint64_t FAT1End = 0;                 // last sector of the first table; 0: not yet known
  std::uint64_t FATSize = 0;                 // sectors of one table; 0: not yet known
  std::uint32_t NumFATs = 1;                 // table copies seen
  std::optional<std::uint64_t> FsInfoStart;  // FAT32: the start its information sector gives
  bool InTables = true;                      // no folder start seen yet: more copies may follow
  std::vector<FolderStart> FolderStarts;     // those seen while the cluster size is not known
  std::uint32_t SectorsPerCluster = 0;       // 0: not yet known
  std::uint64_t DataStart = 0;               // absolute sector of cluster 2, once known
  std::uint32_t DirRun = 0;         // consecutive sectors up to now that passed the entry rules
  bool RootFound = false;           // a root folder candidate is held
  std::uint64_t RootCandidate = 0;  // its absolute sector
  std::uint32_t RootRun = 0;        // DirRun when it was taken
  // FAT32 with both tables placed: the sector after them (cluster 2) starts a folder.
  bool FolderAfterTables = false;
  // Where the next volume known to the search starts: nothing from there on is this volume's.
  std::uint64_t Horizon = UINT64_MAX;
  bool Complete = false;  // cluster size and root folder known: to be rebuilt
  bool Done = false;      // rebuilt, or past its horizon: dropped after this sector

  // The sector after the last table copy (with a single copy known: after the first).
  [[nodiscard]] std::uint64_t TablesEnd() const {
    return FATStart + std::uint64_t{NumFATs} * FATSize;
  }
  // Cluster numbers and sizes the directory tests allow: unbounded until the table size is
  // known, then the table's capacity kept within its type's cluster counts.
  [[nodiscard]] std::uint32_t ClusterLimit(std::uint32_t bytesPerSector) const;
};

// One search of one device: looks at the device's sectors in ascending order, adds a lost drive
// for each boot sector no drive starts at, and keeps a VolumeCandidate for each allocation table
// start that is not the table of a drive already known, until the candidate's folders show its
// cluster size and root folder and it is rebuilt as a drive. Refers to the device and the drive
// list without owning them.
class LostDriveSearch {
 public:
  LostDriveSearch(disk::TDevice& device, fat::TDriveList& drives);
  LostDriveSearch(const LostDriveSearch&) = delete;
  LostDriveSearch& operator=(const LostDriveSearch&) = delete;

  // Looks at the next sector. The number of drives it added (0, 1 or 2).
  std::uint64_t Examine(std::uint64_t sector, std::span<const std::byte> buffer);
  // Looks at the next sectors, from first on, in the device's sector size. The drives added.
  std::uint64_t ExamineRun(std::uint64_t first, std::span<const std::byte> sectors);
  // After the last sector: the drives rebuilt by the search end where the next volume starts.
  void Finish();

  // The most candidates kept at a time; a new one beyond it replaces the oldest.
  static constexpr std::size_t kMostCandidates = 8;
  [[nodiscard]] const std::vector<VolumeCandidate>& Candidates() const { return candidates_; }

 private:
  // A boot sector no drive starts at becomes a lost drive; the number added.
  std::uint64_t ExamineBootSector(std::uint64_t sector, std::span<const std::byte> buffer);
  // A sector naming exFAT: a lost exFAT drive when a sound boot region of a volume no drive
  // starts at is found there; the number added.
  std::uint64_t ExamineExFatBootSector(std::uint64_t sector);
  // The device sectors of an exFAT volume that opened, where the search takes nothing for FAT's.
  void NoteExFatVolume(const disk::TCustomDrive& drive);
  [[nodiscard]] bool InsideExFatVolume(std::uint64_t sector) const;
  // The first sector of an allocation table: the next copy of a candidate's table, or a new
  // candidate unless a known drive has its tables there.
  void NoteTableStart(std::uint64_t sector, std::span<const std::byte> buffer, fat::FatType type);
  // The volume start that FAT32 information sectors seen before a table start give.
  [[nodiscard]] std::optional<std::uint64_t> StartFromFsInfo(
      std::uint64_t tableStart, std::span<const std::uint64_t> fsInfoSectors) const;
  // Takes what the sector tells of the candidate's volume. True when the candidate is complete:
  // its cluster size and root folder are known.
  bool ExamineForCandidate(VolumeCandidate& candidate, std::uint64_t sector,
                           std::span<const std::byte> buffer, bool looksLikeFolder,
                           bool volumeLabel, const std::optional<std::uint32_t>& dot);
  // Adds the drive of a complete candidate; false when a known drive has its tables.
  bool Rebuild(const VolumeCandidate& candidate);
  // Where a rebuilt volume starts: as its information sectors say (FAT32), on the mebibyte
  // boundary just before its tables, or one reserved sector before them.
  [[nodiscard]] std::uint64_t VolumeStartOf(const VolumeCandidate& candidate) const;
  // A volume starts there: the candidates before it end there.
  void LimitHorizons(std::uint64_t volumeStart);

  disk::TDevice& device_;
  fat::TDriveList& drives_;
  std::vector<VolumeCandidate> candidates_;
  std::vector<std::uint64_t>
      fsInfoSectors_;                     // FAT32 information sectors since the last table start
  std::vector<fat::TFATdrive*> rebuilt_;  // drives this search rebuilt, in the list
  // First and end (exclusive) device sectors of the device's exFAT volumes.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> exFatVolumes_;
};

}  // namespace vestrand::recovery
