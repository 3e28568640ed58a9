/*
 * Serves reads from a file held in memory, cutting them short at its end.
 */
#include "formats/byte_source.h"

#include <algorithm>

namespace vestrand::formats {

ByteSource::~ByteSource() = default;

std::size_t SpanByteSource::ReadAt(std::uint64_t offset, std::span<std::byte> out) {
  // Must come before the subtraction below, which would wrap for an offset past the end.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

}  // namespace vestrand::formats
