// Tests on FAT structures that the volume, the folder reader and the recovery scans share:
// classifying allocation table entries, forming 8.3 names, recognising the start of a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fat/directory_record.h"
#include "fat/fat_format.h"

namespace vestrand::fat {

class TFATdrive;

// Classes of allocation table entries. Bit values, compared for equality only.
enum class FatEntryClass : std::uint8_t { Next = 1, Free = 2, Bad = 4, End = 8 };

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
};

}  // namespace vestrand::fat
