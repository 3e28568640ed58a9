// The on-disk FAT structures this program reads: the boot sector's fields and the 32-byte
// directory record, by offset. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vestrand::fat {

// FAT types as the drive keeps them.
enum class FatType : std::uint8_t { Unknown = 0, Fat12 = 1, Fat16 = 2, Fat32 = 3 };

// Boot sector (BIOS parameter block).
namespace boot {
inline constexpr std::size_t kRecordSize = 90;      // the part of the boot sector the drive keeps
inline constexpr std::size_t kOemName = 3;          // 8 bytes
inline constexpr std::size_t kBytesPerSector = 11;  // 2
inline constexpr std::size_t kSectorsPerCluster = 13;  // 1
inline constexpr std::size_t kReservedSectors = 14;    // 2
inline constexpr std::size_t kFatCopies = 16;          // 1
inline constexpr std::size_t kRootEntries = 17;        // 2
inline constexpr std::size_t kTotalSectors16 = 19;     // 2
inline constexpr std::size_t kMediaDescriptor = 21;    // 1
inline constexpr std::size_t kSectorsPerFat16 = 22;    // 2
inline constexpr std::size_t kTotalSectors32 = 32;     // 4
inline constexpr std::size_t kSectorsPerFat32 = 36;    // 4, FAT32 layout
inline constexpr std::size_t kRootCluster = 44;        // 4, FAT32 layout
inline constexpr std::size_t kLabel16 = 43;            // 11, FAT12/16 layout
inline constexpr std::size_t kLabel32 = 71;            // 11, FAT32 layout
inline constexpr std::size_t kLabelLength = 11;
}  // namespace boot

// The 32-byte directory record.
namespace record {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kName = 0;  // 8 + 3 bytes, blank padded
inline constexpr std::size_t kNameLength = 11;
inline constexpr std::size_t kBaseLength = 8;
inline constexpr std::size_t kAttributes = 11;
// Windows keeps 8.3 names that are all lower case (in base, extension or both) as upper-case
// bytes with these flags set.
inline constexpr std::size_t kCaseFlags = 12;
inline constexpr std::uint8_t kLowerCaseBase = 0x08;
inline constexpr std::uint8_t kLowerCaseExtension = 0x10;
inline constexpr std::size_t kCreationTime = 14;
inline constexpr std::size_t kCreationDate = 16;
inline constexpr std::size_t kFirstClusterHigh = 20;
inline constexpr std::size_t kTime = 22;
inline constexpr std::size_t kDate = 24;
inline constexpr std::size_t kFirstClusterLow = 26;
inline constexpr std::size_t kFileSize = 28;

inline constexpr std::byte kEndOfFolder{0x00};
inline constexpr std::byte kDeletedMark{0xE5};
// A name whose real first byte is 0xE5 (a lead byte in Japanese code pages) stores 0x05.
inline constexpr std::byte kEscapedE5{0x05};

inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kLongName = 0x0F;
}  // namespace record

// The long-name record: 13 UTF-16 characters in three pieces.
namespace long_name {
inline constexpr std::size_t kSequence = 0;
inline constexpr std::uint8_t kLastPart = 0x40;  // first on disk, holds the name's end
inline constexpr std::size_t kChecksum = 13;
inline constexpr std::size_t kFirstCluster = 26;
inline constexpr std::size_t kCharsPerRecord = 13;
// 20 records hold the longest name FAT allows (255 characters); longer sequences are not joined.
inline constexpr std::size_t kMaxRecords = 20;
struct Piece {
  std::size_t Offset;
  std::size_t Chars;
};
inline constexpr Piece kPieces[] = {{1, 5}, {14, 6}, {28, 2}};
}  // namespace long_name

}  // namespace vestrand::fat
