// Content checks and true-length carving over files that the real tools wrote at build time
// (make-format-samples): every sample verifies and carves to its own length with other data after
// it; cut short, it is broken where it ends; corrupted, or continued with another file's bytes (a
// deleted file read from clusters that were used again), it is broken at the record that fails.
// Crafted inputs (huge sizes, deep nesting, chains that loop) end with a result.
#include "formats/file_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/fixture_paths.h"

namespace vestrand::formats {

// GoogleTest finds this through the namespace of CheckResult, so it stands outside the unnamed
// namespace below.
void PrintTo(const CheckResult& result, std::ostream* out) {
  // Indexed by the value of the state, so the order must follow the enumerators of CheckState.
  constexpr const char* kStates[] = {"not checked", "verified", "broken"};
  *out << kStates[static_cast<int>(result.State)];
  if (result.State == CheckState::Broken) *out << " at " << result.BrokenAt;
}

namespace {

using namespace std::string_view_literals;
using ::testing::Le;
using ::testing::Optional;

using Bytes = std::vector<std::byte>;

constexpr CheckResult kVerified{CheckState::Verified, 0};
constexpr CheckResult kNotChecked{CheckState::NotChecked, 0};

[[nodiscard]] CheckResult BrokenAt(std::uint64_t at) {
  return {CheckState::Broken, at};
}

// A missing or empty sample fails the test but still returns, since the fatal assertions cannot be
// used in a function that returns a value. The caller then goes on with empty bytes.
[[nodiscard]] Bytes ReadSample(std::string_view name) {
  Bytes bytes = test::FileBytes(test::kFormatSamples / name);
  if (bytes.empty()) ADD_FAILURE() << "no sample " << name << " in " << test::kFormatSamples;
  return bytes;
}

[[nodiscard]] CheckResult Check(std::string_view extension, const Bytes& bytes) {
  SpanByteSource source(bytes);
  return CheckContent(extension, source);
}

// The default limit is the largest 64-bit value, so it sets no bound of its own.
[[nodiscard]] std::optional<std::uint64_t> Carve(std::string_view extension, const Bytes& bytes,
                                                 std::uint64_t limit = UINT64_MAX) {
  SpanByteSource source(bytes);
  return CarvedLength(extension, source, limit);
}

// A view into bytes, not a copy: it is valid only while the vector lives and is not resized.
[[nodiscard]] std::string_view Text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Where text first stands at or after from; fails the test when it does not.
[[nodiscard]] std::size_t Find(const Bytes& bytes, std::string_view text, std::size_t from = 0) {
  const std::size_t at = Text(bytes).find(text, from);
  if (at == std::string_view::npos) ADD_FAILURE() << "no " << text << " in the sample";
  return at == std::string_view::npos ? 0 : at;
}

// The argument before is the highest offset at which a match may start, not where it must end, so
// a match that starts exactly there still counts.
[[nodiscard]] std::size_t FindLast(const Bytes& bytes, std::string_view text,
                                   std::size_t before = std::string_view::npos) {
  const std::size_t at = Text(bytes).rfind(text, before);
  if (at == std::string_view::npos) ADD_FAILURE() << "no " << text << " in the sample";
  return at == std::string_view::npos ? 0 : at;
}

void Put(Bytes& bytes, std::size_t offset, std::string_view text) {
  // A failed assertion leaves only this function: the test is marked failed, but the caller
  // carries on with unchanged bytes.
  ASSERT_LE(offset + text.size(), bytes.size());
  std::ranges::transform(text, bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         [](char c) { return static_cast<std::byte>(c); });
}

// Writes the highest byte first; the cast keeps the low eight bits of each shifted value. An
// offset too near the end makes at() throw instead of writing outside the vector.
void PutBe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<std::byte>(value >> (24 - 8 * i));
}

// Lowest byte first, so 20 is stored as 14 00 00 00 in hex.
void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<std::byte>(value >> (8 * i));
}

[[nodiscard]] std::uint32_t Be32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value =
        value << 8 | std::to_integer<std::uint32_t>(bytes.at(offset + static_cast<std::size_t>(i)));
  return value;
}

[[nodiscard]] std::uint32_t Le32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Goes from the last byte, the highest one, down to the first, so the same shift as in Be32
  // builds the value.
  for (int i = 3; i >= 0; --i)
    value =
        value << 8 | std::to_integer<std::uint32_t>(bytes.at(offset + static_cast<std::size_t>(i)));
  return value;
}

// The size must not exceed that of bytes, since the end iterator is not checked.
[[nodiscard]] Bytes Cut(const Bytes& bytes, std::size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

[[nodiscard]] Bytes Joined(const Bytes& first, const Bytes& second) {
  Bytes joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

// The first split bytes of file followed by other's bytes from split on: a file read from its
// clusters in a row when its later clusters were reused by another file.
// (other is taken round again where it is shorter than file).
[[nodiscard]] Bytes Spliced(const Bytes& file, std::size_t split, const Bytes& other) {
  Bytes spliced = Cut(file, split);
  // Bytes are taken from the same position in other, not from its start: with 3000 bytes in other,
  // position 3500 gets its byte 500. The result is as long as file, and other must not be empty.
  for (std::size_t at = split; at < file.size(); ++at)
    spliced.push_back(other[at % other.size()]);
  return spliced;
}

// The PNG chunk of the good file png that holds the byte at offset.
[[nodiscard]] std::size_t PngChunkHolding(const Bytes& png, std::size_t offset) {
  // Chunks start after the 8-byte signature, and each takes 12 bytes for length, type and CRC
  // besides its data. With a 13-byte header chunk at 8 the next starts at 33, so offset 20 gives
  // 8.
  for (std::size_t at = 8; at < png.size();) {
    const std::size_t next = at + 12 + Be32(png, at);
    if (offset < next) return at;
    at = next;
  }
  ADD_FAILURE() << "offset past the last chunk";
  return 0;
}

struct Sample {
  std::string_view File;
  std::string_view Extension;
};

// Labels a failing parameter with its file name in the test output.
void PrintTo(const Sample& sample, std::ostream* out) {
  *out << sample.File;
}

// Every sample that the checks verify.
constexpr Sample kCheckedSamples[] = {
    {"photo.jpg", "JPG"},      {"progressive.jpg", "JPG"},    {"restart.jpg", "JPG"},
    {"picture.png", "PNG"},    {"interlaced.png", "PNG"},     {"still.gif", "GIF"},
    {"animation.gif", "GIF"},  {"archive.zip", "ZIP"},        {"streamed.zip", "ZIP"},
    {"zip64.zip", "ZIP"},      {"document.docx", "DOCX"},     {"plain.pdf", "PDF"},
    {"linearized.pdf", "PDF"}, {"object-streams.pdf", "PDF"}, {"attachment.pdf", "PDF"},
    {"movie.mp4", "MP4"},      {"faststart.mp4", "MP4"},      {"fragmented.mp4", "MP4"},
    {"movie.mov", "MOV"},      {"movie.avi", "AVI"},          {"tone.wav", "WAV"},
    {"odd.wav", "WAV"},
};

// Samples that are carved but not checked.
constexpr Sample kCarvedOnlySamples[] = {
    {"picture.bmp", "BMP"},  {"picture-v3.bmp", "BMP"}, {"tone.mp3", "MP3"},
    {"tone-16k.mp3", "MP3"}, {"tagged.mp3", "MP3"},
};

class CheckedSampleTest : public ::testing::TestWithParam<Sample> {};
class EverySampleTest : public ::testing::TestWithParam<Sample> {};

INSTANTIATE_TEST_SUITE_P(Formats, CheckedSampleTest, ::testing::ValuesIn(kCheckedSamples));
// The checked samples run in both suites. The prefixes differ because two instantiations of one
// suite need names of their own.
INSTANTIATE_TEST_SUITE_P(Checked, EverySampleTest, ::testing::ValuesIn(kCheckedSamples));
INSTANTIATE_TEST_SUITE_P(CarvedOnly, EverySampleTest, ::testing::ValuesIn(kCarvedOnlySamples));

TEST_P(CheckedSampleTest, TheWholeFileIsVerified) {
  EXPECT_EQ(Check(GetParam().Extension, ReadSample(GetParam().File)), kVerified);
}

TEST_P(CheckedSampleTest, AFileCutShortIsBrokenWhereItEnds) {
  const Bytes file = ReadSample(GetParam().File);
  // PDF ends in "%%EOF" and a line end, which the check does not insist on.
  const std::size_t last =
      GetParam().Extension == "PDF" ? FindLast(file, "%%EOF") + 4 : file.size() - 1;
  // The last size takes away a single byte, or for PDF the final F of the marker. In each case the
  // break is expected at the cut itself, not at the start of the record that was cut.
  for (const std::size_t size : {file.size() / 3, file.size() * 2 / 3, last}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Check(GetParam().Extension, Cut(file, size)), BrokenAt(size));
  }
}

TEST_P(EverySampleTest, CarvingFindsTheFilesLengthWhateverFollows) {
  const Bytes file = ReadSample(GetParam().File);
  // Random bytes and zeros stand for unrelated data. The file itself and a photo begin with a
  // valid header, so carving must not run on into a second file, even one of the same format.
  const Bytes followers[] = {test::RandomBytes(9000, 3), Bytes(8192, std::byte{0}), file,
                             ReadSample("photo.jpg")};
  for (const Bytes& after : followers) {
    const Bytes disk = Joined(file, after);
    EXPECT_THAT(Carve(GetParam().Extension, disk, disk.size()), Optional(file.size()));
  }
  EXPECT_THAT(Carve(GetParam().Extension, file, file.size()), Optional(file.size()));
}

TEST_P(EverySampleTest, CarvingNeverGoesBeyondTheLimit) {
  const Bytes disk = Joined(ReadSample(GetParam().File), test::RandomBytes(5000, 4));
  // The last limit is disk.size() - 5001, which is one byte less than the file because 5000 random
  // bytes follow it.
  for (const std::uint64_t limit : {0UL, 100UL, disk.size() / 2, disk.size() - 5001}) {
    const auto length = Carve(GetParam().Extension, disk, limit);
    // No length is an allowed answer here; only a length above the limit is wrong.
    if (length) {
      EXPECT_LE(*length, limit);
    }
  }
}

// The binary formats with an end marker or a size tell nothing when the limit cuts their end off.
TEST(CarvingTest, AnEndBeyondTheLimitIsNotGuessed) {
  // MP3 is not in this list: cut by the limit, it still carves up to its last whole frame, as a
  // test further down shows.
  for (const Sample& sample :
       {Sample{"photo.jpg", "JPG"}, Sample{"picture.png", "PNG"}, Sample{"still.gif", "GIF"},
        Sample{"archive.zip", "ZIP"}, Sample{"movie.mp4", "MP4"}, Sample{"tone.wav", "WAV"},
        Sample{"movie.avi", "AVI"}, Sample{"picture.bmp", "BMP"}}) {
    SCOPED_TRACE(sample.File);
    const Bytes file = ReadSample(sample.File);
    EXPECT_EQ(Carve(sample.Extension, file, file.size() - 1), std::nullopt);
  }
}

TEST(ExtensionTest, NamesAreTakenInAnyCaseWithOrWithoutADot) {
  const Bytes photo = ReadSample("photo.jpg");
  for (const std::string_view extension : {"JPG"sv, "jpg"sv, ".Jpg"sv, "JPEG"sv, "jfif"sv})
    EXPECT_EQ(Check(extension, photo), kVerified) << extension;
  // JPGX and J show that the whole name has to match, not just its beginning.
  for (const std::string_view extension : {""sv, "TXT"sv, "JPGX"sv, "."sv, "J"sv, "EXE"sv})
    EXPECT_EQ(Check(extension, photo), kNotChecked) << extension;
  EXPECT_EQ(Carve("TXT", photo), std::nullopt);
  // Pictures and sound that are only carved.
  EXPECT_EQ(Check("BMP", ReadSample("picture.bmp")), kNotChecked);
  EXPECT_EQ(Check("mp3", ReadSample("tone.mp3")), kNotChecked);
  EXPECT_THAT(Carve("bmp", ReadSample("picture.bmp")), Optional(ReadSample("picture.bmp").size()));
}

TEST(ExtensionTest, AFileOfAnotherFormatIsBrokenAtItsFirstByte) {
  const Bytes photo = ReadSample("photo.jpg");
  for (const std::string_view extension : {"PNG"sv, "GIF"sv, "ZIP"sv, "PDF"sv, "MP4"sv, "WAV"sv})
    EXPECT_EQ(Check(extension, photo), BrokenAt(0)) << extension;
  EXPECT_EQ(Check("JPG", ReadSample("picture.png")), BrokenAt(0));
  // The counterpart to the mismatches above: under its own extension a PNG passes.
  EXPECT_EQ(Check("PNG", ReadSample("interlaced.png")), kVerified);
}

// --- Corrupted files: broken at the record that fails -----------------------------------------

struct Corruption {
  // Shown in the test output to tell the cases apart.
  std::string_view Name;
  std::string_view File;
  std::string_view Extension;
  // Changes the file and answers where the check must find it broken.
  std::function<std::size_t(Bytes&)> Corrupt;
};

void PrintTo(const Corruption& corruption, std::ostream* out) {
  *out << corruption.Name;
}

const Corruption kCorruptions[] = {
    {"jpeg reserved marker in the entropy-coded data", "photo.jpg", "JPG",
     [](Bytes& b) {
       // The two bytes after the marker give the segment's length, high byte first, and count
       // themselves. With a length of 12 the entropy-coded data starts at scan + 14.
       const std::size_t scan = Find(b, "\xFF\xDA");
       const std::size_t data = scan + 2 +
                                (std::to_integer<std::size_t>(b[scan + 2]) << 8 |
                                 std::to_integer<std::size_t>(b[scan + 3]));
       // Inside this data a plain FF is followed by 00, so FF 02 can only be read as a marker, and
       // 02 is a reserved one.
       Put(b, data + 300, "\xFF\x02");
       return data + 300;
     }},
    {"jpeg restart marker out of turn", "restart.jpg", "JPG",
     [](Bytes& b) {
       // Restart markers count from D0 to D7 and start over, so D5 where D2 is due breaks the
       // sequence.
       const std::size_t third = Find(b, "\xFF\xD2");
       Put(b, third, "\xFF\xD5");
       return third;
     }},
    {"jpeg huffman table with too many symbols", "photo.jpg", "JPG",
     [](Bytes& b) {
       // Marker, length and table id take five bytes, so the count of 1-bit codes is at + 5. It
       // becomes 240, while one bit can tell only two codes apart.
       const std::size_t table = Find(b, "\xFF\xC4");
       Put(b, table + 5, "\xF0");  // the count of 1-bit codes
       return table;
     }},
    {"jpeg scan without a frame", "photo.jpg", "JPG",
     [](Bytes& b) {
       // The segment keeps its length, so it can be passed over as a comment. The loss of the
       // frame shows only when the scan begins, and that is the offset returned.
       Put(b, Find(b, "\xFF\xC0"), "\xFF\xFE");  // the frame header becomes a comment
       return Find(b, "\xFF\xDA");
     }},
    {"jpeg end marker lost", "progressive.jpg", "JPG",
     [](Bytes& b) {
       // The sv suffix is needed: a plain literal of zero bytes would turn into an empty view and
       // change nothing. Without the end marker the picture data runs on to the end of the file.
       Put(b, b.size() - 2, "\x00\x00"sv);
       return b.size();
     }},
    {"png picture data changed", "picture.png", "PNG",
     [](Bytes& b) {
       // The type follows a 4-byte length, so the chunk starts four bytes before it.
       const std::size_t chunk = Find(b, "IDAT") - 4;
       // Skips length and type and flips one bit of the data, which the chunk's CRC no longer
       // matches.
       b[chunk + 8 + 100] ^= std::byte{0x01};
       return chunk;
     }},
    {"png chunk type not letters", "interlaced.png", "PNG",
     [](Bytes& b) {
       const std::size_t chunk = Find(b, "tEXt") - 4;
       Put(b, chunk + 4, "t3Xt");
       return chunk;
     }},
    {"png end chunk not empty", "picture.png", "PNG",
     [](Bytes& b) {
       const std::size_t chunk = Find(b, "IEND") - 4;
       // The end chunk carries no data, so a length of 1 is wrong whatever bytes follow it.
       PutBe32(b, chunk, 1);
       return chunk;
     }},
    {"gif trailer replaced", "still.gif", "GIF",
     [](Bytes& b) {
       // The trailer is the file's single last byte, so the break is at size - 1 and not at the
       // end.
       Put(b, b.size() - 1, "\x00"sv);
       return b.size() - 1;
     }},
    {"gif graphic control of the wrong size", "animation.gif", "GIF",
     [](Bytes& b) {
       const std::size_t block = Find(b, "\x21\xF9", 100);
       // The byte after the two that introduce the block is its size, which is 4 for a graphic
       // control.
       Put(b, block + 2, "\x05");
       return block;
     }},
    {"gif image with an impossible code size", "animation.gif", "GIF",
     [](Bytes& b) {
       const std::size_t image = Find(b, "\x2C\x00\x00\x00\x00");
       Put(b, image + 10, "\x0C");
       return image;
     }},
    {"zip stored entry changed", "archive.zip", "ZIP",
     [](Bytes& b) {
       // The picture is stored without compression, so its own signature can be found in the
       // archive. The changed bit makes the entry's CRC fail, and the entry is reported by its
       // local header, the last one before the data.
       const std::size_t data = Find(b, "\x89PNG");
       b[data + 500] ^= std::byte{0x40};
       return FindLast(b, "PK\x03\x04", data);
     }},
    {"zip second local header gone", "archive.zip", "ZIP",
     [](Bytes& b) {
       // Searching from 4 steps past the first entry's header at the start of the file.
       const std::size_t second = Find(b, "PK\x03\x04", 4);
       Put(b, second, "XXXX");
       return second;
     }},
    {"zip central name differs from the local one", "archive.zip", "ZIP",
     [](Bytes& b) {
       const std::size_t central = Find(b, "PK\x01\x02");
       // The name follows the 46 fixed bytes of a central header. Only the case of its first
       // letter changes, so lengths and offsets still agree.
       Put(b, central + 46, "N");  // "numbers.txt"
       return central;
     }},
    {"zip end record counts an entry too many", "streamed.zip", "ZIP",
     [](Bytes& b) {
       const std::size_t end = FindLast(b, "PK\x05\x06");
       // The total number of entries is at + 10 of the end record, low byte first, so this sets
       // its low byte to 3.
       Put(b, end + 10, "\x03");
       return end;
     }},
    {"zip descriptor size disagrees", "streamed.zip", "ZIP",
     [](Bytes& b) {
       const std::size_t descriptor = Find(b, "PK\x07\x08");
       // Signature and CRC take eight bytes, and the compressed size comes next.
       PutLe32(b, descriptor + 8, Le32(b, descriptor + 8) + 1);
       // The descriptor is found by the size it holds: without it, the entry never ends.
       return b.size();
     }},
    {"pdf object not where the table says", "plain.pdf", "PDF",
     [](Bytes& b) {
       // The line end in the search text keeps it from matching inside a longer number such as 13;
       // adding 1 steps over it to the object's first digit.
       const std::size_t object = Find(b, "\n3 0 obj") + 1;
       // One digit replaces another, so nothing moves: the table still points here, but the object
       // calls itself 7 instead of 3.
       Put(b, object, "7");
       return object;
     }},
    {"pdf object not closed", "plain.pdf", "PDF",
     [](Bytes& b) {
       const std::size_t object = Find(b, "\n4 0 obj") + 1;
       // The replacement has the same length, so the offsets in the table stay right and only this
       // object fails.
       Put(b, Find(b, "endobj", object), "endobX");
       return object;
     }},
    {"pdf table entry garbled", "plain.pdf", "PDF",
     [](Bytes& b) {
       // The line end before xref rules out the one inside startxref.
       const std::size_t table = FindLast(b, "\nxref") + 1;
       // Spoils the mark of the first entry in use. The whole table is reported, not the entry.
       Put(b, Find(b, " n", table), " x");
       return table;
     }},
    {"pdf without startxref", "plain.pdf", "PDF",
     [](Bytes& b) {
       Put(b, FindLast(b, "startxref"), "startxreX");
       return FindLast(b, "%%EOF");
     }},
    {"mp4 track box longer than the movie box", "movie.mp4", "MP4",
     [](Bytes& b) {
       const std::size_t track = Find(b, "trak") - 4;
       // The track starts inside the movie box, so with the movie's own size it must reach past
       // the movie's end.
       PutBe32(b, track, Be32(b, Find(b, "moov") - 4));
       return track;
     }},
    {"mp4 top-level box type not printable", "faststart.mp4", "MP4",
     [](Bytes& b) {
       const std::size_t box = Find(b, "mdat") - 4;
       // Only the first letter of the type changes; the size in front of it stays right, so the
       // type alone causes the break.
       Put(b, box + 4, "\x01"sv);
       return box;
     }},
    {"mov sample table box of size zero", "movie.mov", "MOV",
     [](Bytes& b) {
       const std::size_t box = Find(b, "stts") - 4;
       // A size of zero means that a box runs to the end of the file, which cannot hold for one
       // inside a container.
       PutBe32(b, box, 0);
       return box;
     }},
    {"mp4 more after the last box", "movie.mp4", "MP4",
     [](Bytes& b) {
       // The old size is kept before the resize, because the break is expected where the added
       // bytes begin.
       const std::size_t end = b.size();
       b.resize(end + 100, std::byte{0x01});
       return end;
     }},
    {"wav data chunk larger than the file says", "tone.wav", "WAV",
     [](Bytes& b) {
       const std::size_t data = Find(b, "data");
       // The size in the RIFF header stays as it was, so the chunk now reaches past it. Chunks are
       // padded to an even length, so a single byte more might still have fitted in the padding.
       PutLe32(b, data + 4, Le32(b, data + 4) + 2);
       return data;
     }},
    {"wav data before its format", "tone.wav", "WAV",
     [](Bytes& b) {
       // The renamed chunk keeps its size and can be passed over as an unknown one, so the fault
       // shows only when the data comes with no format before it.
       Put(b, Find(b, "fmt "), "fmX ");
       return Find(b, "data");
     }},
    {"avi list type not printable", "movie.avi", "AVI",
     [](Bytes& b) {
       // The search starts after the 12 bytes of the RIFF header. In a list the type follows the
       // name and the size, hence + 8 below.
       const std::size_t list = Find(b, "LIST", 12);
       Put(b, list + 8, "\x02"sv);
       return list;
     }},
    {"avi something after the file", "movie.avi", "AVI",
     [](Bytes& b) {
       const std::size_t end = b.size();
       b.resize(end + 100, std::byte{'x'});
       return end;
     }},
};

class CorruptionTest : public ::testing::TestWithParam<Corruption> {};
INSTANTIATE_TEST_SUITE_P(Formats, CorruptionTest, ::testing::ValuesIn(kCorruptions));

TEST_P(CorruptionTest, IsBrokenAtTheRecordThatFails) {
  Bytes file = ReadSample(GetParam().File);
  // Must run before the check: it changes the file and returns the offset to expect.
  const std::size_t expected = GetParam().Corrupt(file);
  EXPECT_EQ(Check(GetParam().Extension, file), BrokenAt(expected));
}

// --- A file whose later part was read from another file's clusters ----------------------------

TEST(ReassemblyTest, APngContinuedByOtherBytesIsBrokenAtTheChunkThatHoldsTheSeam) {
  const Bytes png = ReadSample("picture.png");
  const Bytes others[] = {ReadSample("interlaced.png"), Bytes(png.size(), std::byte{0}),
                          test::RandomBytes(png.size(), 8)};
  // The seams lie at different depths; the last one leaves 2048 bytes of foreign data at the end.
  for (const std::size_t seam : {png.size() / 4, png.size() / 2, png.size() - 2048}) {
    for (const Bytes& other : others) {
      SCOPED_TRACE(seam);
      // The expected chunk is looked up in the good file, because past the seam the lengths in the
      // spliced one mean nothing.
      EXPECT_EQ(Check("PNG", Spliced(png, seam, other)), BrokenAt(PngChunkHolding(png, seam)));
    }
  }
}

TEST(ReassemblyTest, AZipContinuedByOtherBytesIsBrokenAtTheEntryThatHoldsTheSeam) {
  const Bytes zip = ReadSample("archive.zip");
  // The last local header before the picture's signature is the one of the stored picture.
  const std::size_t stored = FindLast(zip, "PK\x03\x04", Find(zip, "\x89PNG"));
  const std::size_t central = Find(zip, "PK\x01\x02");
  // The seam inside the stored picture: its CRC fails. Inside the central directory: the header
  // that holds it no longer names its local header.
  const struct {
    std::size_t Seam;
    std::size_t Expected;
  } cases[] = {{stored + 2000, stored}, {central + 20, central}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seam);
    EXPECT_EQ(Check("ZIP", Spliced(zip, c.Seam, ReadSample("streamed.zip"))), BrokenAt(c.Expected));
    EXPECT_EQ(Check("ZIP", Spliced(zip, c.Seam, test::RandomBytes(zip.size(), 2))),
              BrokenAt(c.Expected));
  }
}

// Deflated data is not inflated: wrong bytes inside it show at the record after it.
TEST(ReassemblyTest, WrongBytesInsideDeflatedDataShowAtTheNextRecord) {
  const Bytes zip = ReadSample("archive.zip");
  const std::size_t second = Find(zip, "PK\x03\x04", 4);
  // The last 100 bytes before the second header are already foreign, and so is that header. The
  // break is reported at the header, not at the seam.
  EXPECT_EQ(Check("ZIP", Spliced(zip, second - 100, test::RandomBytes(zip.size(), 6))),
            BrokenAt(second));
}

// A source that cannot read past kStop, whatever its size says.
class StoppingSource final : public ByteSource {
 public:
  static constexpr std::size_t kStop = 3000;

  explicit StoppingSource(const Bytes& bytes) : inner_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    // Returns before the subtraction below, which would wrap for an offset past kStop.
    if (offset >= kStop) return 0;
    return inner_.ReadAt(offset, out.first(std::min<std::size_t>(out.size(), kStop - offset)));
  }
  std::uint64_t Size() const override { return inner_.Size(); }

 private:
  SpanByteSource inner_;
};

TEST(ReassemblyTest, ASourceThatStopsAnsweringIsBrokenWhereItStops) {
  for (const Sample& sample : kCheckedSamples) {
    SCOPED_TRACE(sample.File);
    const Bytes file = ReadSample(sample.File);
    // Skips samples that end before the stop or hardly beyond it, since the stop would take little
    // or nothing from them.
    if (file.size() <= StoppingSource::kStop + 100) continue;
    StoppingSource source(file);
    // The break is where the answers end, not the start of the record being read nor the size that
    // the source claims.
    EXPECT_EQ(CheckContent(sample.Extension, source), BrokenAt(StoppingSource::kStop));
  }
}

// --- Carving details --------------------------------------------------------------------------

TEST(CarvingTest, MpegAudioFoundInTheMiddleCarvesFromThere) {
  // A file found by its frames starts at a cluster that may begin inside a frame.
  for (const std::string_view name : {"tone.mp3"sv, "tone-16k.mp3"sv, "tagged.mp3"sv}) {
    SCOPED_TRACE(name);
    const Bytes file = ReadSample(name);
    const Bytes tail(file.begin() + 1000, file.end());
    // The length counts from the tail's first byte, so the partial frame in front is part of it,
    // while the random bytes behind are not.
    EXPECT_THAT(Carve("MP3", Joined(tail, test::RandomBytes(3000, 1))), Optional(tail.size()));
  }
  // Random bytes can hold the start pattern of a frame by chance, and that alone must not pass for
  // audio.
  EXPECT_EQ(Carve("MP3", test::RandomBytes(20000, 12)), std::nullopt);
}

TEST(CarvingTest, MpegAudioCutByTheLimitEndsAfterTheLastWholeFrame) {
  const Bytes file = ReadSample("tone.mp3");
  // The limit falls ten bytes before the end, so the answer has to be shorter than the file.
  const auto length = Carve("MP3", file, file.size() - 10);
  ASSERT_TRUE(length.has_value());
  EXPECT_LE(*length, file.size() - 10);
  // Carving the shortened file again must give the same length, which shows that it ends where a
  // frame does.
  EXPECT_THAT(Carve("MP3", Cut(file, *length)), Optional(*length));
}

TEST(CarvingTest, BmpWithoutItsSizeFieldIsMeasuredByItsHeader) {
  for (const std::string_view name : {"picture.bmp"sv, "picture-v3.bmp"sv}) {
    Bytes file = ReadSample(name);
    // The file size is the 4-byte field after the two letters BM; zero leaves the length to be
    // worked out from the rest of the header.
    PutLe32(file, 2, 0);
    EXPECT_THAT(Carve("BMP", Joined(file, test::RandomBytes(500, 2))), Optional(file.size()))
        << name;
  }
  Bytes lying = ReadSample("picture.bmp");
  // A claim of nearly 2 GiB must not carry the result past the real end.
  PutLe32(lying, 2, 0x7FFFFFF0);
  EXPECT_THAT(Carve("BMP", lying), Optional(lying.size()));
}

// An update appended to a PDF ends in its own %%EOF; the file ends there. Another PDF after it is
// not part of it, nor is the %%EOF of a PDF attached inside it.
TEST(CarvingTest, PdfEndsAtTheLastEofThatNothingContinues) {
  const Bytes plain = ReadSample("plain.pdf");
  // The update's trailer names this older table as the previous one, so objects 1 to 5 can still
  // be found through it.
  const std::size_t xref = FindLast(plain, "\nxref") + 1;
  std::string update = "6 0 obj\n(an update)\nendobj\nxref\n0 1\n0000000000 65535 f \n6 1\n";
  char entry[32];
  // Table entries have a fixed width: ten digits of offset, five of generation, the mark and a
  // two-byte line end. The new object starts where the plain file ended.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", plain.size());
  update += entry;
  // The new table starts 27 bytes into the update: 8 for the object line, 12 for the text and 7
  // for endobj, each with its line end. A change to the object must change this number too.
  update += "trailer << /Root 1 0 R /Size 7 /Prev " + std::to_string(xref) + " >>\nstartxref\n" +
            std::to_string(plain.size() + 27) + "\n%%EOF\n";
  const Bytes updated = Joined(plain, test::BytesOf(update));
  // Confirms the 27 counted by hand; with a wrong offset the checks below would fail for another
  // reason.
  ASSERT_EQ(Text(updated).substr(plain.size() + 27, 4), "xref");
  EXPECT_EQ(Check("PDF", updated), kVerified);
  EXPECT_THAT(Carve("PDF", Joined(updated, ReadSample("linearized.pdf"))),
              Optional(updated.size()));
  // A linearized PDF also has a %%EOF after its first-page table, so ending at the first one would
  // cut it short.
  EXPECT_THAT(Carve("PDF", Joined(ReadSample("linearized.pdf"), plain)),
              Optional(ReadSample("linearized.pdf").size()));
  // The attached file's %%EOF lies inside a stream.
  const Bytes attached = ReadSample("attachment.pdf");
  // Makes sure that the sample has an earlier %%EOF well before its end; otherwise the case would
  // prove nothing.
  ASSERT_LT(Text(attached).find("%%EOF"), attached.size() - 10);
  EXPECT_THAT(Carve("PDF", Joined(attached, test::RandomBytes(4000, 2))),
              Optional(attached.size()));
}

TEST(CarvingTest, JpegEndMarkersInsideSegmentsAreSkipped) {
  Bytes photo = ReadSample("photo.jpg");
  // A comment segment that holds an end marker, as an embedded thumbnail does.
  const Bytes comment = test::BytesOf("\xFF\xFE\x00\x08\xFF\xD8\xFF\xD9\x00\x00"sv);
  // Offset 2 is right after the start marker, where a segment may begin.
  photo.insert(photo.begin() + 2, comment.begin(), comment.end());
  EXPECT_EQ(Check("JPG", photo), kVerified);
  EXPECT_THAT(Carve("JPG", Joined(photo, ReadSample("photo.jpg"))), Optional(photo.size()));
}

// --- Crafted input ------------------------------------------------------------------------------

struct Crafted {
  std::string_view Name;
  std::string_view Extension;
  // A function and not ready bytes, so samples are read when the test runs and not while the table
  // is set up.
  std::function<Bytes()> Make;
  // For three cases this is only a placeholder, because the offset depends on the bytes that Make
  // returns; the test puts in the real one.
  CheckResult Expected;
};

void PrintTo(const Crafted& crafted, std::ostream* out) {
  *out << crafted.Name;
}

// Boxes nested count deep, each a container type, the innermost holding a free box.
[[nodiscard]] Bytes NestedBoxes(std::string_view type, std::size_t count) {
  // The literal is split because f is a hex digit: joined, \x08f would be read as one escape.
  Bytes bytes = test::BytesOf(
      "\x00\x00\x00\x08"
      "free"sv);
  for (std::size_t i = 0; i < count; ++i) {
    Bytes outer(8);
    // Each turn wraps everything so far in an 8-byte header whose size counts the header too. Two
    // turns around the 8-byte free box give sizes 16 and 24.
    PutBe32(outer, 0, static_cast<std::uint32_t>(bytes.size() + 8));
    Put(outer, 4, type);
    bytes.insert(bytes.begin(), outer.begin(), outer.end());
  }
  return bytes;
}

// Builds from the inside out, adding 12 bytes for each list. The case with 100 lists expects 12 +
// 16 * 12 = 204: after the RIFF header and sixteen lists, that is where the seventeenth starts.
[[nodiscard]] Bytes NestedLists(std::size_t count) {
  Bytes bytes = test::BytesOf("data\x00\x00\x00\x00"sv);
  for (std::size_t i = 0; i < count; ++i) {
    Bytes outer = test::BytesOf(
        "LIST\x00\x00\x00\x00"
        "INFO"sv);
    // A list's size leaves out its name and the size field but counts the 4-byte type, hence + 4.
    PutLe32(outer, 4, static_cast<std::uint32_t>(bytes.size() + 4));
    bytes.insert(bytes.begin(), outer.begin(), outer.end());
  }
  Bytes riff = test::BytesOf(
      "RIFF\x00\x00\x00\x00"
      "AVI "sv);
  PutLe32(riff, 4, static_cast<std::uint32_t>(bytes.size() + 4));
  return Joined(riff, bytes);
}

// A PDF whose two cross-reference tables name each other as the previous one.
[[nodiscard]] Bytes LoopingPdf() {
  // The first line is 9 bytes long, which is the offset that the first table gives for object 1.
  std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const std::size_t first = pdf.size();
  pdf +=
      "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer << /Size 2 /Prev SECOND >>\n";
  const std::size_t second = pdf.size();
  pdf += "xref\n0 1\n0000000000 65535 f \ntrailer << /Size 2 /Prev " + std::to_string(first) +
         " >>\nstartxref\n" + std::to_string(second) + "\n%%EOF\n";
  const std::string marker = "SECOND";
  std::string number = std::to_string(second);
  // Padded with spaces to the width of the marker, so that putting the number in moves nothing and
  // the offsets taken above stay right.
  number.resize(marker.size(), ' ');
  pdf.replace(pdf.find(marker), marker.size(), number);
  return test::BytesOf(pdf);
}

const Crafted kCrafted[] = {
    {"png chunk of 2 GiB", "PNG",
     [] {
       Bytes png = ReadSample("picture.png");
       // The signature takes 8 bytes and the header chunk 25, so 33 is the length of the second
       // chunk. This is the largest length PNG allows, so the break comes only where the bytes run
       // out.
       PutBe32(png, 33, 0x7FFFFFFF);
       return png;
     },
     BrokenAt(0)},  // replaced below by the test: the size of the file
    {"png chunk length beyond 2^31", "PNG",
     [] {
       Bytes png = ReadSample("picture.png");
       // Above the largest length PNG allows, so the chunk is refused where it starts instead of
       // being read to the end of the file.
       PutBe32(png, 33, 0xFFFFFFF0);
       return png;
     },
     BrokenAt(33)},
    {"mp4 box claiming 2^63 bytes", "MP4",
     [] {
       // A size of 1 means that a 64-bit size follows the type. The whole input is 20 bytes long,
       // and the break is expected at its end.
       return test::BytesOf(
           "\x00\x00\x00\x01"
           "ftyp"
           "\x80\x00\x00\x00\x00\x00\x00\x00"
           "isom"sv);
     },
     BrokenAt(20)},
    {"mp4 containers nested 200 deep", "MP4",
     [] {
       // With the movie box around them, 199 track boxes make 200 levels. Every size is right, so
       // depth alone must not break the file.
       Bytes movie = NestedBoxes("trak", 199);
       Bytes moov(8);
       PutBe32(moov, 0, static_cast<std::uint32_t>(movie.size() + 8));
       Put(moov, 4, "moov");
       return Joined(moov, movie);
     },
     kVerified},
    {"riff lists nested 100 deep", "AVI", [] { return NestedLists(100); }, BrokenAt(12 + 16 * 12)},
    {"riff size smaller than its first chunk", "WAV",
     [] {
       Bytes wav = ReadSample("tone.wav");
       // A size of 20 ends the file at 28, since it does not count the first 8 bytes. The chunk at
       // 12 reaches past that.
       PutLe32(wav, 4, 20);
       return wav;
     },
     BrokenAt(12)},
    {"jpeg of fill bytes only", "JPG",
     [] {
       // Fill bytes may stand before a marker, so the whole run belongs to the end marker. The
       // break is expected where the run starts, right after the start marker.
       Bytes jpeg(100000, std::byte{0xFF});
       Put(jpeg, 1, "\xD8");
       Put(jpeg, jpeg.size() - 1, "\xD9");
       return jpeg;
     },
     BrokenAt(2)},
    {"gif of endless sub-blocks", "GIF",
     [] {
       Bytes gif = test::BytesOf(
           "GIF89a\x01\x00\x01\x00\x00\x00\x00"
           "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02"sv);
       // Each 7F is read as a length of 127, so every sub-block takes 128 bytes and no zero ever
       // closes the chain. The 60000 bytes are no multiple of 128, so the last block is cut off.
       gif.resize(gif.size() + 60000, std::byte{0x7F});
       return gif;
     },
     BrokenAt(0)},  // truncated: the size of the file
    {"zip central directory pointing at itself", "ZIP",
     [] {
       Bytes zip = ReadSample("streamed.zip");
       const std::size_t central = Find(zip, "PK\x01\x02");
       // The field at + 42 holds the offset of the local header; now it leads back to the central
       // header, which has another signature.
       PutLe32(zip, central + 42, static_cast<std::uint32_t>(central));
       return zip;
     },
     BrokenAt(0)},  // replaced below: the central header
    {"pdf tables that name each other", "PDF", LoopingPdf, kVerified},
};

class CraftedTest : public ::testing::TestWithParam<Crafted> {};
INSTANTIATE_TEST_SUITE_P(Formats, CraftedTest, ::testing::ValuesIn(kCrafted));

TEST_P(CraftedTest, EndsWithAResult) {
  const Bytes bytes = GetParam().Make();
  CheckResult expected = GetParam().Expected;
  // The cases are picked by name, so a renamed case has to be renamed here as well.
  if (GetParam().Name == "png chunk of 2 GiB" || GetParam().Name == "gif of endless sub-blocks")
    expected = BrokenAt(bytes.size());
  if (GetParam().Name == "zip central directory pointing at itself")
    expected = BrokenAt(Find(bytes, "PK\x01\x02"));
  EXPECT_EQ(Check(GetParam().Extension, bytes), expected);
  const auto length = Carve(GetParam().Extension, bytes, bytes.size());
  // Carving may or may not find an end in these inputs; only the bound is tested.
  if (length) {
    EXPECT_LE(*length, bytes.size());
  }
}

TEST(CraftedTest, HostileHeadersCarveToNothing) {
  // The claims are extreme: four size bytes of 7F make an ID3 tag of 268,435,455 bytes, and the
  // bitmap at four bytes a pixel comes to just under 2^64 bytes. The archive is cut right before
  // its first central header.
  const struct {
    std::string_view Name;
    std::string_view Extension;
    Bytes Input;
  } cases[] = {
      {"id3 tag larger than the file", "MP3",
       test::BytesOf("ID3\x03\x00\x00\x7F\x7F\x7F\x7F"
                     "\xFF\xFB\x90\x00"sv)},
      {"bmp of 2^31 by 2^31 pixels", "BMP",
       test::BytesOf("BM\x00\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00"
                     "\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\x01\x00\x20\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x00"sv)},
      {"riff of 4 GiB", "WAV",
       test::BytesOf("RIFF\xFF\xFF\xFF\xFF"
                     "WAVEfmt "sv)},
      {"pdf without an end", "PDF", test::BytesOf("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"sv)},
      {"zip of local headers only", "ZIP",
       Cut(ReadSample("archive.zip"), Find(ReadSample("archive.zip"), "PK\x01\x02"))},
      {"mp4 without a movie box", "MP4",
       test::BytesOf("\x00\x00\x00\x10"
                     "ftypisom\x00\x00\x00\x00"
                     "\x00\x00\x00\x08"
                     "mdat"sv)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // With no limit given, a claimed size cannot be turned down merely for passing the limit.
    EXPECT_EQ(Carve(c.Extension, c.Input), std::nullopt);
  }
}

}  // namespace
}  // namespace vestrand::formats
