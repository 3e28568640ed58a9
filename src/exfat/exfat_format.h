// The on-disk exFAT structures this program reads, by offset: the boot region, the allocation
// table and the 32-byte directory entries. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vestrand::exfat {

// The boot region: a boot sector, eight extended boot sectors, the OEM parameters, a reserved
// sector and the checksum sector, twelve sectors in all; the backup region follows at sector 12.
namespace boot {
inline constexpr std::uint32_t kRegionSectors = 12;
inline constexpr std::uint32_t kBackupRegion = 12;    // first sector of the backup region
inline constexpr std::uint32_t kChecksumSector = 11;  // the region's last sector
inline constexpr std::size_t kJumpBoot = 0;           // 3 bytes: EB 76 90
inline constexpr std::size_t kFileSystemName = 3;     // 8 bytes: "EXFAT   "
inline constexpr std::size_t kMustBeZero = 11;        // 53 bytes
inline constexpr std::size_t kMustBeZeroLength = 53;
inline constexpr std::size_t kPartitionOffset = 64;          // 8
inline constexpr std::size_t kVolumeLength = 72;             // 8, sectors
inline constexpr std::size_t kFatOffset = 80;                // 4, sectors
inline constexpr std::size_t kFatLength = 84;                // 4, sectors
inline constexpr std::size_t kClusterHeapOffset = 88;        // 4, sectors
inline constexpr std::size_t kClusterCount = 92;             // 4
inline constexpr std::size_t kFirstClusterOfRoot = 96;       // 4
inline constexpr std::size_t kVolumeSerialNumber = 100;      // 4
inline constexpr std::size_t kFileSystemRevision = 104;      // 2
inline constexpr std::size_t kVolumeFlags = 106;             // 2; not in the checksum
inline constexpr std::size_t kBytesPerSectorShift = 108;     // 1: 9 to 12
inline constexpr std::size_t kSectorsPerClusterShift = 109;  // 1: up to 25 - the sector shift
inline constexpr std::size_t kNumberOfFats = 110;            // 1: 1, or 2 (TexFAT)
inline constexpr std::size_t kPercentInUse = 112;            // 1; not in the checksum
inline constexpr std::size_t kBootSignature = 510;           // 2: 55 AA
inline constexpr std::uint16_t kActiveFatFlag = 0x0001;      // volume flags: the second FAT is used
inline constexpr std::uint32_t kSmallestSectorShift = 9;
inline constexpr std::uint32_t kLargestSectorShift = 12;
inline constexpr std::uint32_t kLargestClusterShift = 25;  // 32 MiB clusters
inline constexpr std::uint32_t kFirstFatSector = 24;       // the FAT lies after both regions
}  // namespace boot

// The allocation table: one 32-bit entry per cluster, entries 0 and 1 reserved.
namespace fat_entry {
inline constexpr std::uint32_t kBytes = 4;
inline constexpr std::uint32_t kBad = 0xFFFFFFF7;
inline constexpr std::uint32_t kEnd = 0xFFFFFFFF;
inline constexpr std::uint32_t kFirstDataCluster = 2;
// The most clusters a volume can have: the largest entry below the bad mark, less the two
// reserved entries.
inline constexpr std::uint32_t kMostClusters = 0xFFFFFFF5;
}  // namespace fat_entry

// Directory entries: 32 bytes, the first the entry type. Bit 0x80 marks an entry in use; a
// deleted entry keeps the other bits (0x85 becomes 0x05). Type 0 ends the directory.
namespace entry {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kType = 0;
inline constexpr std::uint8_t kInUse = 0x80;
inline constexpr std::uint8_t kEndOfDirectory = 0x00;
inline constexpr std::uint8_t kBenign = 0x20;     // a secondary entry a reader may pass over
inline constexpr std::uint8_t kSecondary = 0x40;  // 0: a primary entry, which opens a set

inline constexpr std::uint8_t kAllocationBitmap = 0x81;
inline constexpr std::uint8_t kUpcaseTable = 0x82;
inline constexpr std::uint8_t kVolumeLabel = 0x83;
inline constexpr std::uint8_t kFile = 0x85;
inline constexpr std::uint8_t kStreamExtension = 0xC0;
inline constexpr std::uint8_t kFileName = 0xC1;

// The entries of the root folder that describe the volume (allocation bitmap, up-case table).
inline constexpr std::size_t kFirstCluster = 20;  // 4
inline constexpr std::size_t kDataLength = 24;    // 8
inline constexpr std::size_t kBitmapFlags = 1;    // bit 0: the bitmap of the second FAT
inline constexpr std::size_t kTableChecksum = 4;  // 4, up-case table

// Volume label entry.
inline constexpr std::size_t kLabelCharacters = 1;  // 1: up to 11
inline constexpr std::size_t kLabel = 2;            // 22: UTF-16
inline constexpr std::size_t kLongestLabel = 11;
}  // namespace entry

// The file entry, which opens a file's or folder's entry set.
namespace file_entry {
inline constexpr std::size_t kSecondaryCount = 1;      // 1: 2 to 18
inline constexpr std::size_t kSetChecksum = 2;         // 2
inline constexpr std::size_t kAttributes = 4;          // 2
inline constexpr std::size_t kCreated = 8;             // 4: time stamp
inline constexpr std::size_t kModified = 12;           // 4
inline constexpr std::size_t kAccessed = 16;           // 4
inline constexpr std::uint8_t kFewestSecondaries = 2;  // a stream extension and a name
inline constexpr std::uint8_t kMostSecondaries = 18;
inline constexpr std::uint16_t kDirectory = 0x10;  // attribute
}  // namespace file_entry

// The stream extension entry, the first secondary of a file's set.
namespace stream_entry {
inline constexpr std::size_t kFlags = 1;            // 1
inline constexpr std::size_t kNameLength = 3;       // 1: UTF-16 units, 1 to 255
inline constexpr std::size_t kNameHash = 4;         // 2
inline constexpr std::size_t kValidDataLength = 8;  // 8
inline constexpr std::size_t kFirstCluster = 20;    // 4
inline constexpr std::size_t kDataLength = 24;      // 8
inline constexpr std::uint8_t kAllocationPossible = 0x01;
inline constexpr std::uint8_t kNoFatChain = 0x02;  // the clusters are one run; the FAT is not used
}  // namespace stream_entry

// The file name entry: 15 UTF-16 units of the name.
namespace name_entry {
inline constexpr std::size_t kName = 2;
inline constexpr std::size_t kUnits = 15;
}  // namespace name_entry

// The checksums of the format rotate right by one bit and add the next byte: 32 bits wide for the
// boot region and the up-case table, 16 for entry sets and name hashes.
[[nodiscard]] constexpr std::uint32_t AddToChecksum32(std::uint32_t checksum, std::uint8_t byte) {
  return ((checksum & 1u) != 0 ? 0x80000000u : 0u) + (checksum >> 1) + byte;
}
[[nodiscard]] constexpr std::uint16_t AddToChecksum16(std::uint16_t checksum, std::uint8_t byte) {
  return static_cast<std::uint16_t>(((checksum & 1u) != 0 ? 0x8000u : 0u) + (checksum >> 1) + byte);
}

// The largest folder the format allows, in bytes.
inline constexpr std::uint64_t kLargestDirectory = 256ull << 20;

}  // namespace vestrand::exfat
