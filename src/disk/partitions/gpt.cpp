#include "disk/partitions/gpt.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "disk/crc32.h"
#include "disk/helpers.h"
#include "disk/little_endian.h"

namespace vestrand::disk::partitions {
namespace {

// The smallest sector a GPT disk can have.
constexpr std::size_t kSmallestSector = 512;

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
static_assert(kMostEntryArrayBytes / kSmallestSector <= std::numeric_limits<std::uint16_t>::max(),
              "one read fetches the whole array");

// An entry: type GUID, then (after the partition's own GUID) its first and last sector.
constexpr std::size_t kEntryType = 0;
constexpr std::size_t kEntryFirstLba = 32;
constexpr std::size_t kEntryLastLba = 40;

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
  return Crc32(header) == Load32(sector, kHeaderCrc);
}

// The header in sector, read from sector number at of a disk of diskSectors sectors of
// sector.size() bytes; nullopt unless its signature, CRC and fields hold up.
[[nodiscard]] std::optional<GptHeader> ParseHeader(std::span<const std::byte> sector,
                                                   std::uint64_t at, std::uint64_t diskSectors) {
  if (!MatchesAt(sector, kHeaderSignature)) return std::nullopt;
  const std::uint32_t headerSize = Load32(sector, kHeaderSizeField);
  if (headerSize < kSmallestHeader || headerSize > sector.size()) return std::nullopt;
  if (!HeaderCrcMatches(sector, headerSize) || Load64(sector, kMyLba) != at) return std::nullopt;

  const GptHeader header{Load64(sector, kAlternateLba), Load64(sector, kEntryArrayLba),
                         Load32(sector, kEntryCountField), Load32(sector, kEntrySizeField),
                         Load32(sector, kEntryArrayCrc)};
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

[[nodiscard]] std::optional<GptHeader> ReadHeader(TDevice& device, std::uint64_t at) {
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
[[nodiscard]] std::optional<std::vector<GptPartition>> ReadEntryArray(TDevice& device,
                                                                      const GptHeader& header) {
  const std::size_t bytes = header.ArrayBytes();
  const std::size_t sectors = (bytes + device.BytesPerSector - 1) / device.BytesPerSector;
  std::vector<std::byte> array(sectors * device.BytesPerSector);
  if (sectors > 0 && !device.ReadSectors(static_cast<std::int64_t>(header.EntryArrayLba),
                                         static_cast<std::uint16_t>(sectors), array, false)) {
    return std::nullopt;
  }
  const auto entries = std::span<const std::byte>(array).first(bytes);
  if (Crc32(entries) != header.EntryArrayCrc) return std::nullopt;
  return UsedEntries(entries, header, device.SizeInSectors);
}

[[nodiscard]] std::optional<std::vector<GptPartition>> ReadTableAt(TDevice& device,
                                                                   std::uint64_t headerSector) {
  const auto header = ReadHeader(device, headerSector);
  if (!header) return std::nullopt;
  return ReadEntryArray(device, *header);
}

}  // namespace

std::optional<std::vector<GptPartition>> ReadGptPartitions(TDevice& device) {
  if (device.BytesPerSector < kSmallestSector || device.SizeInSectors < 3) return std::nullopt;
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

bool HasGptSignatureAt(TDevice& device, std::uint64_t byteOffset) {
  if (device.BytesPerSector == 0) return false;
  const std::uint64_t first = byteOffset / device.BytesPerSector;
  const std::uint64_t end =
      (byteOffset + kHeaderSignature.size() + device.BytesPerSector - 1) / device.BytesPerSector;
  if (end > device.SizeInSectors) return false;
  std::vector<std::byte> bytes((end - first) * device.BytesPerSector);
  return device.ReadSectors(static_cast<std::int64_t>(first),
                            static_cast<std::uint16_t>(end - first), bytes, false) &&
         MatchesAt(std::span<const std::byte>(bytes).subspan(byteOffset % device.BytesPerSector),
                   kHeaderSignature);
}

}  // namespace vestrand::disk::partitions
