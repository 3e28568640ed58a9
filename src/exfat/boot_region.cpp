/*
 * Recognizes exFAT boot regions on a device and works out where their volume starts. A region
 * passes through signature, layout and checksum tests, and failing one gives an empty result.
 * Since the main and backup regions look alike, a valid one is then placed by looking for the
 * allocation table where each case would put it. Reads go through ReadVolumeSectorsOf, because the
 * volume's sector size may differ from the device's.
 */
#include "exfat/boot_region.h"

#include <algorithm>
#include <vector>

#include "disk/little_endian.h"
#include "disk/volume_sectors.h"
#include "exfat/exfat_format.h"

namespace vestrand::exfat {
namespace {

using disk::Load16;
using disk::Load32;
using disk::Load64;
using disk::Load8;

constexpr std::uint32_t kMediaEntry = 0xFFFFFFF8;  // the table's entry 0

// Expects at least 512 bytes, which ParseBootSector checks first. The range that must be zero is
// where FAT volumes keep their parameter block, which helps tell the two apart.
bool HasSignatures(std::span<const std::byte> sector) {
  static constexpr std::uint8_t kJump[] = {0xEB, 0x76, 0x90};
  for (std::size_t i = 0; i < 3; ++i) {
    if (Load8(sector, boot::kJumpBoot + i) != kJump[i]) return false;
  }
  if (!HasExFatName(sector)) return false;
  if (Load16(sector, boot::kBootSignature) != 0xAA55) return false;
  const auto zero = sector.subspan(boot::kMustBeZero, boot::kMustBeZeroLength);
  return std::all_of(zero.begin(), zero.end(), [](std::byte b) { return b == std::byte{0}; });
}

// Looks only at entry 0 of the table, in the first FAT sector counted from base. A failed read
// counts as no table.
bool IsTableStart(disk::TDevice& device, std::uint64_t base, const Geometry& layout) {
  std::vector<std::byte> sector(layout.BytesPerSector);
  return disk::ReadVolumeSectorsOf(device, base, layout.BytesPerSector, layout.FatOffset, 1, sector,
                                   false) &&
         Load32(sector, 0) == kMediaEntry;
}

}  // namespace

// A span too short to hold the name gives false, with nothing read past its end.
bool HasExFatName(std::span<const std::byte> sector) {
  static constexpr char kName[] = "EXFAT   ";
  if (sector.size() < boot::kFileSystemName + 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (Load8(sector, boot::kFileSystemName + i) != static_cast<std::uint8_t>(kName[i])) {
      return false;
    }
  }
  return true;
}

// The name alone is enough here, so a boot sector with damaged fields or a wrong checksum still
// marks a start. Only without the name is the backup region searched for.
bool IsVolumeStart(disk::TDevice& device, std::uint64_t first) {
  std::vector<std::byte> sector(std::max<std::size_t>(device.BytesPerSector, 512));
  if (device.BytesPerSector == 0 ||
      !disk::ReadVolumeSectorsOf(device, first, device.BytesPerSector, 0, 1, sector, false)) {
    return false;
  }
  if (HasExFatName(sector)) return true;
  // A damaged boot sector: the backup region lies twelve volume sectors in, whose size only the
  // region itself tells, so each sector size an exFAT volume may have is tried.
  for (std::uint32_t shift = boot::kSmallestSectorShift; shift <= boot::kLargestSectorShift;
       ++shift) {
    // For 4096-byte sectors the backup lies 49152 bytes in, 96 sectors of a 512-byte device. On a
    // 4096-byte device the 512-byte case gives 6144 bytes, which is no whole number of sectors,
    // and is skipped.
    const std::uint64_t backupBytes = std::uint64_t{boot::kBackupRegion} << shift;
    if (backupBytes % device.BytesPerSector != 0) continue;
    const auto found = RecognizeBootRegion(device, first + backupBytes / device.BytesPerSector);
    // The region must be a backup that leads back to exactly this start; a main region of another
    // volume lying there does not count.
    if (found && found->FromBackup && found->BaseSector == first) return true;
  }
  return false;
}

// Gives a zero-based index. The flag is ignored when there is only one FAT.
std::uint32_t Geometry::ActiveFat() const {
  return NumberOfFats == 2 && (VolumeFlags & boot::kActiveFatFlag) != 0 ? 1 : 0;
}

// Checks the fields against each other but not the checksum, which needs the whole region.
std::optional<Geometry> ParseBootSector(std::span<const std::byte> sector) {
  if (sector.size() < 512 || !HasSignatures(sector)) return std::nullopt;
  const std::uint32_t sectorShift = Load8(sector, boot::kBytesPerSectorShift);
  const std::uint32_t clusterShift = Load8(sector, boot::kSectorsPerClusterShift);
  // The sector shift is tested first, so that the subtraction only runs with a value in range.
  // Shifts of 9 and 3 mean 512-byte sectors and 4096-byte clusters.
  if (sectorShift < boot::kSmallestSectorShift || sectorShift > boot::kLargestSectorShift ||
      clusterShift > boot::kLargestClusterShift - sectorShift) {
    return std::nullopt;
  }
  Geometry g;
  g.BytesPerSector = 1u << sectorShift;
  g.SectorsPerCluster = 1u << clusterShift;
  g.BytesPerCluster = g.BytesPerSector << clusterShift;
  g.VolumeLength = Load64(sector, boot::kVolumeLength);
  g.FatOffset = Load32(sector, boot::kFatOffset);
  g.FatLength = Load32(sector, boot::kFatLength);
  g.ClusterHeapOffset = Load32(sector, boot::kClusterHeapOffset);
  g.ClusterCount = Load32(sector, boot::kClusterCount);
  g.RootCluster = Load32(sector, boot::kFirstClusterOfRoot);
  g.SerialNumber = Load32(sector, boot::kVolumeSerialNumber);
  g.VolumeFlags = Load16(sector, boot::kVolumeFlags);
  g.NumberOfFats = Load8(sector, boot::kNumberOfFats);

  // The layout in order: both boot regions, the FAT copies, the cluster heap, all inside the
  // volume, and a FAT large enough for every cluster.
  const std::uint64_t fatsEnd =
      std::uint64_t{g.FatOffset} + std::uint64_t{g.FatLength} * g.NumberOfFats;
  // Widened to 64 bits before the shift, as a large cluster count times the cluster size can pass
  // 32 bits.
  const std::uint64_t heapEnd =
      g.ClusterHeapOffset + (std::uint64_t{g.ClusterCount} << clusterShift);
  // Two reserved entries precede the first cluster's, so 1000 clusters need 1002 entries, and the
  // valid cluster numbers run from 2 to 1001. That is also why the root cluster may be as high as
  // the count plus 1.
  const std::uint64_t tableBytes = (std::uint64_t{g.ClusterCount} + 2) * fat_entry::kBytes;
  const bool sound = (g.NumberOfFats == 1 || g.NumberOfFats == 2) &&
                     g.FatOffset >= boot::kFirstFatSector && g.FatLength > 0 &&
                     std::uint64_t{g.FatLength} * g.BytesPerSector >= tableBytes &&
                     g.ClusterHeapOffset >= fatsEnd && g.ClusterCount > 0 &&
                     g.ClusterCount <= fat_entry::kMostClusters && heapEnd <= g.VolumeLength &&
                     g.RootCluster >= fat_entry::kFirstDataCluster &&
                     g.RootCluster <= std::uint64_t{g.ClusterCount} + 1;
  if (!sound) return std::nullopt;
  return g;
}

// Sums the sectors before the checksum sector, or as much of them as the region holds. The volume
// flags and the percentage in use are left out because they change in use without the checksum
// being rewritten.
std::uint32_t BootChecksum(std::span<const std::byte> region, std::uint32_t bytesPerSector) {
  const std::size_t length =
      std::min<std::size_t>(region.size(), std::size_t{boot::kChecksumSector} * bytesPerSector);
  std::uint32_t checksum = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (i == boot::kVolumeFlags || i == boot::kVolumeFlags + 1 || i == boot::kPercentInUse) {
      continue;
    }
    checksum = AddToChecksum32(checksum, Load8(region, i));
  }
  return checksum;
}

// The boot sector has to be parsed first: its sector size tells where the checksum sector lies and
// how long the region must be.
std::optional<Geometry> CheckBootRegion(std::span<const std::byte> region) {
  auto layout = ParseBootSector(region);
  if (!layout) return std::nullopt;
  const std::size_t sectorBytes = layout->BytesPerSector;
  if (region.size() < boot::kRegionSectors * sectorBytes) return std::nullopt;
  const std::uint32_t checksum = BootChecksum(region, layout->BytesPerSector);
  const auto stored = region.subspan(boot::kChecksumSector * sectorBytes, sectorBytes);
  // The checksum sector repeats one 32-bit value throughout, 128 times in 512 bytes, and a single
  // differing copy refuses the region.
  for (std::size_t at = 0; at < sectorBytes; at += 4) {
    if (Load32(stored, at) != checksum) return std::nullopt;
  }
  return layout;
}

std::optional<Geometry> ReadBootRegion(disk::TDevice& device, std::uint64_t sector, bool prompt) {
  // The boot sector first, for the sector size the rest of the region is read in.
  std::vector<std::byte> first(std::max<std::size_t>(device.BytesPerSector, 512));
  // One device sector is enough even when the volume's sectors are larger, since the fields parsed
  // lie in the first 512 bytes.
  if (!disk::ReadVolumeSectorsOf(device, sector, device.BytesPerSector, 0, 1, first, prompt)) {
    return std::nullopt;
  }
  const auto layout = ParseBootSector(first);
  if (!layout) return std::nullopt;
  // ParseBootSector has limited the sector size, so a damaged sector cannot make this buffer huge.
  std::vector<std::byte> region(std::size_t{boot::kRegionSectors} * layout->BytesPerSector);
  if (!disk::ReadVolumeSectorsOf(device, sector, layout->BytesPerSector, 0, boot::kRegionSectors,
                                 region, prompt)) {
    return std::nullopt;
  }
  return CheckBootRegion(region);
}

// The main position is tried first, then the backup one.
std::optional<FoundVolume> RecognizeBootRegion(disk::TDevice& device, std::uint64_t sector) {
  const auto layout = ReadBootRegion(device, sector, false);
  if (!layout) return std::nullopt;
  FoundVolume found{sector, false, *layout};
  if (IsTableStart(device, sector, *layout)) return found;
  const std::uint64_t backupBytes = std::uint64_t{boot::kBackupRegion} * layout->BytesPerSector;
  // The device's sector size is not 0 here, as the read above would have failed.
  const std::uint64_t backupDeviceSectors = backupBytes / device.BytesPerSector;
  // The comparison keeps the subtraction from wrapping near the start of the device. With 512-byte
  // sectors, a backup at sector 2060 gives a volume start of 2048.
  if (backupBytes % device.BytesPerSector == 0 && sector >= backupDeviceSectors &&
      IsTableStart(device, sector - backupDeviceSectors, *layout)) {
    found.BaseSector = sector - backupDeviceSectors;
    found.FromBackup = true;
  }
  // With a table at neither place, the region is still reported, as a main one at its own sector.
  return found;
}

}  // namespace vestrand::exfat
