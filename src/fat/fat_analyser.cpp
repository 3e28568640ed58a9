#include "fat/fat_analyser.h"

#include "fat/fat_drive.h"

namespace vestrand::fat {
namespace {

// The first value of the bad range for each type; everything above the bad range ends a chain.
struct Thresholds {
  std::uint32_t FirstBad;
  std::uint32_t FirstEnd;
};

constexpr Thresholds ThresholdsOf(FatType type) {
  switch (type) {
    case FatType::Fat12: return {0xFF1, 0xFF8};
    case FatType::Fat16: return {0xFFF1, 0xFFF8};
    case FatType::Fat32: return {0x0FFFFFF1, 0x0FFFFFF8};
    case FatType::Unknown: break;
  }
  return {0, 0};
}

}  // namespace

FatEntryClass TFATAnalyser::ClassifyFATEntry(FatType type, std::uint32_t value) {
  if (value == 0) return FatEntryClass::Free;
  if (type == FatType::Unknown) return FatEntryClass::Next;
  const Thresholds limits = ThresholdsOf(type);
  if (value >= limits.FirstEnd) return FatEntryClass::End;
  if (value >= limits.FirstBad) return FatEntryClass::Bad;
  return FatEntryClass::Next;
}

bool TFATAnalyser::IsBootSector(std::span<const std::byte> sector) {
  constexpr std::size_t kSignature = 510;
  if (sector.size() < kSignature + 2) return false;
  const std::uint16_t bytesPerSector = disk::Load16(sector, boot::kBytesPerSector);
  return sector[0] == std::byte{0xEB} && sector[kSignature] == std::byte{0x55} &&
         sector[kSignature + 1] == std::byte{0xAA} &&
         (bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
          bytesPerSector == 4096 || bytesPerSector == 8192);
}

std::string TFATAnalyser::FormatShortName(const DirectoryRecord& record) {
  const auto keep = [](std::byte b) { return b != std::byte{' '}; };
  std::string base;
  std::string extension;
  for (std::size_t i = 0; i < record::kNameLength; ++i) {
    const std::byte b = record.Bytes[record::kName + i];
    if (!keep(b)) continue;
    (i < record::kBaseLength ? base : extension).push_back(static_cast<char>(b));
  }
  return extension.empty() ? base : base + "." + extension;
}

bool TFATAnalyser::IsDirectoryStart(TFATdrive& drive, std::uint32_t cluster, std::int64_t sector) {
  DirectoryCursor cursor;
  cursor.Cluster = cluster;
  cursor.Sector = sector;
  for (const char* expected : {".", ".."}) {
    DirectoryRecord record;
    if (!drive.GetNextRecord(cursor, record) || !record.IsFolder() ||
        FormatShortName(record) != expected) {
      return false;
    }
  }
  return true;
}

}  // namespace vestrand::fat
