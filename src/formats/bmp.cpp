// BMP: "BM", the file's size, the offset of the pixel data, then an information header whose first
// field is its own size: 12 bytes in the oldest form (16-bit width and height), 40 and more in
// the later ones (32-bit width and height, a negative height for rows stored top down, the
// compression and the size of the compressed picture).
#include <cstdint>
#include <cstdlib>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::uint64_t kFileSize = 2;
constexpr std::uint64_t kPixelOffset = 10;
constexpr std::uint64_t kInfoHeader = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Core header fields.
constexpr std::uint64_t kCoreWidth = 18;
constexpr std::uint64_t kCoreHeight = 20;
constexpr std::uint64_t kCorePlanes = 22;
constexpr std::uint64_t kCoreBitCount = 24;
// Information header fields.
constexpr std::uint64_t kInfoWidth = 18;
constexpr std::uint64_t kInfoHeight = 22;
constexpr std::uint64_t kInfoPlanes = 26;
constexpr std::uint64_t kInfoBitCount = 28;
constexpr std::uint64_t kInfoCompression = 30;
constexpr std::uint64_t kInfoImageSize = 34;
// Uncompressed pictures: plain rows, and rows whose colours the bit fields give.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// A colour profile may follow the pixels; the size field is believed that far past them.
constexpr std::uint64_t kMostAfterPixels = 1 << 20;

[[nodiscard]] bool IsHeaderSize(std::uint32_t size) {
  return size == kCoreHeaderSize || size == 16 || size == kInfoHeaderSize || size == 52 ||
         size == 56 || size == 64 || size == 108 || size == 124;
}

[[nodiscard]] bool IsBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rows of width pixels at bits each, padded to 4 bytes, height rows; nullopt past limit.
[[nodiscard]] std::optional<std::uint64_t> RowBytes(std::uint64_t width, std::uint64_t height,
                                                    std::uint16_t bits, std::uint64_t limit) {
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  if (stride == 0 || height == 0 || height > limit / stride) return std::nullopt;
  return stride * height;
}

// The bytes of the picture that the header describes, when it tells.
[[nodiscard]] std::optional<std::uint64_t> PixelBytes(ByteReader& reader, std::uint32_t header) {
  const std::uint64_t limit = reader.End();
  if (header == kCoreHeaderSize) {
    const auto width = reader.U16Le(kCoreWidth);
    const auto height = reader.U16Le(kCoreHeight);
    const auto bits = reader.U16Le(kCoreBitCount);
    if (!width || !height || !bits || reader.U16Le(kCorePlanes) != 1 || !IsBitCount(*bits))
      return std::nullopt;
    return RowBytes(*width, *height, *bits, limit);
  }
  if (header < kInfoHeaderSize) return std::nullopt;
  const auto width = reader.U32Le(kInfoWidth);
  const auto height = reader.U32Le(kInfoHeight);
  const auto bits = reader.U16Le(kInfoBitCount);
  const auto compression = reader.U32Le(kInfoCompression);
  const auto imageSize = reader.U32Le(kInfoImageSize);
  if (!width || !height || !bits || !compression || !imageSize || reader.U16Le(kInfoPlanes) != 1 ||
      static_cast<std::int32_t>(*width) <= 0)
    return std::nullopt;
  if (*compression != kRgb && *compression != kBitFields && *compression != kAlphaBitFields)
    return *imageSize != 0 ? std::optional<std::uint64_t>(*imageSize) : std::nullopt;
  if (!IsBitCount(*bits)) return std::nullopt;
  const std::int64_t rows = static_cast<std::int32_t>(*height);
  return RowBytes(*width, static_cast<std::uint64_t>(std::llabs(rows)), *bits, limit);
}

}  // namespace

std::optional<std::uint64_t> CarveBmp(ByteReader& reader) {
  const auto fileSize = reader.U32Le(kFileSize);
  const auto pixelOffset = reader.U32Le(kPixelOffset);
  const auto header = reader.U32Le(kInfoHeader);
  if (!reader.Matches(0, "BM") || !fileSize || !pixelOffset || !header || !IsHeaderSize(*header) ||
      *pixelOffset < kInfoHeader + *header)
    return std::nullopt;
  std::optional<std::uint64_t> length;
  if (const auto pixels = PixelBytes(reader, *header)) {
    const std::uint64_t expected = *pixelOffset + *pixels;
    length =
        *fileSize >= expected && *fileSize - expected <= kMostAfterPixels ? *fileSize : expected;
  } else if (*fileSize > *pixelOffset) {
    length = *fileSize;
  }
  if (!length || *length > reader.End()) return std::nullopt;
  return length;
}

}  // namespace vestrand::formats
