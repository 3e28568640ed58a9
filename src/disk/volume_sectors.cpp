/*
 * Turns a run of volume sectors into device sectors and reads them through the device, whose reads
 * take a 16-bit count. When a volume sector is a whole number of device sectors the data goes
 * straight into the caller's buffer, otherwise through a temporary one.
 */
#include "disk/volume_sectors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace vestrand::disk {
namespace {

// Splits the run into pieces: 100000 sectors go as 65535 and 34465. When a later piece fails, the
// earlier ones stay in the buffer although the result is false.
bool ReadDeviceSectors(TDevice& device, std::uint64_t first, std::uint64_t count,
                       std::span<std::byte> buffer, bool prompt) {
  constexpr std::uint64_t kMostPerRead = std::numeric_limits<std::uint16_t>::max();
  while (count > 0) {
    const auto piece = static_cast<std::uint16_t>(std::min(count, kMostPerRead));
    if (first > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        !device.ReadSectors(static_cast<std::int64_t>(first), piece, buffer, prompt)) {
      return false;
    }
    buffer = buffer.subspan(std::size_t{piece} * device.BytesPerSector);
    first += piece;
    count -= piece;
  }
  return true;
}

}  // namespace

bool ReadVolumeSectorsOf(TDevice& device, std::uint64_t base, std::uint32_t volumeSectorBytes,
                         std::uint64_t sector, std::uint64_t count, std::span<std::byte> buffer,
                         bool prompt) {
  const std::uint32_t deviceBytes = device.BytesPerSector;
  if (volumeSectorBytes == 0 || deviceBytes == 0) return false;
  // Dividing instead of multiplying keeps a huge count from overflowing, and bounds the product
  // below by the buffer's size.
  if (count > buffer.size() / volumeSectorBytes) return false;
  // No device holds 2^51 sectors; a crafted number that large would overflow the byte offsets.
  constexpr std::uint64_t kFarthestSector = std::uint64_t{1} << 51;
  if (sector >= kFarthestSector || base >= kFarthestSector) return false;
  const std::uint64_t bytes = count * volumeSectorBytes;
  if (bytes == 0) return true;
  const std::uint64_t offset = sector * volumeSectorBytes;
  // With 4096-byte volume sectors on a 512-byte device, volume sector 3 starts at byte 12288,
  // which is device sector base + 24.
  if (volumeSectorBytes % deviceBytes == 0) {
    return ReadDeviceSectors(device, base + offset / deviceBytes, bytes / deviceBytes,
                             buffer.first(bytes), prompt);
  }
  // Volume sectors smaller than the device's: read the device sectors around them.
  const std::uint64_t first = offset / deviceBytes;
  // Needs bytes above 0, as ensured earlier. Two 512-byte sectors from sector 7 on a 4096-byte
  // device cover bytes 3584 to 4607, so device sectors 0 and 1 are read and the copy starts at
  // 3584.
  const std::uint64_t last = (offset + bytes - 1) / deviceBytes;
  std::vector<std::byte> whole((last - first + 1) * deviceBytes);
  if (!ReadDeviceSectors(device, base + first, last - first + 1, whole, prompt)) return false;
  std::memcpy(buffer.data(), whole.data() + offset % deviceBytes, bytes);
  return true;
}

}  // namespace vestrand::disk
