// The exFAT boot region: recognising it, checking its checksum sector, and the volume layout it
// describes. The lost drive search uses RecognizeBootRegion at any sector of a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "disk/device.h"

namespace vestrand::exfat {

// The layout a boot sector describes. Sector numbers count the volume's own sectors from its
// first; clusters 2 to ClusterCount + 1 hold data.
struct Geometry {
  std::uint32_t BytesPerSector = 0;
  std::uint32_t SectorsPerCluster = 0;
  std::uint32_t BytesPerCluster = 0;
  std::uint64_t VolumeLength = 0;  // sectors
  std::uint32_t FatOffset = 0;
  std::uint32_t FatLength = 0;
  std::uint32_t ClusterHeapOffset = 0;
  std::uint32_t ClusterCount = 0;
  std::uint32_t RootCluster = 0;
  std::uint8_t NumberOfFats = 0;
  std::uint16_t VolumeFlags = 0;
  std::uint32_t SerialNumber = 0;

  // The FAT in use: the second only on a volume with two whose flags choose it.
  [[nodiscard]] std::uint32_t ActiveFat() const;
};

// The geometry of an exFAT boot sector (at least 512 bytes) whose fields describe a volume that
// can exist: the signatures, the zero field, sector and cluster sizes in range, the FAT and the
// cluster heap inside the volume and in order, and the root folder's cluster among the data
// clusters. The checksum is not looked at here. Empty otherwise.
[[nodiscard]] std::optional<Geometry> ParseBootSector(std::span<const std::byte> sector);

// The checksum of the region's first eleven sectors (bytesPerSector each), leaving out the volume
// flags and the percentage in use, which change while the volume is used.
[[nodiscard]] std::uint32_t BootChecksum(std::span<const std::byte> region,
                                         std::uint32_t bytesPerSector);

// The geometry of a whole boot region (twelve sectors) whose boot sector parses and whose
// checksum sector repeats the checksum of the other eleven in every four bytes.
[[nodiscard]] std::optional<Geometry> CheckBootRegion(std::span<const std::byte> region);

// Reads the boot region whose first sector is the device's sector `sector` and checks it.
[[nodiscard]] std::optional<Geometry> ReadBootRegion(disk::TDevice& device, std::uint64_t sector,
                                                     bool prompt);

// An exFAT volume found by a boot region at some sector of a disk.
struct FoundVolume {
  std::uint64_t BaseSector = 0;  // device sector of the volume's first sector
  bool FromBackup = false;       // the region found is the backup, twelve volume sectors in
  Geometry Layout;
};

// Recognises a sound boot region, main or backup, at the device's sector `sector` and works out
// where its volume begins: at that sector when the allocation table starts there as a table
// starts (media entry F8 FF FF FF), twelve volume sectors earlier when it does from there. A
// region that is sound but whose table is found at neither place counts as a main region. Reads
// without the read-error prompt; empty when there is no sound region or it cannot be read.
[[nodiscard]] std::optional<FoundVolume> RecognizeBootRegion(disk::TDevice& device,
                                                             std::uint64_t sector);

// True when the sector carries the exFAT file system name ("EXFAT   " from byte 3), as the
// boot sector of every exFAT volume does.
[[nodiscard]] bool HasExFatName(std::span<const std::byte> sector);

// True when an exFAT volume begins at the device's sector `first`: its boot sector names exFAT,
// or, the boot sector being damaged, a sound backup boot region of a volume beginning there lies
// twelve volume sectors in. Reads without the read-error prompt.
[[nodiscard]] bool IsVolumeStart(disk::TDevice& device, std::uint64_t first);

}  // namespace vestrand::exfat
