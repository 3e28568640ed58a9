#include "disk/code_page.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/helpers.h"
#include "support/bytes.h"

namespace vestrand::disk {
namespace {

using test::BytesOf;

std::string Decode(const CodePageDecoder& decoder, std::string_view stored) {
  return decoder.Decode(BytesOf(stored));
}

// True when text is well-formed UTF-8: decoding replaces every malformed byte, so only
// well-formed text survives the round trip unchanged.
bool IsValidUtf8(const std::string& text) {
  return EncodeUtf8(DecodeUtf8(text)) == text;
}

struct DecodeCase {
  std::uint32_t CodePage;
  std::string_view Stored;  // the bytes as they stand in the directory entry
  std::string_view Expected;
};

std::string Describe(const DecodeCase& c) {
  std::string text = "code page " + std::to_string(c.CodePage) + ", bytes";
  for (const char byte : c.Stored)
    text += ' ' + HexByte(static_cast<std::uint8_t>(byte));
  return text;
}

void ExpectDecodes(std::span<const DecodeCase> cases) {
  for (const DecodeCase& c : cases) {
    const CodePageDecoder decoder(c.CodePage);
    EXPECT_TRUE(decoder.IsSupported()) << Describe(c);
    EXPECT_EQ(decoder.CodePage(), c.CodePage);
    EXPECT_EQ(Decode(decoder, c.Stored), c.Expected) << Describe(c);
  }
}

// ---------------------------------------------------------------------------------------------
// Well-formed names

TEST(CodePageDecoderTest, DecodesSingleByteCodePages) {
  const DecodeCase cases[] = {
      {437, "REPORT  DOC", "REPORT  DOC"},
      {437, "\x81\x9A\xE1\xE5", "üÜßσ"},
      {437, "M\x81LLER  TXT", "MüLLER  TXT"},
      {850,
       "GR\x9A\xE1"
       "E",
       "GRÜßE"},  // what mtools writes for "GRÜßE"
      {852, "\xA5\x9F", "ąč"},
      {737, "\x80\x98", "Αα"},
      {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
      {874, "\xA1\xB9", "กน"},
  };
  ExpectDecodes(cases);
}

TEST(CodePageDecoderTest, DecodesDoubleByteCodePages) {
  const DecodeCase cases[] = {
      {932, "\x93\xFA\x96\x7B", "日本"},  // second trail byte 7Bh is '{' on its own
      {932, "\x95\x5C", "表"},            // trail byte 5Ch is not a path separator here
      {932, "\xB1", "ｱ"},                 // half-width katakana is a single byte
      {932,
       "A\x93\xFA"
       "B.TXT",
       "A日B.TXT"},
      {936, "\xD6\xD0\xCE\xC4", "中文"},
      {949, "\xC7\xD1\xB1\xDB", "한글"},
      {950, "\xA4\xA4\xA4\xE5", "中文"},
  };
  ExpectDecodes(cases);
}

// ---------------------------------------------------------------------------------------------
// Bytes the code page cannot decode

TEST(CodePageDecoderTest, ReplacesEachUndecodableByteAndKeepsTheRest) {
  const DecodeCase cases[] = {
      {932, "\x93", "\uFFFD"},  // lone lead byte, cut short by the end
      {932, "AB\x93", "AB\uFFFD"},
      {932, "X\x93 Y", "X\uFFFD Y"},  // trail byte out of range: resumes at the space
      {932, "\x93\x7F", "\uFFFD\x7F"},
      {932, "\x81 \x93\xFA\x96\x7B", "\uFFFD 日本"},
      {932,
       "\xA0\xFD"
       "A",
       "\uFFFD\uFFFDA"},  // bytes that are in no Shift-JIS character
      {936, "\xFF\xFF", "\uFFFD\uFFFD"},
      {936, "\xD6\xD0\xCE", "中\uFFFD"},
      {949, "\xC7", "\uFFFD"},
      {950, "\xA4 \xA4\xA4", "\uFFFD 中"},
      // A converter that holds a letter back for a possible combining mark must still give it out,
      // before the replacement and at the end.
      {1258,
       "\xC3\x81"
       "B",
       "Ă\uFFFDB"},
      {1258, "\xC3", "Ă"},
      {1258, "A\xEC", "Á"},
  };
  ExpectDecodes(cases);
}

TEST(CodePageDecoderTest, EveryByteSequenceGivesValidUtf8AndKeepsAscii) {
  // All pairs of bytes, after an ASCII letter and before another, through each double-byte code
  // page: whatever the bytes, the name is valid UTF-8 and the letter before them survives.
  for (const std::uint32_t codePage : {932u, 936u, 949u, 950u}) {
    const CodePageDecoder decoder(codePage);
    ASSERT_TRUE(decoder.IsSupported()) << codePage;
    for (unsigned first = 0; first < 0x100; ++first) {
      for (unsigned second = 0; second < 0x100; ++second) {
        const std::string stored = {'A', static_cast<char>(first), static_cast<char>(second), 'Z'};
        const std::string decoded = Decode(decoder, stored);
        ASSERT_TRUE(IsValidUtf8(decoded)) << codePage << ": " << first << " " << second;
        ASSERT_EQ(decoded.front(), 'A') << codePage << ": " << first << " " << second;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Code pages the system cannot decode

TEST(CodePageDecoderTest, UnsupportedCodePageKeepsAsciiAndReplacesTheRest) {
  // 12345 names nothing; 500 and 1026 are EBCDIC pages, which the system can convert but which
  // do not keep ASCII, so they would turn every name into nonsense.
  for (const std::uint32_t codePage : {12345u, 0u, 500u, 1026u}) {
    const CodePageDecoder decoder(codePage);
    EXPECT_FALSE(decoder.IsSupported()) << codePage;
    EXPECT_EQ(decoder.CodePage(), codePage);
    EXPECT_EQ(Decode(decoder,
                     "AB\x80\xFF"
                     "C.TXT"),
              "AB\uFFFD\uFFFDC.TXT")
        << codePage;
    EXPECT_EQ(Decode(decoder, "REPORT  DOC"), "REPORT  DOC") << codePage;
  }
}

// ---------------------------------------------------------------------------------------------
// One decoder, many names

TEST(CodePageDecoderTest, ReusedDecoderGivesTheSameResultsAsAFreshOne) {
  // Names that leave a converter mid-character, holding a letter back, or after an error, each
  // followed by names that would come out differently if any of that carried over.
  const std::vector<std::pair<std::uint32_t, std::vector<std::string_view>>> sequences = {
      {932, {"AB\x93", "\xFA\x96\x7B", "X\x93 Y", "\x93\xFA", "\xB1", "\x81"}},
      {950, {"\xA4", "\xA4\xA4\xE5", "\xA4 ", "\xE5"}},
      {1258,
       {"\xC3", "\xEC", "\xC3\x81",
        "\xEC"
        "A"}},
  };
  for (const auto& [codePage, names] : sequences) {
    const CodePageDecoder reused(codePage);
    for (int round = 0; round < 3; ++round) {
      for (const std::string_view name : names) {
        const CodePageDecoder fresh(codePage);
        EXPECT_EQ(Decode(reused, name), Decode(fresh, name))
            << Describe({codePage, name, {}}) << ", round " << round;
      }
    }
  }
}

TEST(CodePageDecoderTest, MovedDecoderKeepsItsConverter) {
  CodePageDecoder original(932);
  CodePageDecoder moved(std::move(original));
  EXPECT_TRUE(moved.IsSupported());
  EXPECT_EQ(Decode(moved, "\x93\xFA\x96\x7B"), "日本");

  CodePageDecoder assigned(437);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.CodePage(), 932u);
  EXPECT_EQ(Decode(assigned, "\x93\xFA\x96\x7B"), "日本");
}

}  // namespace
}  // namespace vestrand::disk
