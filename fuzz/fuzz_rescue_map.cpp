// A disk copy's map as a user may hand it over: any text, from this program, from GNU ddrescue or
// from anywhere else. What reads as a map must print as text that reads back as the same map,
// and marking blocks in it must keep its blocks back to back and merged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "disk/rescue_map.h"

namespace {

using vestrand::disk::BlockStatus;
using vestrand::disk::MapBlock;
using vestrand::disk::RescueMap;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Blocks back to back from 0 to the map's size, none empty, no two neighbours alike.
void CheckBlocks(const RescueMap& map) {
  std::uint64_t end = 0;
  bool first = true;
  BlockStatus previous = BlockStatus::NonTried;
  map.ForEach([&](const MapBlock& block) {
    Require(block.Position == end && block.Size > 0);
    Require(first || block.Status != previous);
    end = block.End();
    previous = block.Status;
    first = false;
  });
  Require(end == map.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto map = RescueMap::Parse(text, error);
  if (!map) return 0;
  CheckBlocks(*map);
  auto again = RescueMap::Parse(map->Format("fuzz"), error);
  Require(again.has_value() && again->Size() == map->Size() &&
          again->BlockCount() == map->BlockCount());
  // Mark a few ranges taken from the input itself, as a copy does while it reads.
  const std::uint64_t mapSize = map->Size();
  if (mapSize == 0) return 0;
  for (std::size_t i = 0; i + 2 < size && i < 48; i += 3) {
    const std::uint64_t position = (std::uint64_t{data[i]} << 8 | data[i + 1]) * mapSize / 65536;
    const std::uint64_t length = (std::uint64_t{data[i + 2]} + 1) * (mapSize / 256 + 1);
    constexpr BlockStatus kStatuses[] = {BlockStatus::NonTried, BlockStatus::NonTrimmed,
                                         BlockStatus::NonScraped, BlockStatus::BadSector,
                                         BlockStatus::Finished};
    map->Mark(position, length, kStatuses[data[i] % 5]);
    CheckBlocks(*map);
  }
  return 0;
}
