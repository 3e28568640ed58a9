// The sector tests of the recovery scans: whether bytes found apart from any folder tree are an
// allocation table sector, the start or a later sector of a folder, a root folder, or the first
// cluster of a file of a known type. They build on the FAT structure tests (fat/fat_analyser.h),
// which they take over as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "fat/fat_analyser.h"
#include "fat/fat_format.h"
#include "recovery/file_type.h"

namespace vestrand::fat {
class TFATdrive;
}  // namespace vestrand::fat

namespace vestrand::recovery {

// A recognised allocation table sector: its type, and whether it is the first sector of a table
// (it starts with the media byte's entry).
struct FatSectorMatch {
  fat::FatType Type;
  bool First;
};

// The sector tests of the lost data scan and the lost drive search: folder sectors and folder
// starts, empty folders, volume labels, table sectors and file types. Stateless: the scans keep
// what they have seen in their own objects.
class TLostAnalyser : public fat::TFATAnalyser {
 public:
  // True when no live entry follows the two dot entries of the folder at the position.
  [[nodiscard]] static bool IsEmptyDirectory(fat::TFATdrive& drive, std::uint32_t cluster,
                                             std::int64_t sector);

  // True when the first sector at the position passes CheckDirectoryEntries.
  [[nodiscard]] static bool IsDirectorySector(fat::TFATdrive& drive, std::uint32_t cluster,
                                              std::int64_t sector);

  // True when the records of the cluster at the position hold exactly one volume label.
  [[nodiscard]] static bool HasSingleVolumeLabel(fat::TFATdrive& drive, std::uint32_t cluster,
                                                 std::int64_t sector);

  // The type of the file whose data starts in the cluster, by its signature; empty when the
  // cluster cannot be read or is not recognised.
  [[nodiscard]] static std::optional<FileType> DetectClusterType(fat::TFATdrive& drive,
                                                                 std::uint32_t cluster);
  // How far past a cluster's end a file type may look (MPEG audio frames running on).
  static constexpr std::uint32_t kBytesPastCluster = 4096;

  // The same for the cluster's bytes in hand (BytesPerCluster of them). following, when not
  // empty, is the disk from the cluster's first byte on, as far as it was read: a type that must
  // look past the cluster's end takes its bytes from there when they reach far enough.
  [[nodiscard]] static std::optional<FileType> DetectClusterType(
      fat::TFATdrive& drive, std::uint32_t cluster, std::span<const std::byte> bytes,
      std::span<const std::byte> following = {});

  // --- Sector tests of the lost drive search.

  [[nodiscard]] static std::optional<FatSectorMatch> IsFATSector(std::span<const std::byte> buffer);
  [[nodiscard]] static bool HasMediaSignature(std::span<const std::byte> buffer, fat::FatType type);
  // The "." entry's cluster when the buffer starts with the folders "." and "..".
  [[nodiscard]] static std::optional<std::uint32_t> FindDotEntries(
      std::span<const std::byte> buffer);
  [[nodiscard]] static bool BufferHasSingleVolumeLabel(std::span<const std::byte> buffer);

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

}  // namespace vestrand::recovery
