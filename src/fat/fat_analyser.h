// Tests on FAT structures that the volume, the folder reader and the recovery scans share:
// classifying allocation table entries, forming 8.3 names, recognising the start of a folder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/device.h"
#include "fat/directory_record.h"
#include "fat/fat_format.h"
#include "recovery/file_type.h"

namespace vestrand::fat {

class TFATdrive;

// Classes of allocation table entries. Bit values, compared for equality only.
enum class FatEntryClass : std::uint8_t { Next = 1, Free = 2, Bad = 4, End = 8 };

// A recognised allocation table sector: its type, and whether it is the first sector of a table
// (it starts with the media byte's entry).
struct FatSectorMatch {
  FatType Type;
  bool First;
};

// The FAT tests every part of the engine shares: classifying table entries, short names, folder
// starts and folder sectors, and the sector tests of the lost drive search (boot sectors, table
// sectors, folder starts, volume labels). Stateless: the search keeps what it has seen in its own
// objects (LostDriveSearch).
class TFATAnalyser {
 public:
  // Free (0), Next (1 up to the last link value), Bad or End, by the thresholds of the FAT type;
  // for an undetermined type only Free and Next. FAT32 values are expected masked to 28 bits.
  [[nodiscard]] static FatEntryClass ClassifyFATEntry(FatType type, std::uint32_t value);

  // The record's 8.3 name as stored (code page bytes): every blank of the 11 name bytes dropped,
  // base, then "." and the extension when there is one. The first byte is left as it is.
  [[nodiscard]] static std::string FormatShortName(const DirectoryRecord& record);

  // True when the sector looks like a FAT boot sector: the jump byte EB, the signature 55 AA at
  // byte 510, and a sector size of 512, 1024, 2048, 4096 or 8192 bytes.
  [[nodiscard]] static bool IsBootSector(std::span<const std::byte> sector);

  // True when the first two records of the folder at cluster (or, with cluster 0, at the volume
  // sector) are the folders "." and "..", in that order.
  [[nodiscard]] static bool IsDirectoryStart(TFATdrive& drive, std::uint32_t cluster,
                                             std::int64_t sector);

  // True when the first two records of a folder's first sector, already read into records, are
  // the folders "." and "..", in that order: IsDirectoryStart on bytes in hand.
  [[nodiscard]] static bool StartsWithDotFolders(std::span<const std::byte> records);

  // True when the record is a folder whose short name, formed as FormatShortName does, is dots.
  [[nodiscard]] static bool IsDotFolderRecord(const DirectoryRecord& record, std::string_view dots);

  // True when no live entry follows the two dot entries of the folder at the position.
  [[nodiscard]] static bool IsEmptyDirectory(TFATdrive& drive, std::uint32_t cluster,
                                             std::int64_t sector);

  // True when the first sector at the position passes CheckDirectoryEntries.
  [[nodiscard]] static bool IsDirectorySector(TFATdrive& drive, std::uint32_t cluster,
                                              std::int64_t sector);

  // True when the records of the cluster at the position hold exactly one volume label.
  [[nodiscard]] static bool HasSingleVolumeLabel(TFATdrive& drive, std::uint32_t cluster,
                                                 std::int64_t sector);

  // The type of the file whose data starts in the cluster, by its signature; empty when the
  // cluster cannot be read or is not recognised.
  [[nodiscard]] static std::optional<FileType> DetectClusterType(TFATdrive& drive,
                                                                 std::uint32_t cluster);
  // How far past a cluster's end a file type may look (MPEG audio frames running on).
  static constexpr std::uint32_t kBytesPastCluster = 4096;

  // The same for the cluster's bytes in hand (BytesPerCluster of them). following, when not
  // empty, is the disk from the cluster's first byte on, as far as it was read: a type that must
  // look past the cluster's end takes its bytes from there when they reach far enough.
  [[nodiscard]] static std::optional<FileType> DetectClusterType(
      TFATdrive& drive, std::uint32_t cluster, std::span<const std::byte> bytes,
      std::span<const std::byte> following = {});

  // --- Sector tests of the lost drive search.

  [[nodiscard]] static std::optional<FatSectorMatch> IsFATSector(std::span<const std::byte> buffer);
  [[nodiscard]] static bool HasMediaSignature(std::span<const std::byte> buffer, FatType type);
  [[nodiscard]] static std::uint32_t GetBufferFATEntry(std::span<const std::byte> buffer,
                                                       std::size_t index, FatType type);
  // The "." entry's cluster when the buffer starts with the folders "." and "..".
  [[nodiscard]] static std::optional<std::uint32_t> FindDotEntries(
      std::span<const std::byte> buffer);
  [[nodiscard]] static bool BufferHasSingleVolumeLabel(std::span<const std::byte> buffer);

  // True when a short entry's values could be real for an item of a folder: a name of allowed
  // characters, a first cluster inside the volume (0 too for a file, never for a folder), a size
  // no larger than the data area (0 for a folder), times and dates that exist or are 0, no
  // reserved attribute bits. The dot entries are not items and are not asked about.
  [[nodiscard]] static bool IsPlausibleItemRecord(const DirectoryRecord& entry,
                                                  std::uint32_t clusterCount,
                                                  std::uint64_t dataBytes);

  // True when the records of a cluster can continue a folder whose chain is gone: the first is in
  // use, and every one up to the end of the folder (a record whose first byte is 0) is a long-name
  // record, a volume label or a plausible item record. An all-zero cluster, a new folder's dot
  // entries and bytes of file data do not.
  [[nodiscard]] static bool ContinuesFolder(std::span<const std::byte> records,
                                            std::uint32_t clusterCount, std::uint64_t dataBytes);

  // The entry rules: true when the first 16 entries of buffer are all in use and plausible (names
  // of allowed characters, first clusters inside the volume, sizes that fit, times and dates that
  // exist; long-name sequences allowed). Used to recognise folders whose start is gone.
  [[nodiscard]] static bool CheckDirectoryEntries(std::span<const std::byte> buffer,
                                                  std::uint64_t dataSectors,
                                                  std::uint32_t clusterCount);

  // The entry rules for the first sector of a folder with few entries: true when the entries up
  // to the end-of-folder mark (at least one) are plausible by the same rules, and the first is
  // no "." entry (the sector starts no sub-folder).
  [[nodiscard]] static bool CheckLeadingEntries(std::span<const std::byte> buffer,
                                                std::uint64_t dataSectors,
                                                std::uint32_t clusterCount);
};

}  // namespace vestrand::fat
