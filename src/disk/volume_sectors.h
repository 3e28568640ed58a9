// Reading a volume's sectors from its device when the two may count sectors of different sizes
// (a volume of 4096-byte sectors on an image read in 512-byte ones, or the other way round).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "disk/device.h"

namespace vestrand::disk {

// Reads count volume sectors of volumeSectorBytes bytes, from volume sector `sector` on, of a
// volume whose sector 0 is the device's sector base, into the first count × volumeSectorBytes
// bytes of buffer. Any count is read in pieces the device takes. False when a device read fails,
// when buffer is too small, or when a size is 0.
[[nodiscard]] bool ReadVolumeSectorsOf(TDevice& device, std::uint64_t base,
                                       std::uint32_t volumeSectorBytes, std::uint64_t sector,
                                       std::uint64_t count, std::span<std::byte> buffer,
                                       bool prompt);

}  // namespace vestrand::disk
