// A whole disk: its master boot record with the chain of extended partitions, or the GUID
// partition table it protects, each partition opened as a drive. The disk is read with the sector
// size the device scan picks (512, or 4096 when its GPT says so) and, when the first byte of the
// input is odd, once more as a disk of 4096-byte sectors.
#include "fuzz_engine.h"

namespace {

constexpr std::uint32_t kLargeSectors = 4096;

void ReadDisk(std::span<const std::uint8_t> input, std::optional<std::uint32_t> sectorSize) {
  vestrand::fuzz::FuzzEngine engine(input);
  if (vestrand::disk::TDevice* device = engine.OpenDevice(sectorSize)) {
    engine.AddDrives(*device, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  ReadDisk(input, std::nullopt);
  if (!input.empty() && (input[0] & 1) != 0) ReadDisk(input, kLargeSectors);
  return 0;
}
