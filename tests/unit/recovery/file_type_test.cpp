// File type detection from a cluster's bytes: every recognised type from a real-looking header, the
// order of the tests, the look-alikes that must not match, the DXF and RTF line scan, the MPEG
// audio frame walk with its lengths, check words and frame counts, and buffers cut short or crafted
// to lead the tests off the end. Every buffer is a vector of exactly its own length, so a read past
// the end shows under AddressSanitizer.
#include "recovery/file_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace vestrand::recovery {

void PrintTo(const FileType& type, std::ostream* out) {
  *out << type.Extension << (type.Kind == MatchKind::Content ? " (content)" : " (header)");
}

namespace {

using namespace std::string_view_literals;
using test::BytesOf;
using ::testing::Ne;
using ::testing::Optional;

using Buffer = std::vector<std::byte>;

constexpr std::size_t kSector = 512;

[[nodiscard]] std::optional<FileType> Header(std::string_view extension) {
  return FileType{std::string(extension), MatchKind::Header};
}

[[nodiscard]] std::optional<FileType> Content(std::string_view extension) {
  return FileType{std::string(extension), MatchKind::Content};
}

// The extension found, or "" when nothing was recognised.
[[nodiscard]] std::string ExtensionOf(const Buffer& buffer) {
  const auto type = DetectFileType(buffer);
  return type ? type->Extension : "";
}

void Put(Buffer& buffer, std::size_t offset, std::string_view text) {
  if (offset + text.size() > buffer.size()) throw std::out_of_range("text past the buffer");
  std::ranges::transform(text, buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                         [](char c) { return static_cast<std::byte>(c); });
}

// A cluster of size bytes that begins with start and is zero after it.
[[nodiscard]] Buffer Cluster(std::string_view start, std::size_t size = kSector) {
  Buffer buffer(size);
  Put(buffer, 0, start);
  return buffer;
}

// A copy of the first size bytes, in a buffer of exactly that size.
[[nodiscard]] Buffer Cut(const Buffer& buffer, std::size_t size) {
  return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size)};
}

// --- MPEG audio frames -------------------------------------------------------------------------

// CRC-16, polynomial 0x8005, initial value 0, bit by bit, most significant bit first.
[[nodiscard]] std::uint16_t ReferenceCrc16(std::span<const std::byte> bytes) {
  std::uint16_t crc = 0;
  for (const std::byte b : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool dataBit = ((std::to_integer<unsigned>(b) >> bit) & 1U) != 0;
      const bool topBit = (crc & 0x8000U) != 0;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (topBit != dataBit) crc ^= 0x8005U;
    }
  }
  return crc;
}

// The two bytes that, appended to data, make its CRC target. Two more bytes from a register value
// r give the CRC of those bytes exclusive-or r from a zero register, and that map is one-to-one.
[[nodiscard]] std::array<std::byte, 2> CrcFixup(std::span<const std::byte> data,
                                                std::uint16_t target) {
  static const std::vector<std::uint16_t> kPreimage = [] {
    std::vector<std::uint16_t> preimage(1U << 16);
    for (unsigned y = 0; y < preimage.size(); ++y) {
      const std::array pair{static_cast<std::byte>(y >> 8), static_cast<std::byte>(y & 0xFF)};
      preimage[ReferenceCrc16(pair)] = static_cast<std::uint16_t>(y);
    }
    return preimage;
  }();
  const auto value = static_cast<unsigned>(ReferenceCrc16(data) ^ kPreimage[target]);
  return {static_cast<std::byte>(value >> 8), static_cast<std::byte>(value & 0xFF)};
}

// Bytes 1 to 3 of a frame header; byte 0 is the sync byte 0xFF. Byte 1: sync, version, layer and
// bit 0, which announces the check word after the header. Byte 2: bitrate index, sample-rate index,
// padding. Byte 3: channel mode and emphasis.
struct FrameHeader {
  std::uint8_t Second;
  std::uint8_t Third;
  std::uint8_t Fourth = 0x44;  // joint stereo, emphasis none
};

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes, 418 with the padding bit.
constexpr FrameHeader kPlain128k{0xFB, 0x90};
constexpr FrameHeader kPlain128kPadded{0xFB, 0x92};
constexpr FrameHeader kChecked128k{0xFA, 0x90};
constexpr std::size_t kFrame128k = 417;

// Writes the header at offset, as far as it fits, and fills the rest of the frame's bytes that fit
// with audio-like data that holds no sync.
void PutFrame(Buffer& buffer, std::size_t offset, FrameHeader header, std::size_t length) {
  const std::array<std::uint8_t, 4> bytes{0xFF, header.Second, header.Third, header.Fourth};
  for (std::size_t i = 0; i < length && offset + i < buffer.size(); ++i) {
    buffer[offset + i] = static_cast<std::byte>(i < bytes.size() ? bytes[i] : (i * 37 + 11) % 0xF0);
  }
}

void PutWord(Buffer& buffer, std::size_t offset, std::uint16_t word) {
  buffer.at(offset) = static_cast<std::byte>(word & 0xFF);
  buffer.at(offset + 1) = static_cast<std::byte>(word >> 8);
}

// A frame whose header has bit 0 of its second byte set: the word after the header, and the last
// two bytes chosen so the CRC of everything from the word to the frame's end is word + crcOffset.
void PutCheckedFrame(Buffer& buffer, std::size_t offset, FrameHeader header, std::size_t length,
                     std::uint16_t word, int crcOffset = 0) {
  PutFrame(buffer, offset, header, length);
  PutWord(buffer, offset + 4, word);
  const auto checked = std::span(buffer).subspan(offset + 4, length - 4);
  const auto target = static_cast<std::uint16_t>(word + crcOffset);
  std::ranges::copy(CrcFixup(checked.first(checked.size() - 2), target), checked.end() - 2);
  if (ReferenceCrc16(checked) != target) throw std::logic_error("CRC fixup failed");
}

// A cluster of size bytes: junk without a sync up to start, then count frames of 128 kbit/s
// (417 and 418 bytes alternately, as a 44.1 kHz stream pads), the last one cut by the cluster's
// end if it does not fit, then zeros. The first frame's header can be replaced.
[[nodiscard]] Buffer AudioCluster(std::size_t size, std::size_t count, std::size_t start = 0,
                                  std::optional<FrameHeader> firstHeader = std::nullopt) {
  Buffer buffer(size);
  for (std::size_t i = 0; i < start && i < size; ++i)
    buffer[i] = static_cast<std::byte>(i % 0x7F);
  std::size_t offset = start;
  for (std::size_t frame = 0; frame < count && offset < size; ++frame) {
    const FrameHeader header = frame % 2 == 0 ? kPlain128k : kPlain128kPadded;
    PutFrame(buffer, offset, frame == 0 && firstHeader ? *firstHeader : header,
             kFrame128k + frame % 2);
    offset += kFrame128k + frame % 2;
  }
  return buffer;
}

// count frames of length bytes with check words back to back from the start, then zeros, in a
// buffer of size bytes; each word differs from its frame's CRC by crcOffset.
[[nodiscard]] Buffer CheckedAudioStream(std::size_t size, std::size_t count, FrameHeader header,
                                        std::size_t length, std::uint16_t word, int crcOffset = 0) {
  Buffer buffer(size);
  for (std::size_t i = 0; i < count; ++i) {
    PutCheckedFrame(buffer, i * length, header, length, word, crcOffset);
  }
  return buffer;
}

// What the detection makes of the first size bytes of stream as a cluster, when the bytes after
// it on the disk can be read on into (the rest of stream), or not.
[[nodiscard]] std::optional<FileType> DetectInStream(const Buffer& stream, std::size_t size,
                                                     bool canReadOn = true) {
  const auto cluster = std::span(stream).first(std::min(size, stream.size()));
  if (!canReadOn) return DetectFileType(cluster);
  return DetectFileType(cluster, [&stream] { return stream; });
}

// --- Recognised types ----------------------------------------------------------------------------

struct TypeCase {
  std::string_view Name;
  Buffer Bytes;
  std::optional<FileType> Expected;
  std::size_t SignatureEnd;  // the buffer must be at least this long to be recognised
};

[[nodiscard]] Buffer DbfHeader(std::uint8_t version) {
  // Version, date 2023-03-14, 2 records, header of 97 bytes, records of 21 bytes, language driver
  // at 29, then the first field descriptor.
  Buffer buffer = Cluster("\x03\x7B\x03\x0E\x02\x00\x00\x00\x61\x00\x15\x00"sv);
  buffer[0] = static_cast<std::byte>(version);
  buffer[29] = std::byte{0x57};
  Put(buffer, 32, "NAME\0\0\0\0\0\0\0C"sv);
  return buffer;
}

[[nodiscard]] Buffer TarHeader() {
  Buffer buffer = Cluster("notes.txt");
  Put(buffer, 100, "0000644\0"sv);
  Put(buffer, 257, "ustar\0"sv);
  Put(buffer, 263, "00");
  Put(buffer, 265, "alice");
  return buffer;
}

[[nodiscard]] std::size_t After(std::string_view text, std::string_view part) {
  return text.find(part) + part.size();
}

constexpr std::string_view kHtmlPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD><TITLE>Notes</TITLE>";
constexpr std::string_view kDxfDrawing =
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n";
constexpr std::string_view kRtfDocument =
    "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fswiss Arial;}}\r\n";

[[nodiscard]] std::vector<TypeCase> RecognisedCases() {
  std::vector<TypeCase> cases = {
      {"JPEG SOI and JFIF APP0",
       Cluster("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"sv),
       Header("JPG"), 2},
      {"Word 97 FIB", Cluster("\xEC\xA5\xC1\x00"sv), Header("DOC"), 2},
      {"Word 6 FIB", Cluster("\xDC\xA5\x65\x00"sv), Header("DOC"), 2},
      {"Word 2 FIB", Cluster("\xDB\xA5\x2D\x00"sv), Header("DOC"), 2},
      {"compound document", Cluster("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv), Header("DOC"), 4},
      {"BIFF8 BOF", Cluster("\x09\x08\x10\x00\x00\x06\x05\x00"sv), Header("XLS"), 2},
      {"BIFF4 BOF", Cluster("\x09\x04\x06\x00\x00\x00\x10\x00"sv), Header("XLS"), 2},
      {"BIFF3 BOF", Cluster("\x09\x02\x06\x00\x00\x00\x10\x00"sv), Header("XLS"), 2},
      {"BIFF2 BOF", Cluster("\x09\x00\x04\x00\x02\x00\x10\x00"sv), Header("XLS"), 2},
      {"bitmap", Cluster("BM\x36\x00\x0C\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00"sv),
       Header("BMP"), 2},
      {"TIFF little-endian", Cluster("II*\x00\x08\x00\x00\x00"sv), Header("TIF"), 2},
      {"TIFF big-endian", Cluster("MM\x00*\x00\x00\x00\x08"sv), Header("TIF"), 2},
      {"PNG", Cluster("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"sv), Header("PNG"), 8},
      {"RIFF CorelDRAW",
       Cluster("RIFF\x10\x00\x00\x00"
               "CDR9vrsn"sv),
       Header("CDR"), 11},
      {"RIFF wave",
       Cluster("RIFF\x24\x08\x00\x00"
               "WAVEfmt "sv),
       Header("WAV"), 12},
      {"RIFF AVI",
       Cluster("RIFF\x00\x10\x00\x00"
               "AVI LIST"sv),
       Header("AVI"), 12},
      {"RIFF MIDI",
       Cluster("RIFF\x1A\x00\x00\x00"
               "RMIDdata"sv),
       Header("RIFF"), 4},
      {"RIFF WebP",
       Cluster("RIFF\x1A\x00\x00\x00"
               "WEBPVP8 "sv),
       Header("RIFF"), 4},
      {"DOS executable", Cluster("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xFF\xFF"sv),
       Header("EXE"), 2},
      {"dBASE III", DbfHeader(0x03), Header("DBF"), 32},
      {"dBASE III with memo", DbfHeader(0x83), Header("DBF"), 32},
      {"FoxPro with memo", DbfHeader(0xF5), Header("DBF"), 32},
      {"dBASE IV with memo", DbfHeader(0x8B), Header("DBF"), 32},
      {"dBASE IV with SQL table", DbfHeader(0x8E), Header("DBF"), 32},
      {"help file", Cluster("?_\x03\x00\x10\x00\x00\x00\xFF\xFF\xFF\xFF"sv), Header("HLP"), 4},
      {"POSIX tar", TarHeader(), Header("TAR"), 263},
      {"LHA -lh5-", Cluster("\x24\x8C-lh5-"sv), Header("LZH"), 5},
      {"LArc -lz5-", Cluster("\x1E\x51-lz5-"sv), Header("LZH"), 5},
      {"ZIP local header", Cluster("PK\x03\x04\x14\x00\x00\x00\x08\x00"sv), Header("ZIP"), 4},
      {"ARJ", Cluster("\x60\xEA\x2A\x00\x1E\x06\x01\x00"sv), Header("ARJ"), 2},
      {"RAR 4", Cluster("Rar!\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00"sv), Header("RAR"), 7},
      {"PDF 1.2", Cluster("%PDF-1.2\r%\xE2\xE3\xCF\xD3\r\n"sv), Header("PDF"), 7},
      {"PDF 1.1", Cluster("%PDF-1.1\n1 0 obj\n"sv), Header("PDF"), 7},
      {"PDF 1.0", Cluster("%PDF-1.0\n1 0 obj\n"sv), Header("PDF"), 7},
      // Every later version too: a lost PDF is carved to its length whatever its version.
      {"PDF 1.4", Cluster("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"sv), Header("PDF"), 7},
      {"PDF 1.7", Cluster("%PDF-1.7\n1 0 obj\n"sv), Header("PDF"), 7},
      {"PDF 2.0", Cluster("%PDF-2.0\n%\xE2\xE3\xCF\xD3\n"sv), Header("PDF"), 7},
      {"GIF 89a", Cluster("GIF89a\x10\x00\x10\x00\xF7\x00\x00"sv), Header("GIF"), 6},
      {"GIF 87a", Cluster("GIF87a\x10\x00\x10\x00\x80\x00\x00"sv), Header("GIF"), 6},
      {"MP4 file type box",
       Cluster("\x00\x00\x00\x20"
               "ftypisom\x00\x00\x02\x00"sv),
       Header("MP4"), 8},
      {"QuickTime file type box",
       Cluster("\x00\x00\x00\x14"
               "ftypqt  \x00\x00\x02\x00"sv),
       Header("MOV"), 12},
      {"standard MIDI", Cluster("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xE0MTrk"sv),
       Header("MID"), 4},
      {"QuickTime movie atom", Cluster("\x00\x00\x00\x6Cmoov\x00\x00\x00\x6Cmvhd"sv), Header("MOV"),
       8},
      // The tag must end before the buffer's last byte.
      {"HTML page", Cluster(kHtmlPage), Header("HTML"), After(kHtmlPage, "<HTML>") + 1},
      {"DXF drawing", Cluster(kDxfDrawing), Header("DXF"), After(kDxfDrawing, "HEADER")},
      {"RTF document", Cluster(kRtfDocument), Header("RTF"), 5},
  };
  return cases;
}

TEST(FileTypeTest, RecognisesEveryTypeFromARealHeader) {
  for (const TypeCase& c : RecognisedCases()) {
    EXPECT_THAT(DetectFileType(c.Bytes), c.Expected) << c.Name;
  }
}

// Every shorter copy of each header is read without going past its end (the sanitizer watches),
// and one that ends inside the signature is not taken for the type.
TEST(FileTypeTest, ABufferEndingInsideASignatureDoesNotMatchIt) {
  for (const TypeCase& c : RecognisedCases()) {
    for (std::size_t size = 0; size <= c.Bytes.size(); ++size) {
      const auto type = DetectFileType(Cut(c.Bytes, size));
      if (size < c.SignatureEnd) {
        EXPECT_THAT(type, Ne(c.Expected)) << c.Name << ", " << size;
      }
    }
    EXPECT_THAT(DetectFileType(Cut(c.Bytes, c.SignatureEnd)), c.Expected) << c.Name;
  }
}

TEST(FileTypeTest, TheEarlierTestWins) {
  const struct {
    std::string_view Name;
    Buffer Bytes;
    std::string_view Expected;
  } cases[] = {
      {"JPEG holding an HTML tag and audio frames",
       [] {
         Buffer b = AudioCluster(4096, 9, 300);
         Put(b, 0, "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"sv);
         Put(b, 100, "<HTML>");
         return b;
       }(),
       "JPG"},
      {"executable with a tar magic",
       [] {
         Buffer b = Cluster("MZ\x90\x00"sv);
         Put(b, 257, "ustar\0"sv);
         return b;
       }(),
       "EXE"},
      {"RIFF wave whose size reads moov", Cluster("RIFFmoovWAVEfmt "), "WAV"},
      {"bitmap whose size reads moov", Cluster("BM\x00\x00moov"sv), "BMP"},
      {"TIFF that reads -lh at 2", Cluster("II-lh5-"), "TIF"},
      {"compound document that reads -lz at 2", Cluster("\xDC\xA5-lz5-"sv), "DOC"},
      {"ZIP holding an HTML tag", Cluster("PK\x03\x04\x14\x00<HTML>"sv), "ZIP"},
      {"DXF drawing holding an HTML tag", Cluster(std::string(kDxfDrawing) + "<HTML>"), "HTML"},
      {"RTF document before audio frames",
       [] {
         Buffer b = AudioCluster(1024, 3, 50);
         Put(b, 0, "{\\rtf1\\ansi\r\n");
         return b;
       }(),
       "RTF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtensionOf(c.Bytes), c.Expected) << c.Name;
}

TEST(FileTypeTest, TwoLettersIIOrMMAreTiffWhateverFollows) {
  for (const std::string_view order : {"II", "MM"}) {
    for (const std::string_view rest : {""sv, "\x00"sv, "Thd\x00\x00\x00\x06"sv, "<HTML>"sv}) {
      EXPECT_THAT(DetectFileType(BytesOf(std::string(order) + std::string(rest))), Header("TIF"))
          << order << rest;
    }
    Buffer noise = test::RandomBytes(kSector, 3);
    Put(noise, 0, order);
    EXPECT_THAT(DetectFileType(noise), Header("TIF")) << order;
  }
}

TEST(FileTypeTest, LookAlikesAreNotRecognised) {
  const struct {
    std::string_view Name;
    Buffer Bytes;
  } cases[] = {
      {"empty buffer", {}},
      {"zeros", Buffer(kSector)},
      {"PDF 3.0", Cluster("%PDF-3.0\n%\xE2\xE3\xCF\xD3\n"sv)},
      {"GIF of no known version", Cluster("GIF88a\x10\x00\x10\x00"sv)},
      {"file type box named elsewhere", Cluster("\x00\x00\x00\x20"
                                                "typeisom\x00\x00\x02\x00"sv)},
      {"RAR 5", Cluster("Rar!\x1A\x07\x01\x00"sv)},
      {"dBASE header with a non-zero reserved byte",
       [] {
         Buffer b = DbfHeader(0x03);
         b[30] = std::byte{0x01};
         return b;
       }()},
      {"lower-case HTML tag", Cluster("<!doctype html>\r\n<html>\r\n<head>")},
      {"HTML tag starting 6 bytes before the end",
       [] {
         Buffer b(kSector);
         Put(b, kSector - 6, "<HTML>");
         return b;
       }()},
      {"DXF with another section", Cluster("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")},
      {"DXF header past the first 32 bytes",
       Cluster("999\r\nwritten by hand\r\n  0\r\nSECTION\r\n  2\r\nHEADER\r\n")},
      {"RTF whose first 32 bytes hold a 0", Cluster("{\\rtf1\\ansi\\deff0{\\fonttbl}\r\n")},
      {"RTF starting inside byte 32", Cluster("                            {\\rtf1\\ansi")},
      {"32 bytes of 0 without a line end", Cluster(std::string(40, '0'))},
      {"32 bytes of text without a line end", Cluster(std::string(40, 'x') + "{\\rtf1")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectFileType(c.Bytes), std::nullopt) << c.Name;
}

TEST(FileTypeTest, NoSingleByteIsRecognised) {
  for (unsigned value = 0; value < 256; ++value) {
    EXPECT_EQ(DetectFileType(Buffer{static_cast<std::byte>(value)}), std::nullopt) << value;
  }
}

TEST(FileTypeTest, TheHtmlTagMustEndBeforeTheLastByte) {
  for (const std::size_t size : {std::size_t{7}, kSector, std::size_t{1000}}) {
    Buffer last(size);
    Put(last, size - 7, "<HTML>");
    EXPECT_THAT(DetectFileType(last), Header("HTML")) << size;
    Buffer tooLate(size);
    Put(tooLate, size - 6, "<HTML>");
    EXPECT_EQ(DetectFileType(tooLate), std::nullopt) << size;
  }
}

TEST(FileTypeTest, LineScanReadsLinesUntilAnEmptyOne) {
  const struct {
    std::string_view Text;
    std::string_view Expected;
  } cases[] = {
      {"0\r\nSECTION\r\n2\r\nHEADER\r\n", "DXF"},
      {"0\r\nSECTION\r\n2\r\nHEADER", ""},  // without a line end the zeros after it join the line
      {"0\r\nEOF\r\n 0\r\nSECTION\r\n  2\r\nHEADER", "DXF"},  // HEADER ends at byte 32
      {"title\r\n{\\rtf1\\ansi}", "RTF"},
      {"{\\rtf1\\ansi\\ansicpg1252\\deff1\\nouicompat", "RTF"},  // one line cut at 32 bytes
      {"0\r\n\r\n{\\rtf1}", ""},                                 // the empty line ends the scan
      {"\r\n{\\rtf1}", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtensionOf(Cluster(c.Text)), c.Expected) << c.Text;
}

// --- MPEG audio ----------------------------------------------------------------------------------

TEST(FileTypeMp3Test, ReferenceCrcIsTheCrc16WithPolynomial8005) {
  EXPECT_EQ(ReferenceCrc16(BytesOf("123456789")), 0xFEE8);
}

// A cluster needs a frame per 512 bytes (one at least), and its frames must be a run of one
// stream: a lone frame or three, as stray syncs in other data give, are no audio. A cluster too
// small to hold the run is followed into the bytes after it, when they can be read.
TEST(FileTypeMp3Test, NeedsAFramePer512BytesAndARunOfOneStream) {
  const struct {
    std::size_t Size;
    std::size_t Frames;  // in the stream from the cluster's first byte on
    bool CanReadOn;
    bool Mp3;
  } cases[] = {
      {4096, 7, true, false},    {4096, 8, true, true},    {4096, 8, false, true},
      {512, 1, true, false},     {512, 3, true, false},    {512, 4, true, true},
      {512, 20, false, false},   {1024, 20, true, true},   {1024, 20, false, false},
      {100, 20, true, true},     {5, 20, true, true},      {4, 20, true, false},
      {65536, 127, true, false}, {65536, 128, true, true},
  };
  for (const auto& c : cases) {
    const Buffer stream = AudioCluster(c.Size + 8192, c.Frames);
    EXPECT_EQ(DetectInStream(stream, c.Size, c.CanReadOn), c.Mp3 ? Content("MP3") : std::nullopt)
        << c.Size << " bytes, " << c.Frames << " frames, "
        << (c.CanReadOn ? "reading on" : "cluster alone");
  }
}

TEST(FileTypeMp3Test, AnyClusterOfAStreamMatches) {
  for (const std::size_t start : {0U, 1U, 200U, 416U}) {
    EXPECT_THAT(DetectFileType(AudioCluster(4096, 20, start)), Content("MP3")) << start;
  }
}

TEST(FileTypeMp3Test, FramesOfAnotherStreamBreakTheRun) {
  Buffer stream = AudioCluster(512 + 8192, 20);
  // The third frame says MPEG-2 Layer III at 22.05 kHz, of the same length.
  PutFrame(stream, 2 * kFrame128k + 1, FrameHeader{0xF3, 0x80}, kFrame128k);
  EXPECT_EQ(DetectInStream(stream, 512), std::nullopt);
}

TEST(FileTypeMp3Test, RandomBytesAreNoAudio) {
  // Each 0xFF followed by a byte with its top three bits set is a sync; random clusters hold a
  // few, and a frame header is valid for about a quarter of them.
  for (unsigned seed = 0; seed < 2000; ++seed) {
    const Buffer noise = test::RandomBytes(512 + 4096, seed);
    ASSERT_EQ(DetectInStream(noise, 512), std::nullopt) << "seed " << seed;
  }
  for (unsigned seed = 0; seed < 200; ++seed) {
    const Buffer noise = test::RandomBytes(4096 + 4096, seed);
    ASSERT_EQ(DetectInStream(noise, 4096), std::nullopt) << "seed " << seed;
  }
}

// The CRC covers exactly the frame from the word on, so a frame length off by a byte fails.
TEST(FileTypeMp3Test, FrameLengthsFollowVersionLayerBitrateAndSampleRate) {
  const struct {
    std::string_view Name;
    FrameHeader Header;
    std::size_t Length;
  } cases[] = {
      {"MPEG-1 Layer III 128 kbit/s 44.1 kHz", {0xFA, 0x90}, 417},
      {"MPEG-1 Layer III 320 kbit/s 48 kHz", {0xFA, 0xE4}, 960},
      {"MPEG-1 Layer II 192 kbit/s 48 kHz", {0xFC, 0xA4}, 576},
      {"MPEG-1 Layer I 448 kbit/s 32 kHz", {0xFE, 0xE8}, 672},
      {"MPEG-1 Layer I 448 kbit/s 32 kHz padded", {0xFE, 0xEA}, 676},
      {"MPEG-2 Layer III 64 kbit/s 22.05 kHz", {0xF2, 0x80}, 417},
      {"MPEG-2 Layer II 160 kbit/s 24 kHz", {0xF4, 0xE4}, 960},
      {"MPEG-2 Layer I 256 kbit/s 16 kHz", {0xF6, 0xE8}, 768},
      {"MPEG-2.5 Layer III 8 kbit/s 8 kHz", {0xE2, 0x18}, 144},
      {"MPEG-2.5 Layer I 32 kbit/s 11.025 kHz", {0xE6, 0x10}, 136},
  };
  for (const auto& c : cases) {
    const std::size_t size = 6 * c.Length + 16;
    EXPECT_THAT(DetectInStream(CheckedAudioStream(size, 6, c.Header, c.Length, 0x1234), kSector),
                Content("MP3"))
        << c.Name;
    EXPECT_EQ(DetectInStream(CheckedAudioStream(size, 6, c.Header, c.Length - 1, 0x1234), kSector),
              std::nullopt)
        << c.Name << ", one byte short";
  }
}

TEST(FileTypeMp3Test, CheckWordMayDifferFromTheCrcByUpTo8) {
  const std::size_t size = 8 * kFrame128k;
  for (const int offset : {-9, -8, -1, 0, 1, 8, 9}) {
    const bool accepted = offset >= -8 && offset <= 8;
    EXPECT_EQ(DetectInStream(CheckedAudioStream(size, 6, kChecked128k, kFrame128k, 0x5A5A, offset),
                             kSector),
              accepted ? Content("MP3") : std::nullopt)
        << offset;
  }
  // A zero word is not checked.
  Buffer unchecked = CheckedAudioStream(size, 6, kChecked128k, kFrame128k, 0, 5);
  EXPECT_THAT(DetectInStream(unchecked, kSector), Content("MP3"));
}

TEST(FileTypeMp3Test, ABadFirstHeaderEndsTheWalkEvenIfGoodFramesFollow) {
  const struct {
    std::string_view Name;
    FrameHeader Header;
  } cases[] = {
      {"bitrate index 15", {0xFB, 0xF0}},    {"bitrate index 0", {0xFB, 0x00}},
      {"reserved version", {0xEA, 0x90}},    {"reserved layer", {0xF8, 0x90}},
      {"sample-rate index 3", {0xFB, 0x9C}}, {"reserved emphasis", {0xFB, 0x90, 0x02}},
  };
  constexpr std::size_t kSize = 1024;
  ASSERT_THAT(DetectInStream(AudioCluster(kSize + 8192, 10, 0, kPlain128k), kSize), Content("MP3"));
  for (const auto& c : cases) {
    EXPECT_EQ(DetectInStream(AudioCluster(kSize + 8192, 10, 0, c.Header), kSize), std::nullopt)
        << c.Name;
  }
  // A bad frame after good ones throws away the good ones too.
  Buffer spoilt = AudioCluster(kSize + 8192, 10);
  PutFrame(spoilt, 2 * kFrame128k + 1, FrameHeader{0xFB, 0xF0}, kFrame128k);
  EXPECT_EQ(DetectInStream(spoilt, kSize), std::nullopt);
}

// The walk never reads past what it was given: a frame with a check word that runs past the end
// cannot be checked there, and a word cut by the end is not read; the walk ends with the frames
// before it.
TEST(FileTypeMp3Test, AFrameWithACheckWordCutByTheEndEndsTheWalk) {
  constexpr std::size_t kFramesBefore = 8;
  constexpr std::size_t kCutAt = kFramesBefore * kFrame128k;
  constexpr FrameHeader kLong{0xFA, 0xE0};  // 320 kbit/s, 44.1 kHz: 1044 bytes, the same stream
  for (const std::size_t size : {kCutAt + 1043, kCutAt + 6, kCutAt + 5, kCutAt + 4}) {
    Buffer b = CheckedAudioStream(size, kFramesBefore, kChecked128k, kFrame128k, 0x0101);
    PutFrame(b, kCutAt, kLong, size - kCutAt);
    if (kCutAt + 6 <= size) PutWord(b, kCutAt + 4, 0x5A5A);
    EXPECT_THAT(DetectFileType(b), Content("MP3")) << size;
  }
}

TEST(FileTypeMp3Test, ABufferOfSyncBytesEndsAtOnce) {
  EXPECT_EQ(DetectFileType(Buffer(1 << 20, std::byte{0xFF})), std::nullopt);
}

}  // namespace
}  // namespace vestrand::recovery
