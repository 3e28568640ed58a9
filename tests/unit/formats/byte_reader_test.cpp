// The reader under the format walks: searches and checksums over stretches longer than its window
// (a pattern across a window's edge, the last of several matches), values at the very end, and a
// source that stops answering before its size.
#include "formats/byte_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "disk/crc32.h"
#include "support/bytes.h"

namespace vestrand::formats {
namespace {

using ::testing::Eq;
using ::testing::Optional;

// The window size comes from the reader itself, so the offsets below stay at its edges if it
// changes.
constexpr std::size_t kWindow = ByteReader::kWindowSize;

// Overwrites bytes in place and never grows them, so offset plus the text's length must stay
// within the vector.
void Put(std::vector<std::byte>& bytes, std::size_t offset, std::string_view text) {
  std::ranges::transform(text, bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         [](char c) { return static_cast<std::byte>(c); });
}

// Answers reads only below readable, whatever its size says.
class StoppingSource final : public ByteSource {
 public:
  StoppingSource(std::span<const std::byte> bytes, std::uint64_t readable)
      : inner_(bytes), readable_(readable) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    // This test has to come first: past readable_ the unsigned subtraction below would wrap to a
    // huge count.
    if (offset >= readable_) return 0;
    // A read across the stop is shortened, not refused: with readable_ at 700, a read of 200 bytes
    // at 600 asks inner_ for 100.
    const auto count = std::min<std::uint64_t>(out.size(), readable_ - offset);
    return inner_.ReadAt(offset, out.first(static_cast<std::size_t>(count)));
  }
  // Still the full size, so a reader can learn of the stop only from a read that comes back short.
  std::uint64_t Size() const override { return inner_.Size(); }

 private:
  SpanByteSource inner_;
  std::uint64_t readable_;
};

TEST(ByteReaderTest, FindsTextWhereverItLiesAgainstTheWindowsEdges) {
  const struct {
    std::size_t At;
    const char* Where;
  } cases[] = {
      {0, "at the start"},
      {kWindow - 3, "across the first window's edge"},
      {kWindow, "at the second window's start"},
      {2 * kWindow - 1, "across the second window's edge"},
      {3 * kWindow - 6, "ending at the last byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    std::vector<std::byte> bytes(3 * kWindow, std::byte{'.'});
    Put(bytes, c.At, "%%EOF!");
    SpanByteSource source(bytes);
    ByteReader reader(source, bytes.size());
    EXPECT_THAT(reader.Find("%%EOF!", 0, bytes.size()), Optional(c.At));
    EXPECT_THAT(reader.FindLast("%%EOF!", 0, bytes.size()), Optional(c.At));
    // A search that ends one byte early does not find text that ends at its edge.
    EXPECT_EQ(reader.Find("%%EOF!", 0, c.At + 5), std::nullopt);
    // Starting one byte after the text's first leaves only its last five in range, which must not
    // count as a match.
    EXPECT_EQ(reader.FindLast("%%EOF!", c.At + 1, bytes.size()), std::nullopt);
  }
}

TEST(ByteReaderTest, FindLastTakesTheLastOfSeveralAndFindTheFirst) {
  std::vector<std::byte> bytes(2 * kWindow + 100, std::byte{0});
  for (const std::size_t at : {10UL, kWindow + 7, 2 * kWindow + 50})
    Put(bytes, at, "obj");
  SpanByteSource source(bytes);
  ByteReader reader(source, bytes.size());
  EXPECT_THAT(reader.Find("obj", 11, bytes.size()), Optional(kWindow + 7));
  // The copy at 2 * kWindow + 50 ends at + 53, one byte past this range, so the copy before it is
  // the answer.
  EXPECT_THAT(reader.FindLast("obj", 0, 2 * kWindow + 52), Optional(kWindow + 7));
  EXPECT_THAT(reader.FindLast("obj", 0, bytes.size()), Optional(2 * kWindow + 50));
}

TEST(ByteReaderTest, ChecksumsAStretchLongerThanTheWindowInPieces) {
  const std::vector<std::byte> bytes = test::RandomBytes(3 * kWindow + 17, 5);
  SpanByteSource source(bytes);
  ByteReader reader(source, bytes.size());
  // Leaves out three bytes in front and one at the end, so a checksum over the wrong stretch would
  // differ.
  const auto stretch = std::span(bytes).subspan(3, bytes.size() - 4);
  EXPECT_THAT(reader.Crc32Of(3, stretch.size()), Optional(disk::Crc32(stretch)));
  // Only size - 3 bytes follow offset 3, and a stretch that runs past the end gives no checksum at
  // all.
  EXPECT_EQ(reader.Crc32Of(3, bytes.size()), std::nullopt);
}

TEST(ByteReaderTest, ValuesReadToTheLastByteAndNoFurther) {
  const std::vector<std::byte> bytes = test::BytesOf("\x01\x02\x03\x04\x05\x06\x07\x08");
  SpanByteSource source(bytes);
  ByteReader reader(source, bytes.size());
  EXPECT_THAT(reader.U64Le(0), Optional(0x0807060504030201ULL));
  EXPECT_THAT(reader.U64Be(0), Optional(0x0102030405060708ULL));
  EXPECT_THAT(reader.U32Be(4), Optional(0x05060708U));
  EXPECT_EQ(reader.U32Le(5), std::nullopt);
  EXPECT_EQ(reader.U8(8), std::nullopt);
  // UINT64_MAX - 1 plus 4 wraps round to 2, so a bounds check that simply adds offset and count
  // would let this through.
  EXPECT_EQ(reader.Bytes(UINT64_MAX - 1, 4).size(), 0U);
  EXPECT_FALSE(reader.Has(UINT64_MAX, 2));
  ByteReader limited(source, 5);
  EXPECT_EQ(limited.U16Le(4), std::nullopt);
  // The bytes at 3 and 4 match; the third is past this reader's end of 5, though the source holds
  // a 6 there. The answer is an offset in the file, not in the pattern.
  EXPECT_THAT(limited.Mismatch(3, "\x04\x05\x06"), Optional(Eq(5U)));
}

TEST(ByteReaderTest, ASourceThatStopsAnsweringEndsTheBytesThere) {
  const std::vector<std::byte> bytes = test::RandomBytes(kWindow + 1000, 9);
  StoppingSource source(bytes, 700);
  ByteReader reader(source, bytes.size());
  // This read runs into the stop and gives nothing, not the 100 bytes that could be read. End is
  // asked only after it.
  EXPECT_EQ(reader.Bytes(600, 200).size(), 0U);
  EXPECT_EQ(reader.End(), 700U);
  EXPECT_EQ(reader.U8(700), std::nullopt);
  EXPECT_TRUE(reader.U8(699).has_value());
}

}  // namespace
}  // namespace vestrand::formats
