// RIFF (WAV, AVI, WebP): "RIFF", a little-endian size, a form type, then chunks: a four-character
// identifier, a little-endian size, the data and a pad byte after data of odd length. A "LIST"
// chunk holds a list type and chunks of its own. AVI files larger than one RIFF chunk continue in
// "RIFF" chunks of the form "AVIX" right after the first.
#include <algorithm>
#include <array>
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::uint64_t kChunkHeader = 8;
constexpr std::uint64_t kFormType = 4;
constexpr std::size_t kDeepestList = 16;

// The chunks from at up to end, lists included; Complete at end. In a WAVE file the format chunk
// comes before the data.
[[nodiscard]] Walk WalkChunks(ByteReader& reader, std::uint64_t at, std::uint64_t end, bool wave) {
  std::array<std::uint64_t, kDeepestList> outerEnds{};
  std::size_t depth = 0;
  std::uint64_t parentEnd = end;
  bool hasFormat = false;
  while (true) {
    if (at >= parentEnd) {
      if (depth == 0) return Walk::EndsAt(end);
      parentEnd = outerEnds[--depth];
      continue;
    }
    if (!reader.Has(at, kChunkHeader)) return Walk::Truncated(reader);
    const std::uint32_t size = reader.U32Le(at + 4).value_or(0);
    if (parentEnd - at < kChunkHeader || !IsPrintableCode(reader, at) ||
        size > parentEnd - at - kChunkHeader)
      return Walk::BrokenAt(at);
    const std::uint64_t chunkEnd = at + kChunkHeader + size;
    if (reader.Matches(at, "LIST")) {
      if (size < kFormType || depth == kDeepestList) return Walk::BrokenAt(at);
      if (!reader.Has(at, kChunkHeader + kFormType)) return Walk::Truncated(reader);
      if (!IsPrintableCode(reader, at + kChunkHeader)) return Walk::BrokenAt(at);
      outerEnds[depth++] = parentEnd;
      parentEnd = chunkEnd;
      at += kChunkHeader + kFormType;
      continue;
    }
    if (wave && depth == 0) {
      hasFormat = hasFormat || reader.Matches(at, "fmt ");
      if (reader.Matches(at, "data") && !hasFormat) return Walk::BrokenAt(at);
    }
    if (!reader.Has(at, kChunkHeader + size)) return Walk::Truncated(reader);
    // The pad byte after odd data; a writer may leave it out at the end of a list.
    at = std::min(chunkEnd + (size & 1U), parentEnd);
  }
}

}  // namespace

Walk WalkRiff(ByteReader& reader, Depth depth) {
  if (const auto bad = reader.Mismatch(0, "RIFF")) return Walk::BrokenAt(*bad);
  std::uint64_t at = 0;
  while (true) {
    const auto size = reader.U32Le(at + 4);
    if (!size || !reader.Has(at, kChunkHeader + kFormType)) return Walk::Truncated(reader);
    if (*size < kFormType || !IsPrintableCode(reader, at + kChunkHeader)) return Walk::BrokenAt(at);
    const std::uint64_t end = at + kChunkHeader + *size;
    if (depth == Depth::Content) {
      const Walk chunks =
          WalkChunks(reader, at + kChunkHeader + kFormType, end, reader.Matches(at + 8, "WAVE"));
      if (!chunks.Complete) return chunks;
    }
    if (!reader.Has(at, kChunkHeader + *size)) {
      return Walk::Truncated(reader);
    }
    const std::uint64_t next = end + ((*size & 1U) != 0 && reader.Has(end, 1) ? 1 : 0);
    // An AVI file goes on in extension RIFF chunks.
    if (!reader.Matches(next, "RIFF") || !reader.Matches(next + 8, "AVIX") ||
        !reader.Matches(8, "AVI "))
      return Walk::EndsAt(next);
    at = next;
  }
}

}  // namespace vestrand::formats
