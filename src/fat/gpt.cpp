#include "fat/gpt.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "disk/crc32.h"
#include "disk/little_endian.h"

namespace vestrand::fat {
namespace {

// The master boot record: four 16-byte entries from byte 446, the boot signature at 510.
constexpr std::size_t kMbrSize = 512;
constexpr std::size_t kMbrFirstEntry = 446;
constexpr std::size_t kMbrEntrySize = 16;
constexpr std::size_t kMbrEntryCount = 4;
constexpr std::size_t kMbrEntryType = 4;
constexpr std::size_t kBootSignature = 510;
constexpr std::uint8_t kProtectiveType = 0xEE;

// The GPT header, by byte offset from the start of its sector.
constexpr std::string_view kHeaderSignature = "EFI PART";
constexpr std::size_t kHeaderSizeField = 12;
constexpr std::size_t kHeaderCrc = 16;
constexpr std::size_t kMyLba = 24;
constexpr std::size_t kAlternateLba = 32;
constexpr std::size_t kEntryArrayLba = 72;
constexpr std::size_t kEntryCountField = 80;
constexpr std::size_t kEntrySizeField = 84;
constexpr std::size_t kEntryArrayCrc = 88;
constexpr std::uint32_t kSmallestHeader = 92;  // everything up to the array's CRC

// Entries are at least 128 bytes and grow in steps of 128. Real disks have 128 entries of 128
// bytes (16 KiB); a header asking for more than 1 MiB of entries is not believed.
constexpr std::uint32_t kEntryStep = 128;
constexpr std::uint64_t kMostEntryArrayBytes = 1 << 20;
static_assert(kMostEntryArrayBytes / kMbrSize <= std::numeric_limits<std::uint16_t>::max(),
              "one read fetches the whole array");

// An entry: type GUID, then (after the partition's own GUID) its first and last sector.
constexpr std::size_t kEntryType = 0;
constexpr std::size_t kEntryFirstLba = 32;
constexpr std::size_t kEntryLastLba = 40;

[[nodiscard]] std::uint64_t Load64(std::span<const std::byte> bytes, std::size_t offset) {
  const std::uint64_t high = disk::Load32(bytes, offset + 4);
  return high << 32 | disk::Load32(bytes, offset);
}

// What a header says about its entry array, once the header has been checked.
struct GptHeader {
  std::uint64_t AlternateLba = 0;
  std::uint64_t EntryArrayLba = 0;
  std::uint32_t EntryCount = 0;
  std::uint32_t EntrySize = 0;
  std::uint32_t EntryArrayCrc = 0;

  [[nodiscard]] std::size_t ArrayBytes() const { return std::size_t{EntryCount} * EntrySize; }
};

[[nodiscard]] bool HeaderCrcMatches(std::span<const std::byte> sector, std::uint32_t headerSize) {
  const auto bytes = sector.first(headerSize);
  std::vector<std::byte> header(bytes.begin(), bytes.end());
  std::ranges::fill(std::span(header).subspan(kHeaderCrc, 4), std::byte{0});
  return disk::Crc32(header) == disk::Load32(sector, kHeaderCrc);
}

// The header in sector, read from sector number at of a disk of diskSectors sectors of
// sector.size() bytes; nullopt unless its signature, CRC and fields hold up.
[[nodiscard]] std::optional<GptHeader> ParseHeader(std::span<const std::byte> sector,
                                                   std::uint64_t at, std::uint64_t diskSectors) {
  if (!std::equal(kHeaderSignature.begin(), kHeaderSignature.end(), sector.begin(),
                  [](char c, std::byte b) { return static_cast<std::byte>(c) == b; })) {
    return std::nullopt;
  }
  const std::uint32_t headerSize = disk::Load32(sector, kHeaderSizeField);
  if (headerSize < kSmallestHeader || headerSize > sector.size()) return std::nullopt;
  if (!HeaderCrcMatches(sector, headerSize) || Load64(sector, kMyLba) != at) return std::nullopt;

  const GptHeader header{Load64(sector, kAlternateLba), Load64(sector, kEntryArrayLba),
                         disk::Load32(sector, kEntryCountField),
                         disk::Load32(sector, kEntrySizeField),
                         disk::Load32(sector, kEntryArrayCrc)};
  if (header.EntrySize < kEntryStep || header.EntrySize % kEntryStep != 0) return std::nullopt;
  if (std::uint64_t{header.EntryCount} * header.EntrySize > kMostEntryArrayBytes) {
    return std::nullopt;
  }
  const std::uint64_t arraySectors = (header.ArrayBytes() + sector.size() - 1) / sector.size();
  if (arraySectors > diskSectors || header.EntryArrayLba > diskSectors - arraySectors) {
    return std::nullopt;
  }
  return header;
}

[[nodiscard]] std::optional<GptHeader> ReadHeader(disk::TDevice& device, std::uint64_t at) {
  std::vector<std::byte> sector(device.BytesPerSector);
  if (at >= device.SizeInSectors ||
      !device.ReadSectors(static_cast<std::int64_t>(at), 1, sector, false)) {
    return std::nullopt;
  }
  return ParseHeader(sector, at, device.SizeInSectors);
}

// The used entries of an array, in entry order.
[[nodiscard]] std::vector<GptPartition> UsedEntries(std::span<const std::byte> array,
                                                    const GptHeader& header,
                                                    std::uint64_t diskSectors) {
  std::vector<GptPartition> partitions;
  for (std::uint32_t i = 0; i < header.EntryCount; ++i) {
    const auto entry = array.subspan(std::size_t{i} * header.EntrySize, header.EntrySize);
    GptPartition partition{Load64(entry, kEntryFirstLba), Load64(entry, kEntryLastLba), {}};
    std::ranges::copy(entry.subspan(kEntryType, partition.Type.size()), partition.Type.begin());
    const bool unused = std::all_of(partition.Type.begin(), partition.Type.end(),
                                    [](std::byte b) { return b == std::byte{0}; });
    if (unused || partition.LastSector < partition.FirstSector ||
        partition.FirstSector >= diskSectors) {
      continue;
    }
    partitions.push_back(partition);
  }
  return partitions;
}

// The partitions a checked header points at; nullopt when its array cannot be read or its CRC
// does not match.
[[nodiscard]] std::optional<std::vector<GptPartition>> ReadEntryArray(disk::TDevice& device,
                                                                      const GptHeader& header) {
  const std::size_t bytes = header.ArrayBytes();
  const std::size_t sectors = (bytes + device.BytesPerSector - 1) / device.BytesPerSector;
  std::vector<std::byte> array(sectors * device.BytesPerSector);
  if (sectors > 0 && !device.ReadSectors(static_cast<std::int64_t>(header.EntryArrayLba),
                                         static_cast<std::uint16_t>(sectors), array, false)) {
    return std::nullopt;
  }
  const auto entries = std::span<const std::byte>(array).first(bytes);
  if (disk::Crc32(entries) != header.EntryArrayCrc) return std::nullopt;
  return UsedEntries(entries, header, device.SizeInSectors);
}

[[nodiscard]] std::optional<std::vector<GptPartition>> ReadTableAt(disk::TDevice& device,
                                                                   std::uint64_t headerSector) {
  const auto header = ReadHeader(device, headerSector);
  if (!header) return std::nullopt;
  return ReadEntryArray(device, *header);
}

}  // namespace

std::optional<std::vector<GptPartition>> ReadGptPartitions(disk::TDevice& device) {
  if (device.BytesPerSector < kMbrSize || device.SizeInSectors < 3) return std::nullopt;
  constexpr std::uint64_t kPrimarySector = 1;
  const std::uint64_t lastSector = device.SizeInSectors - 1;
  const auto primary = ReadHeader(device, kPrimarySector);
  if (primary) {
    if (auto partitions = ReadEntryArray(device, *primary)) return partitions;
  }
  // The backup header is where an intact primary header says it is, else in the last sector.
  std::vector<std::uint64_t> backups;
  if (primary && primary->AlternateLba > kPrimarySector && primary->AlternateLba < lastSector) {
    backups.push_back(primary->AlternateLba);
  }
  backups.push_back(lastSector);
  for (const std::uint64_t at : backups) {
    if (auto partitions = ReadTableAt(device, at)) return partitions;
  }
  return std::nullopt;
}

bool HasProtectiveMbr(std::span<const std::byte> mbr) {
  if (mbr.size() < kMbrSize || mbr[kBootSignature] != std::byte{0x55} ||
      mbr[kBootSignature + 1] != std::byte{0xAA}) {
    return false;
  }
  for (std::size_t i = 0; i < kMbrEntryCount; ++i) {
    if (disk::Load8(mbr, kMbrFirstEntry + i * kMbrEntrySize + kMbrEntryType) == kProtectiveType) {
      return true;
    }
  }
  return false;
}

}  // namespace vestrand::fat
