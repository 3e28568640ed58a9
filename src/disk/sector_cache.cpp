/*
 * Answers sector requests from slots cut out of one allocation, matching them by device address
 * and sector range. A refill takes a slot from ChooseSlotToRefill, reads into FillBuffer and calls
 * CommitFill, which trades buffers instead of copying.
 */
#include "disk/sector_cache.h"

#include <cstring>
#include <utility>

namespace vestrand::disk {

SectorCache::SectorCache() : storage_(new std::byte[(kSlotCount + 1) * kSlotBytes]) {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    slots_[i].Data = std::span<std::byte>(storage_.get() + i * kSlotBytes, kSlotBytes);
  }
  spare_ = std::span<std::byte>(storage_.get() + kSlotCount * kSlotBytes, kSlotBytes);
}

bool SectorCache::CopyFromCache(const TDevice& device, std::uint32_t bytesPerSector,
                                SectorRequest& request) {
  TCacheSlot* hit = nullptr;
  for (auto& slot : slots_) {
    // A negative sector never hits: the comparison is made on the signed value first.
    const bool holds = hit == nullptr && slot.Owner == &device && request.Sector >= 0 &&
                       slot.FirstSector <= static_cast<std::uint64_t>(request.Sector) &&
                       static_cast<std::uint64_t>(request.Sector) <= slot.LastSector;
    // Only the first match is a hit; a later slot holding the same sector ages like the rest, and
    // a miss ages them all.
    if (holds) {
      hit = &slot;
    } else if (slot.Age > 0) {
      --slot.Age;
    }
  }
  if (hit == nullptr) return false;
  if (hit->Age < kMaxAge) ++hit->Age;

  const auto sector = static_cast<std::uint64_t>(request.Sector);
  // With sectors 100 to 4195 held, a request for 10 from 4190 gets 6 and becomes 4 from 4196,
  // returning false.
  const std::uint64_t available = hit->LastSector - sector + 1;
  const bool whole = request.Count <= available;
  const auto served = static_cast<std::uint16_t>(whole ? request.Count : available);
  const std::size_t bytes = std::size_t{served} * bytesPerSector;
  std::memcpy(request.Buffer.data(),
              hit->Data.data() + (sector - hit->FirstSector) * bytesPerSector, bytes);
  if (!whole) {
    request.Sector += served;
    request.Count = static_cast<std::uint16_t>(request.Count - served);
    request.Buffer = request.Buffer.subspan(bytes);
  }
  return whole;
}

std::size_t SectorCache::ChooseSlotToRefill(const std::array<TCacheSlot, kSlotCount>& slots) {
  std::size_t chosen = 0;
  std::uint8_t lowest = kMaxAge;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    // The strict comparison keeps the first of equal ages: 15, 3, 7, 3 chooses slot 1.
    if (slots[i].Age < lowest) {
      lowest = slots[i].Age;
      chosen = i;
    }
  }
  return chosen;
}

void SectorCache::CommitFill(std::size_t slot, const TDevice& owner, std::uint64_t firstSector,
                             std::uint64_t lastSector) {
  TCacheSlot& target = slots_[slot];
  // The replaced data's storage becomes the next spare, so a span taken from FillBuffer earlier
  // now points at live data.
  std::swap(target.Data, spare_);
  target.Owner = &owner;
  target.Age = kMaxAge;
  target.FirstSector = firstSector;
  target.LastSector = lastSector;
}

void SectorCache::Forget(const TDevice& device) {
  for (auto& slot : slots_) {
    if (slot.Owner == &device) {
      // Slots match by address, so a device later created at the same address would otherwise hit
      // old data.
      slot.Owner = nullptr;
      slot.Age = 0;
    }
  }
}

}  // namespace vestrand::disk
