// A sector read cache: four slots of 2 MiB shared by the devices of one engine.
//
// Long sequential scans (the lost data scan, the lost drive search) switch caching on for their
// device, so each device read fills a whole slot and the following requests are served from memory.
// Slots age: each lookup adds one point (up to 15) to the slot it hits and takes one from every
// other slot (down to 0); a refill replaces the first slot with the lowest age. The storage, and
// one spare slot a fill is read into, is allocated once; a read allocates nothing. A failed fill
// leaves the slot it would have replaced exactly as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vestrand::disk {

class TDevice;

struct TCacheSlot {
  const TDevice* Owner = nullptr;  // none when the slot is empty
  std::uint8_t Age = 0;            // 0..15, 15 just after a fill
  std::uint64_t FirstSector = 0;   // absolute sector of the first sector held
  std::uint64_t LastSector = 0;    // absolute sector of the last sector held (inclusive)
  std::span<std::byte> Data;       // kSlotBytes of storage
};

// A read request that a partial cache hit moves forward.
struct SectorRequest {
  std::int64_t Sector = 0;
  std::uint16_t Count = 0;
  std::span<std::byte> Buffer;
};

class SectorCache {
 public:
  static constexpr std::size_t kSlotCount = 4;
  static constexpr std::size_t kSlotBytes = 2 * 1024 * 1024;
  static constexpr std::uint8_t kMaxAge = 15;

  SectorCache();
  SectorCache(const SectorCache&) = delete;
  SectorCache& operator=(const SectorCache&) = delete;

  // The switch the engine sets from its settings; off means every read goes to the disk.
  bool Enabled = false;

  [[nodiscard]] const std::array<TCacheSlot, kSlotCount>& Slots() const { return slots_; }

  // Serves what the first slot holding the request's sector has, ageing the slots as it goes, and
  // moves the request past the part served. True when the whole request was served.
  bool CopyFromCache(const TDevice& device, std::uint32_t bytesPerSector, SectorRequest& request);

  // The slot a refill replaces: the first one with the lowest age (slot 0 when all are at 15).
  [[nodiscard]] std::size_t ChooseSlotToRefill() const { return ChooseSlotToRefill(slots_); }
  [[nodiscard]] static std::size_t ChooseSlotToRefill(
      const std::array<TCacheSlot, kSlotCount>& slots);

  // Where a fill is read to; CommitFill then makes it the given slot's data.
  [[nodiscard]] std::span<std::byte> FillBuffer() { return spare_; }
  void CommitFill(std::size_t slot, const TDevice& owner, std::uint64_t firstSector,
                  std::uint64_t lastSector);

  // Empties every slot the device owns.
  void Forget(const TDevice& device);

 private:
  std::unique_ptr<std::byte[]> storage_;
  std::array<TCacheSlot, kSlotCount> slots_;
  std::span<std::byte> spare_;
};

}  // namespace vestrand::disk
