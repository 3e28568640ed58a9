// GIF: "GIF87a" or "GIF89a", the logical screen descriptor and its global colour table, then
// blocks: extensions (0x21, a label, sub-blocks), images (0x2C, a descriptor, a local colour table,
// the LZW code size, sub-blocks) and the trailer (0x3B). Sub-blocks are a length byte and that many
// bytes, ended by a zero length.
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::uint64_t kScreenDescriptorEnd = 13;  // header and logical screen descriptor
constexpr std::uint64_t kImageDescriptor = 10;      // separator and descriptor
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kGraphicControlSize = 4;
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kSmallestCodeSize = 1;
constexpr std::uint8_t kLargestCodeSize = 11;

// The bytes of a colour table whose presence and size the flags byte gives.
[[nodiscard]] std::uint64_t ColourTableSize(std::uint8_t flags) {
  return (flags & kColourTableFlag) != 0 ? 3U * (2U << (flags & 7U)) : 0;
}

// A chain of sub-blocks from at; Complete after its zero length.
[[nodiscard]] Walk SkipSubBlocks(ByteReader& reader, std::uint64_t at) {
  while (true) {
    const auto length = reader.U8(at);
    if (!length) return Walk::Truncated(reader);
    ++at;
    if (*length == 0) return Walk::EndsAt(at);
    if (!reader.Has(at, *length)) return Walk::Truncated(reader);
    at += *length;
  }
}

[[nodiscard]] std::optional<std::uint64_t> HeaderMismatch(ByteReader& reader) {
  if (const auto bad = reader.Mismatch(0, "GIF8")) return bad;
  if (!reader.Matches(4, "7") && !reader.Matches(4, "9"))
    return reader.Has(4, 1) ? 4 : reader.End();
  return reader.Mismatch(5, "a");
}

}  // namespace

Walk WalkGif(ByteReader& reader, Depth /*depth*/) {
  if (const auto bad = HeaderMismatch(reader)) return Walk::BrokenAt(*bad);
  const auto screenFlags = reader.U8(10);
  if (!screenFlags || !reader.Has(0, kScreenDescriptorEnd)) return Walk::Truncated(reader);
  std::uint64_t at = kScreenDescriptorEnd + ColourTableSize(*screenFlags);
  bool hasImage = false;
  while (true) {
    const std::uint64_t blockStart = at;
    const auto introducer = reader.U8(at);
    if (!introducer) return Walk::Truncated(reader);
    Walk data;
    if (*introducer == kTrailer) {
      return hasImage ? Walk::EndsAt(at + 1) : Walk::BrokenAt(blockStart);
    } else if (*introducer == kExtension) {
      const auto label = reader.U8(at + 1);
      const auto firstLength = reader.U8(at + 2);
      if (!label || !firstLength) return Walk::Truncated(reader);
      if (*label == kGraphicControl && *firstLength != kGraphicControlSize)
        return Walk::BrokenAt(blockStart);
      data = SkipSubBlocks(reader, at + 2);
    } else if (*introducer == kImage) {
      const auto flags = reader.U8(at + kImageDescriptor - 1);
      if (!flags) return Walk::Truncated(reader);
      const std::uint64_t codeSizeAt = at + kImageDescriptor + ColourTableSize(*flags);
      const auto codeSize = reader.U8(codeSizeAt);
      if (!codeSize) return Walk::Truncated(reader);
      if (*codeSize < kSmallestCodeSize || *codeSize > kLargestCodeSize)
        return Walk::BrokenAt(blockStart);
      data = SkipSubBlocks(reader, codeSizeAt + 1);
      hasImage = true;
    } else {
      return Walk::BrokenAt(blockStart);
    }
    if (!data.Complete) return data;
    at = data.At;
  }
}

}  // namespace vestrand::formats
