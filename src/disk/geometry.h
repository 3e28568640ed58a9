// The result of a geometry query: what a disk or volume tells about its size and layout.
#pragma once

#include <cstdint>

namespace vestrand::disk {

// Medium kinds as the geometry queries report them.
enum class GeometryKind : std::uint16_t {
  Unknown = 0,
  Floppy = 1,
  Removable = 2,
  Fixed = 3,
  CdRom = 4
};

struct TDriveGeometry {
  GeometryKind Kind = GeometryKind::Unknown;
  std::uint16_t Removable = 0;  // 1 when the medium can be taken out
  std::uint32_t Heads = 0;      // 0 where the device reports no CHS layout
  std::uint32_t Cylinders = 0;
  std::uint32_t SectorsPerTrack = 0;
  std::uint32_t BytesPerSector = 512;
  std::uint64_t TotalSectors = 0;  // 64-bit: disks beyond 2 TiB have more than 2^32 sectors
};

}  // namespace vestrand::disk
