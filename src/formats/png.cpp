// PNG: an 8-byte signature, then chunks: a big-endian length (below 2^31), a four-letter type,
// the data, and a CRC-32 over type and data. IHDR comes first, IDAT holds the picture, IEND (empty)
// ends the file.
#include <algorithm>
#include <array>
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";
constexpr std::uint64_t kChunkHeader = 8;   // length, type
constexpr std::uint64_t kChunkTrailer = 4;  // CRC
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;
constexpr std::uint32_t kHeaderLength = 13;

// Chunk types are four ASCII letters.
[[nodiscard]] bool IsChunkType(ByteReader& reader, std::uint64_t offset) {
  const auto type = reader.Bytes(offset, 4);
  return type.size() == 4 && std::ranges::all_of(type, [](std::byte b) {
           const auto c = std::to_integer<unsigned>(b) & ~0x20U;  // upper case
           return c >= 'A' && c <= 'Z';
         });
}

// IHDR: width and height not 0, and a bit depth that the colour type allows.
[[nodiscard]] bool ImageHeaderPasses(ByteReader& reader, std::uint64_t data) {
  const auto width = reader.U32Be(data);
  const auto height = reader.U32Be(data + 4);
  const auto depth = reader.U8(data + 8);
  const auto colour = reader.U8(data + 9);
  if (!width || !height || !depth || !colour || *width == 0 || *height == 0) return false;
  switch (*colour) {
    case 0:
      return *depth == 1 || *depth == 2 || *depth == 4 || *depth == 8 || *depth == 16;
    case 3:
      return *depth == 1 || *depth == 2 || *depth == 4 || *depth == 8;
    case 2:
    case 4:
    case 6:
      return *depth == 8 || *depth == 16;
    default:
      return false;
  }
}

}  // namespace

Walk WalkPng(ByteReader& reader, Depth depth) {
  if (const auto bad = reader.Mismatch(0, kSignature)) return Walk::BrokenAt(*bad);
  bool hasImageData = false;
  for (std::uint64_t at = kSignature.size();;) {
    const auto length = reader.U32Be(at);
    if (!length || !reader.Has(at, kChunkHeader)) return Walk::Truncated(reader);
    const bool first = at == kSignature.size();
    const bool isHeader = reader.Matches(at + 4, "IHDR");
    const bool isEnd = reader.Matches(at + 4, "IEND");
    if (*length > kLongestChunk || !IsChunkType(reader, at + 4) || first != isHeader ||
        (isHeader && *length != kHeaderLength) || (isEnd && (*length != 0 || !hasImageData)))
      return Walk::BrokenAt(at);
    const std::uint64_t data = at + kChunkHeader;
    if (!reader.Has(data, std::uint64_t{*length} + kChunkTrailer)) return Walk::Truncated(reader);
    if (depth == Depth::Content &&
        reader.Crc32Of(at + 4, std::uint64_t{*length} + 4) != reader.U32Be(data + *length))
      return Walk::BrokenAt(at);
    if (isHeader && !ImageHeaderPasses(reader, data)) return Walk::BrokenAt(at);
    hasImageData = hasImageData || reader.Matches(at + 4, "IDAT");
    const std::uint64_t next = data + *length + kChunkTrailer;
    if (isEnd) return Walk::EndsAt(next);
    at = next;
  }
}

}  // namespace vestrand::formats
