// MP4, MOV and their kin (the ISO base media file format and the QuickTime file format): a file is
// a run of boxes, each a big-endian 32-bit size that counts the whole box, a four-character type,
// and a 64-bit size after the type when the 32-bit size is 1; a size of 0 makes the box run to the
// end of the file. The boxes that describe a movie (moov and what it holds) are boxes of boxes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

using namespace std::string_view_literals;

constexpr std::uint64_t kHeader = 8;
constexpr std::uint64_t kLargeHeader = 16;
constexpr std::uint32_t kLargeSize = 1;
constexpr std::uint32_t kToEndOfFile = 0;
constexpr std::size_t kDeepestBox = 16;

// Boxes a movie file holds at its top level, and those it may begin with.
constexpr std::array kTopLevelTypes = {"ftyp"sv, "moov"sv, "mdat"sv, "free"sv, "skip"sv, "wide"sv,
                                       "pnot"sv, "uuid"sv, "meta"sv, "moof"sv, "mfra"sv, "sidx"sv,
                                       "styp"sv, "pdin"sv, "prft"sv, "emsg"sv, "ssix"sv, "udta"sv};
constexpr std::array kFirstTypes = {"ftyp"sv, "moov"sv, "mdat"sv, "free"sv,
                                    "skip"sv, "wide"sv, "pnot"sv, "styp"sv};
// Boxes that hold only boxes, whose contents are walked too.
constexpr std::array kContainerTypes = {"moov"sv, "trak"sv, "mdia"sv, "minf"sv, "stbl"sv, "dinf"sv,
                                        "edts"sv, "mvex"sv, "moof"sv, "traf"sv, "mfra"sv};

template <std::size_t N>
[[nodiscard]] bool IsOneOf(ByteReader& reader, std::uint64_t typeAt,
                           const std::array<std::string_view, N>& types) {
  return std::ranges::any_of(types,
                             [&](std::string_view type) { return reader.Matches(typeAt, type); });
}

struct BoxHeader {
  std::uint64_t Size = 0;    // the whole box; 0 for a box that runs to the end of the file
  std::uint64_t Length = 0;  // of the header
};

// The header at at; nullopt when it is cut off by the end of the bytes, a size of 0 when it is not
// a box header (a type that is not printable, a size smaller than the header).
[[nodiscard]] std::optional<BoxHeader> ReadBoxHeader(ByteReader& reader, std::uint64_t at) {
  const auto size = reader.U32Be(at);
  if (!size || !reader.Has(at, kHeader)) return std::nullopt;
  if (!IsPrintableCode(reader, at + 4)) return BoxHeader{};
  if (*size == kToEndOfFile) return BoxHeader{0, kHeader};
  if (*size != kLargeSize) return BoxHeader{*size < kHeader ? 0 : *size, kHeader};
  const auto large = reader.U64Be(at + kHeader);
  if (!large) return std::nullopt;
  return BoxHeader{*large < kLargeHeader ? 0 : *large, kLargeHeader};
}

// The boxes inside the container box whose contents are [at, end), and inside the containers
// among them; Complete at end. A QuickTime list may end in a 32-bit zero.
[[nodiscard]] Walk WalkContainer(ByteReader& reader, std::uint64_t at, std::uint64_t end) {
  std::array<std::uint64_t, kDeepestBox> outerEnds{};
  std::size_t depth = 0;
  std::uint64_t parentEnd = end;
  while (true) {
    if (parentEnd - at == 4 && reader.U32Be(at) == 0) at = parentEnd;
    if (at == parentEnd) {
      if (depth == 0) return Walk::EndsAt(end);
      parentEnd = outerEnds[--depth];
      continue;
    }
    if (parentEnd - at < kHeader) return Walk::BrokenAt(at);
    const auto box = ReadBoxHeader(reader, at);
    if (!box) return Walk::Truncated(reader);
    if (box->Size == 0 || box->Size > parentEnd - at) return Walk::BrokenAt(at);
    if (IsOneOf(reader, at + 4, kContainerTypes) && depth < kDeepestBox) {
      outerEnds[depth++] = parentEnd;
      parentEnd = at + box->Size;
      at += box->Length;
      continue;
    }
    at += box->Size;
  }
}

}  // namespace

Walk WalkIsoMedia(ByteReader& reader, Depth depth) {
  const bool carving = depth == Depth::Structure;
  bool hasMovie = false;
  // Where a carving walk stops: after the last box, when a movie was among them.
  const auto stopAt = [&](std::uint64_t at) {
    return hasMovie ? Walk::EndsAt(at) : Walk::BrokenAt(at);
  };
  for (std::uint64_t at = 0;;) {
    if (at == reader.End()) return hasMovie ? Walk::EndsAt(at) : Walk::Truncated(reader);
    const auto box = ReadBoxHeader(reader, at);
    if (!box) return carving ? stopAt(at) : Walk::Truncated(reader);
    const bool runsToEnd = box->Size == 0 && box->Length == kHeader && reader.U32Be(at) == 0U;
    if (box->Size == 0 && !(runsToEnd && !carving))
      return carving ? stopAt(at) : Walk::BrokenAt(at);
    // Another file begins where a second file type box or a second movie stands.
    if (carving &&
        (!IsOneOf(reader, at + 4, kTopLevelTypes) || (at != 0 && reader.Matches(at + 4, "ftyp")) ||
         (hasMovie && reader.Matches(at + 4, "moov"))))
      return stopAt(at);
    if (at == 0 && !IsOneOf(reader, at + 4, kFirstTypes)) return Walk::BrokenAt(at);
    const std::uint64_t size = runsToEnd ? reader.End() - at : box->Size;
    if (!reader.Has(at, size)) return Walk::Truncated(reader);
    if (IsOneOf(reader, at + 4, kContainerTypes)) {
      const Walk inside = WalkContainer(reader, at + box->Length, at + size);
      if (!inside.Complete) return inside;
    }
    hasMovie = hasMovie || reader.Matches(at + 4, "moov") || reader.Matches(at + 4, "moof");
    at += size;
  }
}

}  // namespace vestrand::formats
