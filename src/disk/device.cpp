#include "disk/device.h"

#include <algorithm>
#include <vector>

namespace vestrand::disk {
namespace {

constexpr std::uint64_t kSmallestCachedDevice = 2048;  // sectors
constexpr std::uint64_t kMeasureMs = 100;

}  // namespace

TDevice::TDevice(SectorLayers& layers, SectorCache& cache) : layers_(layers), cache_(cache) {}

TDevice::~TDevice() {
  cache_.Forget(*this);
}

bool TDevice::ReadThroughLayer(std::uint64_t sector, std::uint16_t count,
                               std::span<std::byte> buffer, bool prompt) {
  const SectorReadResult result =
      layers_.Layer(AccessMethod).Read(DriveNumber, sector, count, BytesPerSector, prompt, buffer);
  zeroFilledSectors_ += result.ZeroFilledSectors;
  if (result.Aborted) ++abortedReads_;
  return result.Ok;
}

bool TDevice::ReadDirect(const SectorRequest& request, bool prompt) {
  if (request.Sector < 0) {
    std::fill(request.Buffer.begin(), request.Buffer.end(), std::byte{0});
    return false;
  }
  return ReadThroughLayer(static_cast<std::uint64_t>(request.Sector), request.Count, request.Buffer,
                          prompt);
}

bool TDevice::ReadSectors(std::int64_t sector, std::uint16_t count, std::span<std::byte> buffer,
                          bool prompt) {
  if (buffer.size() < std::size_t{count} * BytesPerSector) return false;
  SectorRequest request{sector, count, buffer.first(std::size_t{count} * BytesPerSector)};
  const bool cached = cache_.Enabled && CacheEnabled && CacheBlock > 0 && sector >= 0 &&
                      static_cast<std::uint64_t>(sector) < SizeInSectors &&
                      std::size_t{CacheBlock} * BytesPerSector <= SectorCache::kSlotBytes;
  return cached ? ReadThroughCache(request, prompt) : ReadDirect(request, prompt);
}

bool TDevice::ReadThroughCache(SectorRequest request, bool prompt) {
  if (cache_.CopyFromCache(*this, BytesPerSector, request)) return true;

  // A partial hit may have moved the request to the device's end; nothing there to fill from.
  // Nor is a stretch whose fill failed filled again: that would read its bad sectors once for
  // every request that follows in it.
  const auto first = static_cast<std::uint64_t>(request.Sector);
  if (first >= SizeInSectors || (first >= failedFillFirst_ && first < failedFillEnd_)) {
    return ReadDirect(request, prompt);
  }
  const auto length =
      static_cast<std::uint16_t>(std::min<std::uint64_t>(CacheBlock, SizeInSectors - first));

  const std::size_t slot = cache_.ChooseSlotToRefill();
  const auto fill = cache_.FillBuffer().first(std::size_t{length} * BytesPerSector);
  // A fill that fails is not asked about: it reaches beyond the request. The request itself is
  // then read directly, and only its own sectors can bring up the prompt.
  if (!ReadThroughLayer(first, length, fill, false)) {
    failedFillFirst_ = first;
    failedFillEnd_ = first + length;
    return ReadDirect(request, prompt);
  }
  cache_.CommitFill(slot, *this, first, first + length - 1);

  if (cache_.CopyFromCache(*this, BytesPerSector, request)) return true;
  return ReadDirect(request, prompt);
}

void TDevice::TuneCacheBlock(const platform::MillisecondClock& clock) {
  CacheBlock = 0;
  if (SizeInSectors < kSmallestCachedDevice) return;
  SetCaching(false);
  std::vector<std::byte> sector(BytesPerSector);
  if (!ReadSectors(0, 1, sector, false)) return;

  // Single-sector reads from the start for 100 ms, or until ten times the reads fill a whole
  // slot, after which more reads cannot change the result (and never reach the device's end).
  const std::uint64_t slotSectors = SectorCache::kSlotBytes / BytesPerSector;
  const std::uint64_t start = clock.NowMs();
  std::uint64_t reads = 0;
  bool ok = true;
  while (ok && 10 * reads < slotSectors && clock.NowMs() < start + kMeasureMs) {
    ok = ReadSectors(static_cast<std::int64_t>(reads), 1, sector, false);
    ++reads;
  }
  if (!ok) return;
  const std::uint64_t block = reads <= 1 ? 1 : 10 * reads;
  CacheBlock = static_cast<std::uint32_t>(std::min(block, slotSectors));
}

}  // namespace vestrand::disk
