// MPEG audio (MP3 and the other layers): a run of frames, each a 4-byte header that starts with
// eleven set bits (the sync) and gives the version, layer, bitrate, sample rate and padding, from
// which the frame's length follows. An ID3v2 tag may stand before the frames (with a size in
// 7-bit bytes) and a 128-byte ID3v1 tag ("TAG") after them.
#include <array>
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::uint64_t kId3v2Header = 10;
constexpr std::uint64_t kId3v2Footer = 10;
constexpr std::uint8_t kId3v2HasFooter = 0x10;
constexpr int kMostId3v2Tags = 4;
constexpr std::uint64_t kId3v1Size = 128;
// Where the first frame may start after the tags: a file found by its frames may begin in the
// middle of one, and a tag may be followed by padding.
constexpr std::uint64_t kFirstFrameSearch = 64 * 1024;
// Frames in a row, all alike, that make a start believable.
constexpr int kFramesToBelieve = 3;

constexpr std::uint8_t kVersion25 = 0;
constexpr std::uint8_t kVersionReserved = 1;
constexpr std::uint8_t kVersion1 = 3;
constexpr std::uint8_t kLayerReserved = 0;
constexpr std::uint8_t kLayer3 = 1;
constexpr std::uint8_t kLayer1 = 3;

// Bitrates in kbit/s: MPEG-1 Layers I, II, III, then MPEG-2 and 2.5 Layer I, and Layers II and III.
constexpr std::array<std::array<std::uint16_t, 16>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
}};

// Sample rates in Hz by version field (2.5, reserved, 2, 1) and index.
constexpr std::array<std::array<std::uint32_t, 3>, 4> kSampleRates = {{
    {11025, 12000, 8000},
    {0, 0, 0},
    {22050, 24000, 16000},
    {44100, 48000, 32000},
}};

struct Frame {
  std::uint32_t Length = 0;
  std::uint8_t Version = 0;
  std::uint8_t Layer = 0;
  std::uint32_t SampleRate = 0;
  bool Mono = false;

  [[nodiscard]] bool IsLike(const Frame& other) const {
    return Version == other.Version && Layer == other.Layer && SampleRate == other.SampleRate;
  }
};

// The frame whose header is at at; nullopt for anything else, and for free-format frames, whose
// length their header does not give.
[[nodiscard]] std::optional<Frame> DecodeFrame(ByteReader& reader, std::uint64_t at) {
  const auto header = reader.U32Be(at);
  if (!header || (*header >> 21) != 0x7FF) return std::nullopt;
  const auto version = static_cast<std::uint8_t>((*header >> 19) & 3);
  const auto layer = static_cast<std::uint8_t>((*header >> 17) & 3);
  const unsigned bitrateIndex = (*header >> 12) & 0xF;
  const unsigned rateIndex = (*header >> 10) & 3;
  const unsigned padding = (*header >> 9) & 1;
  const unsigned emphasis = *header & 3;
  constexpr unsigned kMono = 3;
  const bool mono = ((*header >> 6) & 3) == kMono;
  if (version == kVersionReserved || layer == kLayerReserved || bitrateIndex == 0 ||
      bitrateIndex == 15 || rateIndex == 3 || emphasis == 2)
    return std::nullopt;
  const std::size_t row = version == kVersion1 ? 3U - layer : (layer == kLayer1 ? 3U : 4U);
  const std::uint32_t bitrate = kBitrates[row][bitrateIndex] * 1000U;
  const std::uint32_t rate = kSampleRates[version][rateIndex];
  std::uint32_t length = 0;
  if (layer == kLayer1) {
    length = (12 * bitrate / rate + padding) * 4;
  } else {
    const std::uint32_t perSecond = layer == kLayer3 && version != kVersion1 ? 72 : 144;
    length = perSecond * bitrate / rate + padding;
  }
  return Frame{length, version, layer, rate, mono};
}

// Encoders put a header frame first ("Xing" or "Info" after the side information, "VBRI" at a fixed
// place) that holds no sound: where one stands, another stream begins.
[[nodiscard]] bool StartsStream(ByteReader& reader, std::uint64_t at, const Frame& frame) {
  constexpr std::uint64_t kVbriOffset = 36;
  const std::uint64_t sideInformation =
      frame.Version == kVersion1 ? (frame.Mono ? 17 : 32) : (frame.Mono ? 9 : 17);
  const std::uint64_t tag = at + 4 + sideInformation;
  return reader.Matches(tag, "Xing") || reader.Matches(tag, "Info") ||
         reader.Matches(at + kVbriOffset, "VBRI");
}

// The first byte at or after from (and within kFirstFrameSearch of it) that starts
// kFramesToBelieve frames in a row, all alike.
[[nodiscard]] std::optional<std::uint64_t> FindFirstFrame(ByteReader& reader, std::uint64_t from) {
  const std::uint64_t to = from + kFirstFrameSearch;
  for (std::uint64_t at = from;; ++at) {
    const auto sync = reader.Find("\xFF", at, to);
    if (!sync) return std::nullopt;
    at = *sync;
    const auto first = DecodeFrame(reader, at);
    std::uint64_t next = at;
    int frames = 0;
    for (auto frame = first; frame && frame->IsLike(*first) && reader.Has(next, frame->Length);
         frame = DecodeFrame(reader, next)) {
      next += frame->Length;
      if (++frames == kFramesToBelieve) return at;
    }
  }
}

// The end of the ID3v2 tags at the start; nullopt when a tag's header is not one.
[[nodiscard]] std::optional<std::uint64_t> SkipId3v2Tags(ByteReader& reader) {
  std::uint64_t at = 0;
  for (int tags = 0; tags < kMostId3v2Tags && reader.Matches(at, "ID3"); ++tags) {
    const auto major = reader.U8(at + 3);
    const auto flags = reader.U8(at + 5);
    const auto size = reader.Bytes(at + 6, 4);
    if (!major || !flags || size.size() != 4 || *major < 2 || *major > 4) return std::nullopt;
    std::uint64_t length = 0;
    for (const std::byte b : size) {
      if ((std::to_integer<unsigned>(b) & 0x80U) != 0) return std::nullopt;
      length = length << 7 | std::to_integer<unsigned>(b);
    }
    at += kId3v2Header + length + ((*flags & kId3v2HasFooter) != 0 ? kId3v2Footer : 0);
  }
  return at;
}

}  // namespace

std::optional<std::uint64_t> CarveMpegAudio(ByteReader& reader) {
  const auto tagsEnd = SkipId3v2Tags(reader);
  if (!tagsEnd) return std::nullopt;
  const auto start = FindFirstFrame(reader, *tagsEnd);
  if (!start) return std::nullopt;
  const auto first = DecodeFrame(reader, *start);
  std::uint64_t at = *start;
  for (auto frame = first; frame && frame->IsLike(*first) && reader.Has(at, frame->Length) &&
                           (at == *start || !StartsStream(reader, at, *frame));
       frame = DecodeFrame(reader, at))
    at += frame->Length;
  if (reader.Matches(at, "TAG") && reader.Has(at, kId3v1Size)) at += kId3v1Size;
  return at;
}

}  // namespace vestrand::formats
