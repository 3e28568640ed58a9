#include "recovery/file_type.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "disk/helpers.h"
#include "disk/little_endian.h"

namespace vestrand::recovery {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const std::byte>;

// True when one of the signatures lies at offset. A buffer that ends before a signature does not
// match it.
[[nodiscard]] bool AnyAt(Bytes buffer, std::size_t offset,
                         std::initializer_list<std::string_view> signatures) {
  if (offset > buffer.size()) return false;
  const Bytes rest = buffer.subspan(offset);
  return std::ranges::any_of(signatures,
                             [rest](std::string_view s) { return disk::MatchesAt(rest, s); });
}

[[nodiscard]] bool IsZeroAt(Bytes buffer, std::size_t offset) {
  return offset < buffer.size() && buffer[offset] == std::byte{0};
}

// dBASE tables: a version byte, then reserved fields that are zero in the header.
[[nodiscard]] bool IsDbaseTable(Bytes buffer) {
  return AnyAt(buffer, 0, {"\x03"sv, "\x83"sv, "\xF5"sv, "\x8B"sv, "\x8E"sv}) &&
         IsZeroAt(buffer, 12) && IsZeroAt(buffer, 13) && IsZeroAt(buffer, 30) &&
         IsZeroAt(buffer, 31);
}

// A RIFF container names its form at offset 8.
[[nodiscard]] std::string_view RiffFormExtension(Bytes buffer) {
  if (AnyAt(buffer, 8, {"CDR"sv})) return "CDR";
  if (AnyAt(buffer, 8, {"WAVE"sv})) return "WAV";
  if (AnyAt(buffer, 8, {"AVI "sv})) return "AVI";
  return "RIFF";
}

// The first bytes of the signatures that stand at offset 0 (those of FixedSignatureExtension and
// IsDbaseTable). Most clusters of a file start with none of them: they need only the few
// signatures that stand further in.
[[nodiscard]] constexpr std::array<bool, 256> MakeLeadingSignatureBytes() {
  constexpr std::array<unsigned char, 21> kBytes = {0xFF, 0xDC, 0xDB, 0xEC, 0xD0, 0x09, 'B',
                                                    'I',  'M',  0x89, 'R',  0x03, 0x83, 0xF5,
                                                    0x8B, 0x8E, '?',  'P',  0x60, '%',  'G'};
  std::array<bool, 256> leading{};
  for (const unsigned char c : kBytes)
    leading[c] = true;
  return leading;
}

constexpr std::array<bool, 256> kLeadingSignatureBytes = MakeLeadingSignatureBytes();

// An ISO media file (MP4, QuickTime, 3GP) starts with its file type box: a size, "ftyp" and a
// brand. QuickTime's brand "qt  " makes it a MOV.
[[nodiscard]] std::optional<std::string_view> IsoMediaExtension(Bytes buffer) {
  if (!AnyAt(buffer, 4, {"ftyp"sv})) return std::nullopt;
  return AnyAt(buffer, 8, {"qt  "sv}) ? "MOV" : "MP4";
}

// The signatures that do not stand at offset 0, in the order FixedSignatureExtension tries them.
[[nodiscard]] std::optional<std::string_view> InnerSignatureExtension(Bytes buffer) {
  if (AnyAt(buffer, 257, {"ustar\0"sv})) return "TAR";
  if (AnyAt(buffer, 2, {"-lh"sv, "-lz"sv})) return "LZH";
  if (AnyAt(buffer, 4, {"moov"sv})) return "MOV";
  return IsoMediaExtension(buffer);
}

// The signatures at fixed offsets, in the order they are tried; the first match decides.
[[nodiscard]] std::optional<std::string_view> FixedSignatureExtension(Bytes buffer) {
  if (buffer.empty() || !kLeadingSignatureBytes[std::to_integer<std::size_t>(buffer[0])]) {
    return InnerSignatureExtension(buffer);
  }
  if (AnyAt(buffer, 0, {"\xFF\xD8"sv})) return "JPG";
  // Word documents of the DOS and early Windows versions, and OLE compound documents.
  if (AnyAt(buffer, 0, {"\xDC\xA5"sv, "\xDB\xA5"sv, "\xEC\xA5"sv, "\xD0\xCF\x11\xE0"sv}))
    return "DOC";
  if (AnyAt(buffer, 0, {"\x09\x04"sv, "\x09\x02"sv, "\x09\x00"sv, "\x09\x08"sv})) return "XLS";
  if (AnyAt(buffer, 0, {"BM"sv})) return "BMP";
  if (AnyAt(buffer, 0, {"II"sv, "MM"sv})) return "TIF";
  if (AnyAt(buffer, 0, {"\x89PNG\r\n\x1A\n"sv})) return "PNG";
  if (AnyAt(buffer, 0, {"RIFF"sv})) return RiffFormExtension(buffer);
  if (AnyAt(buffer, 0, {"MZ"sv})) return "EXE";
  if (IsDbaseTable(buffer)) return "DBF";
  if (AnyAt(buffer, 0, {"?_\x03\x00"sv})) return "HLP";
  if (AnyAt(buffer, 257, {"ustar\0"sv})) return "TAR";
  if (AnyAt(buffer, 2, {"-lh"sv, "-lz"sv})) return "LZH";
  if (AnyAt(buffer, 0, {"PK\x03\x04"sv})) return "ZIP";
  if (AnyAt(buffer, 0, {"\x60\xEA"sv})) return "ARJ";
  if (AnyAt(buffer, 0, {"Rar!\x1A\x07\x00"sv})) return "RAR";
  // Every version: a lost PDF is carved to its length whatever its version.
  if (AnyAt(buffer, 0, {"%PDF-1."sv, "%PDF-2."sv})) return "PDF";
  if (AnyAt(buffer, 0, {"MThd"sv})) return "MID";
  if (AnyAt(buffer, 0, {"GIF87a"sv, "GIF89a"sv})) return "GIF";
  if (AnyAt(buffer, 4, {"moov"sv})) return "MOV";
  return IsoMediaExtension(buffer);
}

// The buffer's bytes as characters, for the library's fast searches.
[[nodiscard]] std::string_view AsChars(Bytes buffer) {
  return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

// The upper-case tag anywhere in the buffer, as long as it ends before the buffer's last byte.
[[nodiscard]] bool ContainsHtmlTag(Bytes buffer) {
  constexpr std::string_view kTag = "<HTML>";
  if (buffer.size() <= kTag.size()) return false;
  return AsChars(buffer.first(buffer.size() - 1)).find(kTag) != std::string_view::npos;
}

// The lines after a "0" line: a DXF file opens with the group code 0 and "SECTION", then the
// group code 2 and the section name "HEADER". line is left holding the last line read.
[[nodiscard]] bool FollowsWithHeaderSection(Bytes text, std::size_t& position,
                                            std::string_view& line) {
  line = disk::ReadTextLineView(text, position);
  if (line != "SECTION") return false;
  line = disk::ReadTextLineView(text, position);
  if (line.find('2') == std::string_view::npos) return false;
  line = disk::ReadTextLineView(text, position);
  return line == "HEADER";
}

// Drawing exchange and rich-text files are told apart by their first lines; only the first 32
// bytes are read. Every line but an empty one moves the position on, so the scan ends. A line is
// part of the text, so text without "SECTION" and "{\rtf" holds neither kind.
[[nodiscard]] std::optional<std::string_view> TextLinesExtension(Bytes buffer) {
  constexpr std::size_t kScannedBytes = 32;
  constexpr std::string_view kSection = "SECTION";
  constexpr std::string_view kRichText = "{\\rtf";
  const Bytes text = buffer.first(std::min(buffer.size(), kScannedBytes));
  if (AsChars(text).find(kSection) == std::string_view::npos &&
      AsChars(text).find(kRichText) == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t position = 0;
  std::string_view line;
  do {
    line = disk::ReadTextLineView(text, position);
    if (line.find('0') != std::string_view::npos) {
      if (FollowsWithHeaderSection(text, position, line)) return "DXF";
    } else if (line.find(kRichText) != std::string_view::npos) {
      return "RTF";
    }
  } while (!line.empty());
  return std::nullopt;
}

// MPEG audio frame header: 4 bytes from the sync, and the values of its fields.
constexpr std::size_t kFrameHeaderSize = 4;
constexpr std::uint8_t kVersionReserved = 1;
constexpr std::uint8_t kVersionMpeg1 = 3;
constexpr std::uint8_t kLayerReserved = 0;
constexpr std::uint8_t kLayerI = 3;
constexpr std::uint8_t kBitrateFree = 0;
constexpr std::uint8_t kBitrateBad = 15;
constexpr std::uint8_t kSampleRateReserved = 3;
constexpr std::uint8_t kEmphasisReserved = 2;
constexpr std::size_t kShortestFrame = 32;  // no real frame is shorter; a guard against the tables

// Bitrates in kbit/s by row (MPEG-2 and 2.5 Layers III, II, I, then MPEG-1 Layers III, II, I) and
// bitrate index.
constexpr std::array<std::array<std::uint16_t, 16>, 6> kBitrates = {{
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
}};

// Sample rates in Hz by version field (MPEG-2.5, reserved, MPEG-2, MPEG-1) and sample-rate index.
constexpr std::array<std::array<std::uint32_t, 4>, 4> kSampleRates = {{
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

// CRC-16 with the polynomial 0x8005, most significant bit first.
constexpr std::uint16_t kCrcPolynomial = 0x8005;

[[nodiscard]] constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t top = 0; top < table.size(); ++top) {
    auto crc = static_cast<std::uint16_t>(top << 8);
    for (int bit = 0; bit < 8; ++bit) {
      const bool carry = (crc & 0x8000U) != 0;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (carry) crc ^= kCrcPolynomial;
    }
    table[top] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

[[nodiscard]] std::uint16_t Crc16(Bytes bytes) {
  std::uint16_t crc = 0;
  for (const std::byte b : bytes) {
    const auto index = static_cast<std::size_t>((crc >> 8) ^ std::to_integer<unsigned>(b));
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[index]);
  }
  return crc;
}

// The first frame sync (0xFF, then a byte with its top three bits set) at or after from whose
// header lies before the buffer's last byte; buffer.size() when there is none. A sync is looked
// for byte by byte only where a 0xFF stands.
[[nodiscard]] std::size_t NextFrameSync(Bytes buffer, std::size_t from) {
  const std::string_view text = AsChars(buffer);
  const std::size_t end = buffer.size() > kFrameHeaderSize ? buffer.size() - kFrameHeaderSize : 0;
  for (std::size_t at = from; at < end; ++at) {
    at = text.find('\xFF', at);
    if (at >= end) break;
    if ((disk::Load8(buffer, at + 1) & 0xE0) == 0xE0) return at;
  }
  return buffer.size();
}

struct FrameHeader {
  std::size_t Length = 0;
  bool HasCheckWord = false;
};

// The frame whose 4-byte header starts at at (a sync); nullopt when the header is bad.
[[nodiscard]] std::optional<FrameHeader> DecodeFrameHeader(Bytes buffer, std::size_t at) {
  const std::uint8_t second = disk::Load8(buffer, at + 1);
  const std::uint8_t third = disk::Load8(buffer, at + 2);
  const std::uint8_t fourth = disk::Load8(buffer, at + 3);
  const auto version = static_cast<std::uint8_t>((second >> 3) & 3);
  const auto layer = static_cast<std::uint8_t>((second >> 1) & 3);
  const auto bitrateIndex = static_cast<std::uint8_t>(third >> 4);
  const auto sampleRateIndex = static_cast<std::uint8_t>((third >> 2) & 3);
  const unsigned padding = (third >> 1) & 1U;
  if (version == kVersionReserved || layer == kLayerReserved || bitrateIndex == kBitrateFree ||
      bitrateIndex == kBitrateBad || sampleRateIndex == kSampleRateReserved ||
      (fourth & 3) == kEmphasisReserved)
    return std::nullopt;

  const std::size_t row = layer - 1U + (version == kVersionMpeg1 ? 3U : 0U);
  const unsigned bitrate = kBitrates[row][bitrateIndex];
  const std::uint32_t sampleRate = kSampleRates[version][sampleRateIndex];
  // Layers II and III take 144000 in every version. An MPEG-2 or 2.5 Layer III frame thus comes
  // out twice its true length, and the walk steps over every other frame.
  const std::size_t length = layer == kLayerI ? (bitrate * 12000U / sampleRate + padding) * 4U
                                              : bitrate * 144000U / sampleRate + padding;
  if (length < kShortestFrame) return std::nullopt;
  return FrameHeader{length, (second & 1U) == 0};
}

// The check of a frame whose header announces a check word (bit 0 of its second byte clear, as
// MPEG marks protected frames): the word after the header is read little-endian. A zero word
// passes unchecked; any other word must lie within 8 of the CRC (initial value 0) of the frame's
// bytes from that word to the frame's end. A frame that runs past the end of the buffer cannot be
// checked here.
enum class FrameCheck { Passed, Failed, BeyondBuffer };

[[nodiscard]] FrameCheck CheckFrame(Bytes buffer, std::size_t at, std::size_t length) {
  const std::size_t wordAt = at + kFrameHeaderSize;
  if (wordAt + 2 > buffer.size()) return FrameCheck::BeyondBuffer;
  const int word = disk::Load16(buffer, wordAt);
  if (word == 0) return FrameCheck::Passed;
  if (length > buffer.size() - at) return FrameCheck::BeyondBuffer;
  const int crc = Crc16(buffer.subspan(wordAt, length - kFrameHeaderSize));
  return crc >= word - 8 && crc <= word + 8 ? FrameCheck::Passed : FrameCheck::Failed;
}

// The stream's constants in a frame header: version, layer and sample rate. Every frame of one
// stream has the same; a run of headers that disagree is no stream.
[[nodiscard]] std::uint16_t StreamKind(Bytes buffer, std::size_t at) {
  return static_cast<std::uint16_t>((disk::Load8(buffer, at + 1) & 0x1E) << 8 |
                                    (disk::Load8(buffer, at + 2) & 0x0C));
}

struct FrameWalk {
  std::size_t FramesInCluster = 0;  // frames whose header starts inside the cluster
  std::size_t Frames = 0;           // all frames of the run
  bool CutOff = false;              // the window ended before the run did
};

[[nodiscard]] bool IsFrameSync(Bytes window, std::size_t at) {
  return disk::Load8(window, at) == 0xFF && (disk::Load8(window, at + 1) & 0xE0) == 0xE0;
}

// Walks the run of frames that starts at the first sync in the cluster (the window's first
// clusterLength bytes): frames follow each other back to back, so the run ends where no sync
// follows a frame. A bad, unbelieved or other stream's frame spoils the run: no frames counted.
// A frame whose header or check word lies beyond the window cuts the run off.
[[nodiscard]] FrameWalk WalkFrames(Bytes window, std::size_t clusterLength) {
  FrameWalk walk;
  std::size_t at = NextFrameSync(window.first(std::min(clusterLength, window.size())), 0);
  if (at >= clusterLength) return walk;
  const std::uint16_t kind = StreamKind(window, at);
  for (;;) {
    if (at + kFrameHeaderSize >= window.size()) {
      walk.CutOff = true;
      return walk;
    }
    if (!IsFrameSync(window, at)) return walk;
    const std::optional<FrameHeader> frame = DecodeFrameHeader(window, at);
    const FrameCheck check =
        frame && frame->HasCheckWord ? CheckFrame(window, at, frame->Length) : FrameCheck::Passed;
    if (check == FrameCheck::BeyondBuffer) {
      walk.CutOff = true;
      return walk;
    }
    if (!frame || check == FrameCheck::Failed || StreamKind(window, at) != kind) return {};
    ++walk.Frames;
    if (at < clusterLength) ++walk.FramesInCluster;
    at += frame->Length;
  }
}

// MPEG audio: at least one frame per 512 bytes of the cluster (one at least), and, as a stray
// sync in other data can look like a frame or two, a run of several frames of one stream, looked
// for past the cluster's end when the cluster is too small to hold them.
[[nodiscard]] bool HoldsMpegAudioFrames(Bytes cluster, const FollowingBytes& following) {
  constexpr std::size_t kBytesPerFrameNeeded = 512;
  constexpr std::size_t kFramesOfAStream = 4;
  const std::size_t needed = std::max<std::size_t>(1, cluster.size() / kBytesPerFrameNeeded);
  FrameWalk walk = WalkFrames(cluster, cluster.size());
  const bool enough = walk.FramesInCluster >= needed && walk.Frames >= kFramesOfAStream;
  if (!enough && walk.CutOff && following) {
    const std::vector<std::byte> window = following();
    if (window.size() > cluster.size()) walk = WalkFrames(window, cluster.size());
  }
  return walk.FramesInCluster >= needed && walk.Frames >= kFramesOfAStream;
}

// True when every byte of the buffer is 0, as in a cluster never written since the card was
// cleared: the first byte is 0 and every byte equals the one after it (one library comparison,
// which stops at the first byte that differs).
[[nodiscard]] bool IsAllZero(Bytes buffer) {
  return buffer.empty() || (buffer[0] == std::byte{0} &&
                            std::memcmp(buffer.data(), buffer.data() + 1, buffer.size() - 1) == 0);
}

[[nodiscard]] FileType HeaderMatch(std::string_view extension) {
  return {std::string(extension), MatchKind::Header};
}

}  // namespace

std::optional<FileType> DetectFileType(std::span<const std::byte> buffer,
                                       const FollowingBytes& following) {
  // No signature, tag, text line or frame sync is made of zeros alone; most clusters of an
  // emptied card are zeros, and the searches below would read every one of them in full.
  if (IsAllZero(buffer)) return std::nullopt;
  if (const auto extension = FixedSignatureExtension(buffer)) return HeaderMatch(*extension);
  if (ContainsHtmlTag(buffer)) return HeaderMatch("HTML");
  if (const auto extension = TextLinesExtension(buffer)) return HeaderMatch(*extension);
  if (HoldsMpegAudioFrames(buffer, following)) return FileType{"MP3", MatchKind::Content};
  return std::nullopt;
}

}  // namespace vestrand::recovery
