// Tests on FAT structures that the volume, the folder reader and the recovery scans share:
// classifying allocation table entries, forming 8.3 names, recognising the start of a folder,
// telling folder records a FAT file system could have written.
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

namespace vestrand::fat {

class TFATdrive;

// The FAT tests every part of the engine shares: short names, boot sectors, folder starts and the
// plausibility of folder records. Stateless. The recovery scans build their sector tests on these
// (recovery/lost_analyser.h).
class TFATAnalyser {
 public:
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

  // True when a short record (not part of a long name) could have been written by a FAT file
  // system in a folder of a volume of dataSectors sectors and clusterCount clusters: a name of
  // allowed characters, a first cluster inside the volume (0 for a volume label), a size that
  // fits, times and dates that exist or are 0, no reserved attribute bits.
  [[nodiscard]] static bool IsPlausibleShortEntry(const DirectoryRecord& entry,
                                                  std::uint64_t dataSectors,
                                                  std::uint32_t clusterCount);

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
};

}  // namespace vestrand::fat
