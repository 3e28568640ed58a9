// JPEG: SOI, then marker segments, each "FF code" and (but for the few standalone markers) a
// big-endian length that counts itself; a scan (SOS) is followed by entropy-coded data, in which
// a 0xFF byte is followed by a stuffed 0x00, a fill 0xFF, a restart marker or the marker that ends
// the data. EOI ends the picture.
#include <array>
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kTem = 0x01;
constexpr std::uint8_t kDht = 0xC4;
constexpr std::uint8_t kJpg = 0xC8;
constexpr std::uint8_t kDac = 0xCC;
constexpr std::uint8_t kRst0 = 0xD0;
constexpr std::uint8_t kRst7 = 0xD7;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kDqt = 0xDB;
constexpr std::uint8_t kDnl = 0xDC;
constexpr std::uint8_t kDri = 0xDD;
constexpr std::uint8_t kFirstDefinedMarker = 0xC0;
constexpr unsigned kRestartMarkers = 8;

[[nodiscard]] bool IsRestart(std::uint8_t code) {
  return code >= kRst0 && code <= kRst7;
}

// Start of frame: SOF0 to SOF15 but DHT, JPG and DAC, which share the range.
[[nodiscard]] bool IsFrameHeader(std::uint8_t code) {
  return code >= kFirstDefinedMarker && code <= 0xCF && code != kDht && code != kJpg &&
         code != kDac;
}

struct JpegState {
  bool HasFrame = false;
  bool HasScan = false;
  std::uint16_t RestartInterval = 0;
  std::array<bool, 256> FrameComponents{};  // by component identifier
};

// Frame header: precision, height, width, component count, then per component its identifier,
// sampling factors (1 to 4 each) and quantisation table (0 to 3).
[[nodiscard]] bool FrameHeaderPasses(ByteReader& reader, std::uint64_t body, std::uint64_t length,
                                     JpegState& state) {
  constexpr std::uint64_t kFixed = 6;
  constexpr std::uint64_t kPerComponent = 3;
  const auto precision = reader.U8(body);
  const auto width = reader.U16Be(body + 3);
  const auto components = reader.U8(body + 5);
  if (length < kFixed || !precision || !width || !components) return false;
  if (*precision < 2 || *precision > 16 || *width == 0 || *components == 0 ||
      length != kFixed + kPerComponent * *components)
    return false;
  state.FrameComponents = {};
  for (unsigned i = 0; i < *components; ++i) {
    const std::uint64_t at = body + kFixed + kPerComponent * i;
    const auto id = reader.U8(at);
    const auto sampling = reader.U8(at + 1);
    const auto table = reader.U8(at + 2);
    if (!id || !sampling || !table) return false;
    const unsigned horizontal = *sampling >> 4;
    const unsigned vertical = *sampling & 0x0FU;
    if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4 || *table > 3)
      return false;
    state.FrameComponents[*id] = true;
  }
  state.HasFrame = true;
  return true;
}

// Scan header: component count (1 to 4), per component a selector of the frame's components and
// its table numbers, then spectral selection and successive approximation.
[[nodiscard]] bool ScanHeaderPasses(ByteReader& reader, std::uint64_t body, std::uint64_t length,
                                    const JpegState& state) {
  constexpr unsigned kLastCoefficient = 63;
  const auto components = reader.U8(body);
  if (!state.HasFrame || !components || *components < 1 || *components > 4 ||
      length != 1 + 2U * *components + 3)
    return false;
  for (unsigned i = 0; i < *components; ++i) {
    const auto selector = reader.U8(body + 1 + 2U * i);
    if (!selector || !state.FrameComponents[*selector]) return false;
  }
  const std::uint64_t spectral = body + 1 + 2U * *components;
  const auto start = reader.U8(spectral);
  const auto end = reader.U8(spectral + 1);
  return start && end && *start <= kLastCoefficient && *end <= kLastCoefficient;
}

// Huffman tables: class (0 DC, 1 AC) and number (0 to 3), 16 code counts, then that many
// symbols (at most 256); the tables fill the segment exactly.
[[nodiscard]] bool HuffmanTablesPass(ByteReader& reader, std::uint64_t body, std::uint64_t length) {
  constexpr std::uint64_t kCounts = 16;
  constexpr unsigned kMostSymbols = 256;
  std::uint64_t at = body;
  const std::uint64_t end = body + length;
  while (at < end) {
    const auto kind = reader.U8(at);
    if (!kind || (*kind >> 4) > 1 || (*kind & 0x0FU) > 3 || end - at < 1 + kCounts) return false;
    unsigned symbols = 0;
    for (std::uint64_t i = 1; i <= kCounts; ++i)
      symbols += reader.U8(at + i).value_or(0);
    if (symbols > kMostSymbols || end - at - 1 - kCounts < symbols) return false;
    at += 1 + kCounts + symbols;
  }
  return true;
}

// Quantisation tables: precision (0 for bytes, 1 for words) and number (0 to 3), then 64 values;
// the tables fill the segment exactly.
[[nodiscard]] bool QuantisationTablesPass(ByteReader& reader, std::uint64_t body,
                                          std::uint64_t length) {
  constexpr std::uint64_t kValues = 64;
  std::uint64_t at = body;
  const std::uint64_t end = body + length;
  while (at < end) {
    const auto kind = reader.U8(at);
    if (!kind || (*kind >> 4) > 1 || (*kind & 0x0FU) > 3) return false;
    const std::uint64_t size = 1 + kValues * ((*kind >> 4) + 1U);
    if (end - at < size) return false;
    at += size;
  }
  return true;
}

// The segment's body (after its length field) holds what its marker says.
[[nodiscard]] bool SegmentPasses(ByteReader& reader, std::uint8_t code, std::uint64_t body,
                                 std::uint64_t length, JpegState& state) {
  if (IsFrameHeader(code)) return FrameHeaderPasses(reader, body, length, state);
  switch (code) {
    case kSos:
      return ScanHeaderPasses(reader, body, length, state);
    case kDht:
      return HuffmanTablesPass(reader, body, length);
    case kDqt:
      return QuantisationTablesPass(reader, body, length);
    case kDri:
      if (length != 2) return false;
      state.RestartInterval = reader.U16Be(body).value_or(0);
      return true;
    case kDnl:
      return length == 2;
    default:
      return true;  // application data and comments: their content is their own
  }
}

// Entropy-coded data from at: a 0xFF byte stands for a stuffed 0xFF (followed by 0x00), fills
// before a marker (followed by 0xFF), a restart marker (RST0 to RST7 in turn, only where a
// restart interval is set) or the marker that ends the data. Complete at that marker's 0xFF.
[[nodiscard]] Walk SkipEntropyCodedData(ByteReader& reader, std::uint64_t at,
                                        std::uint16_t restartInterval) {
  unsigned nextRestart = 0;
  while (true) {
    const auto prefix = reader.Find("\xFF", at, reader.End());
    if (!prefix) return Walk::Truncated(reader);
    const auto code = reader.U8(*prefix + 1);
    if (!code) return Walk::Truncated(reader);
    if (*code == 0x00) {
      at = *prefix + 2;
    } else if (*code == kMarkerPrefix) {
      at = *prefix + 1;
    } else if (IsRestart(*code)) {
      if (restartInterval == 0 || static_cast<unsigned>(*code - kRst0) != nextRestart)
        return Walk::BrokenAt(*prefix);
      nextRestart = (nextRestart + 1) % kRestartMarkers;
      at = *prefix + 2;
    } else {
      return Walk::EndsAt(*prefix);
    }
  }
}

}  // namespace

Walk WalkJpeg(ByteReader& reader, Depth /*depth*/) {
  if (const auto bad = reader.Mismatch(0, "\xFF\xD8")) return Walk::BrokenAt(*bad);
  JpegState state;
  std::uint64_t at = 2;
  while (true) {
    const std::uint64_t markerStart = at;
    const auto prefix = reader.U8(at);
    if (!prefix) return Walk::Truncated(reader);
    if (*prefix != kMarkerPrefix) return Walk::BrokenAt(at);
    std::uint8_t code = kMarkerPrefix;
    while (code == kMarkerPrefix) {  // fill bytes may stand before a marker
      const auto next = reader.U8(++at);
      if (!next) return Walk::Truncated(reader);
      code = *next;
    }
    ++at;
    if (code == kEoi) return state.HasScan ? Walk::EndsAt(at) : Walk::BrokenAt(markerStart);
    if (code == kTem) continue;
    if (code == kSoi || IsRestart(code) || code < kFirstDefinedMarker)
      return Walk::BrokenAt(markerStart);

    const auto length = reader.U16Be(at);
    if (!length) return Walk::Truncated(reader);
    if (*length < 2) return Walk::BrokenAt(markerStart);
    if (!reader.Has(at, *length)) return Walk::Truncated(reader);
    if (!SegmentPasses(reader, code, at + 2, *length - 2U, state))
      return Walk::BrokenAt(markerStart);
    at += *length;
    if (code == kSos) {
      const Walk data = SkipEntropyCodedData(reader, at, state.RestartInterval);
      if (!data.Complete) return data;
      at = data.At;
      state.HasScan = true;
    }
  }
}

}  // namespace vestrand::formats
