#include "disk/helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/bytes.h"

namespace vestrand::disk {
namespace {

using namespace std::string_view_literals;

using test::BytesOf;

// ---------------------------------------------------------------------------------------------
// Numbers and dates

TEST(FormatDosDateTimeTest, DecodesTheBitFieldsWithoutValidating) {
  struct Case {
    std::uint16_t Time;
    std::uint16_t Date;
    std::string_view Expected;
  };
  const Case cases[] = {
      {0x7000, 0x2E65, "05.03.2003 14:00"},
      {0x0000, 0x0000, "00.00.1980 00:00"},  // all zero: no day, no month
      {0xBF60, 0xEF9F, "31.12.2099 23:59"},
      {0x701F, 0x2E65, "05.03.2003 14:00"},  // the two-second count is not shown
      {0xFFFF, 0xFFFF, "31.15.2107 31:63"},  // every field at its bit limit, taken as it stands
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDosDateTime(c.Time, c.Date), c.Expected)
        << std::hex << "time " << c.Time << " date " << c.Date;
  }
}

TEST(NumberTextTest, DecimalAndHexadecimalForms) {
  EXPECT_EQ(UIntToText(0), "0");
  EXPECT_EQ(UIntToText(4'294'967'295u), "4294967295");
  EXPECT_EQ(UIntToText(4'294'967'296u), "4294967296");
  EXPECT_EQ(UIntToText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");

  EXPECT_EQ(HexByte(0x00), "00");
  EXPECT_EQ(HexByte(0x0F), "0F");
  EXPECT_EQ(HexByte(0xAB), "AB");
  EXPECT_EQ(HexWord(0x0000), "0000");
  EXPECT_EQ(HexWord(0x01F0), "01F0");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
}

// ---------------------------------------------------------------------------------------------
// Unicode

TEST(WideCharsToStringTest, DecodesUtf16NamesToUtf8) {
  struct Case {
    std::vector<std::uint16_t> Units;
    std::string_view Expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{'A', 'B', 'C'}, "ABC"},
      {{'A', 'B', 0, 'C'}, "AB"},                                  // ends at the first 0
      {{'G', 'r', 0x00FC, 0x00DF, 'e'}, "Gr\u00FC\u00DFe"},        // Grüße
      {{0x0141, 0x00F3, 0x0064, 0x017A}, "\u0141\u00F3d\u017A"},   // low bytes would read "A\xF3dz"
      {{0x6587, 0x4EF6, '.', 't', 'x', 't'}, "\u6587\u4EF6.txt"},  // CJK
      {{0xD83D, 0xDE00, '!'}, "\U0001F600!"},                      // surrogate pair
      {{0xD83D}, "\uFFFD"},                                        // high surrogate at the end
      {{0xD83D, 'A'}, "\uFFFDA"},                                  // high surrogate, no partner
      {{0xDE00, 'x'}, "\uFFFDx"},                                  // low surrogate alone
      {{0xDE00, 0xD83D}, "\uFFFD\uFFFD"},                          // pair in the wrong order
      {{0xD83D, 0, 0xDE00}, "\uFFFD"},                             // the 0 ends the name first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideCharsToString(c.Units), c.Expected) << "units: " << c.Units.size();
  }
}

TEST(WideCharsToStringTest, StopsAtTheEndOfTheSpan) {
  const std::vector<std::uint16_t> units = {'a', 'b', 0xD83D, 0xDE00};
  EXPECT_EQ(WideCharsToString(std::span(units).first(2)), "ab");
  // The partner of the high surrogate lies outside the span and is not looked at.
  EXPECT_EQ(WideCharsToString(std::span(units).first(3)), "ab\uFFFD");
}

TEST(Utf8Test, EncodesEveryLengthAtItsBoundaries) {
  const std::pair<char32_t, std::string_view> cases[] = {
      {U'\u0000', std::string_view("\0", 1)},
      {U'\u007F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [codePoint, bytes] : cases) {
    std::string text = "x";
    AppendUtf8(text, codePoint);
    EXPECT_EQ(text, "x" + std::string(bytes)) << std::hex << static_cast<std::uint32_t>(codePoint);
    EXPECT_EQ(DecodeUtf8(bytes), std::u32string(1, codePoint));
  }
}

TEST(Utf8Test, ValuesThatAreNotCharactersEncodeAsReplacement) {
  const std::u32string input = {U'a', char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, U'b'};
  EXPECT_EQ(EncodeUtf8(input), "a\uFFFD\uFFFD\uFFFDb");
}

TEST(Utf8Test, EveryMalformedByteBecomesOneReplacement) {
  struct Case {
    std::string_view Bytes;
    std::u32string Expected;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", U"a\u00E9\u6587\U0001F600"},  // well formed
      {"\x80z", U"\uFFFDz"},                                                  // stray continuation
      {"\xE6\x96\x41", U"\uFFFD\uFFFDA"},                 // cut short by a letter
      {"\xF0\x9F\x98", U"\uFFFD\uFFFD\uFFFD"},            // cut short by the end
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xFF\xFE", U"\uFFFD\uFFFD"},                      // never valid
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.Bytes), c.Expected) << testing::PrintToString(std::string(c.Bytes));
  }
}

TEST(Utf8Test, RoundTripsText) {
  const std::u32string text = U"Gr\u00FC\u00DFe \u6587\u4EF6 \U0001F600 \u0000 end";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
}

// ---------------------------------------------------------------------------------------------
// MatchMask

struct MaskCase {
  std::string_view Name;
  std::string_view Mask;
  bool Expected;
  bool CaseSensitive = false;
  char32_t OneChar = U'?';
  char32_t AnyRun = U'*';
};

TEST(MatchMaskTest, MatchesWholeNamesAgainstWildcardMasks) {
  const MaskCase cases[] = {
      {"Report.DOC", "*.doc", true},
      {"Report.DOC", "r?port.*", true},
      {"Report.DOC", "*.txt", false},
      {"abc", "abc*", true},
      {"abc", "abc*d", false},
      {"abc", "abc", true},
      {"abc", "ab", false},  // the whole name must be used
      {"ab", "abc", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "?", false},
      {"abcabd", "*abd", true},  // the first candidate for the run is wrong
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {"a.b.c", "*.*", true},
      // An any-run before the mask's end needs a name character where it stands.
      {"a", "a*", true},
      {"a", "a**", false},
      {"ab", "a**", true},
      {"a", "a*?", false},
      {"ab", "a*?", true},
      // Case: only the letters a-z and A-Z are folded.
      {"Report.DOC", "*.doc", false, true},
      {"Report.DOC", "*.DOC", true, true},
      {"\u00E9t\u00E9", "\u00C9T\u00C9", false},  // été / ÉTÉ
      {"\u00E9t\u00E9", "\u00E9T\u00E9", true},
      // '?' is one character, not one byte.
      {"\u6587\u4EF6.txt", "??.txt", true},
      {"\u6587\u4EF6.txt", "?.txt", false},
      {"\u6587\u4EF6.txt", "\u6587*", true},
      {"\U0001F600", "?", true},
      // Other wildcard characters; the usual ones are then plain characters.
      {"file1.txt", "file#.txt", true, false, U'#'},
      {"file?.txt", "file#.txt", true, false, U'#'},
      {"report.doc", "%.doc", true, false, U'?', U'%'},
      {"a*c", "a*c", true, false, U'?', U'%'},
      {"abc", "a*c", false, false, U'?', U'%'},
      {"\u6587\u4EF6", "\u6587\u3007", true, false, U'\u3007'},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchMask(c.Name, c.Mask, c.OneChar, c.CaseSensitive, c.AnyRun), c.Expected)
        << "name \"" << c.Name << "\" mask \"" << c.Mask << "\" case-sensitive " << c.CaseSensitive;
  }
}

// The matching rule spelled out directly as a recursion over positions. MatchMask must give the
// same answer for every name and mask; it only has to get there without the recursion's cost.
bool RecursiveMatch(std::string_view name, std::string_view mask, bool caseSensitive) {
  if (mask.empty()) return name.empty();
  if (mask.front() == '*') {
    if (mask.size() == 1) return true;
    for (std::size_t start = 0; start < name.size(); ++start) {
      if (RecursiveMatch(name.substr(start), mask.substr(1), caseSensitive)) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const bool same =
      mask.front() == '?' ||
      (caseSensitive ? mask.front() == name.front() : upper(mask.front()) == upper(name.front()));
  return same && RecursiveMatch(name.substr(1), mask.substr(1), caseSensitive);
}

std::vector<std::string> AllWords(std::string_view alphabet, std::size_t maxLength) {
  std::vector<std::string> words = {""};
  for (std::size_t from = 0; words[from].size() < maxLength; ++from) {
    for (const char c : alphabet)
      words.push_back(words[from] + c);
  }
  return words;
}

TEST(MatchMaskTest, AgreesWithTheRecursiveRuleOnEverySmallCase) {
  const std::vector<std::string> names = AllWords("abA", 4);
  const std::vector<std::string> masks = AllWords("ab?*", 5);
  for (const bool caseSensitive : {false, true}) {
    for (const std::string& name : names) {
      for (const std::string& mask : masks) {
        ASSERT_EQ(MatchMask(name, mask, U'?', caseSensitive),
                  RecursiveMatch(name, mask, caseSensitive))
            << "name \"" << name << "\" mask \"" << mask << "\" case-sensitive " << caseSensitive;
      }
    }
  }
}

TEST(MatchMaskTest, HostileMaskFinishes) {
  const std::string mask = "*a*a*a*a*a*a*a*a*b";
  const std::string name(200, 'a');
  EXPECT_FALSE(MatchMask(name, mask));
  EXPECT_TRUE(MatchMask(name + "b", mask));
  EXPECT_FALSE(MatchMask(std::string(5000, 'a'), std::string(2500, '*') + "b"));
}

// ---------------------------------------------------------------------------------------------
// ShortenPath

TEST(ShortenPathTest, ReplacesTheMiddleByDots) {
  struct Case {
    std::string_view Path;
    std::size_t MaxLength;
    std::string_view Expected;
    char32_t Separator = U'/';
  };
  const Case cases[] = {
      // Fewer than two separators: unchanged whatever the limit.
      {"file.txt", 1, "file.txt"},
      {"dir/file.txt", 1, "dir/file.txt"},
      {"/file.txt", 0, "/file.txt"},
      // Length + 5 within the limit: unchanged.
      {"/a/b/c", 11, "/a/b/c"},
      // Just above: shortened although the path already fits.
      {"/a/b/c", 10, "/.../b/c"},
      {"/aa/bb/cc", 10, "/.../bb/cc"},
      // The first separator at which the result fits is the cut.
      {"home/user/docs/file.txt", 20, "home/.../file.txt"},
      {"home/user/docs/file.txt", 22, "home/.../docs/file.txt"},
      // No separator far enough right: the last one is used and the result stays long.
      {"/a/verylongname", 5, "/.../verylongname"},
      {"/ab/c", 5, "/.../c"},
      // A separator as the last character is never a cut.
      {"/abc/", 1, "/abc/"},
      {"/a/bc/", 1, "/.../bc/"},
      // Lengths count characters, not bytes: 6 characters, 9 bytes.
      {"/\u00E4/\u00F6/\u00FC", 11, "/\u00E4/\u00F6/\u00FC"},
      {"/\u00E4/\u00F6/\u00FC", 10, "/.../\u00F6/\u00FC"},
      {"/\u6587\u4EF6/\u6587/\u4EF6.txt", 11, "/.../\u4EF6.txt"},
      // Another separator.
      {"C:\\Data\\Photos\\2003\\img.jpg", 20, "C:\\...\\2003\\img.jpg", U'\\'},
      {"C:\\Data\\Photos\\2003\\img.jpg", 1, "C:\\Data\\Photos\\2003\\img.jpg"},  // no '/' at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenPath(c.Path, c.MaxLength, c.Separator), c.Expected)
        << "path \"" << c.Path << "\" max " << c.MaxLength;
  }
}

TEST(ShortenPathTest, KeepsBytesThatAreNotUtf8AsTheyStand) {
  const std::string path = "/\xFF\xFE/ab/cd/\x80";
  EXPECT_EQ(ShortenPath(path, 100), path);
  EXPECT_EQ(ShortenPath(path, 9), "/.../cd/\x80");
}

// ---------------------------------------------------------------------------------------------
// Byte routines

TEST(MatchesAtTest, ComparesThePrefix) {
  struct Case {
    std::string_view Bytes;
    std::string_view Text;
    bool Expected;
  };
  const Case cases[] = {
      {"MZ\x90\x00"sv, "MZ", true},
      {"MZ", "MZ", true},
      {"M", "MZ", false},
      {"MX", "MZ", false},
      {"", "", true},
      {"abc", "", true},
      {"", "a", false},
      {"\x89PNG\r\n", "\x89PNG", true},
  };
  for (const Case& c : cases) {
    const std::vector<std::byte> bytes = BytesOf(c.Bytes);
    EXPECT_EQ(MatchesAt(bytes, c.Text), c.Expected)
        << "bytes \"" << c.Bytes << "\" text \"" << c.Text << "\"";
  }
}

TEST(ReadTextLineTest, ReadsLinesAndAdvances) {
  struct Step {
    std::string_view Line;
    std::size_t PositionAfter;
  };
  struct Case {
    std::string_view Text;
    std::size_t Start;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\nthree", 0, {{"one", 5}, {"two", 10}, {"three", 15}, {"", 15}}},
      {"\r\n\r\nx", 0, {{"", 2}, {"", 4}, {"x", 5}}},
      {"ab\ncd", 0, {{"a", 3}, {"cd", 5}}},  // LF alone: the line loses its last character
      {"ab\rcd", 0, {{"ab", 4}, {"d", 5}}},  // lone CR: the byte after it goes too
      {"abc", 0, {{"abc", 3}, {"", 3}}},     // no line end: stops at the buffer's end
      {"ab\r", 0, {{"ab", 3}}},              // CR as the last byte: nothing beyond is skipped
      {"ab\r\n", 0, {{"ab", 4}, {"", 4}}},
      {"a", 0, {{"a", 1}}},
      {"", 0, {{"", 0}}},
      {"ab\r\ncd", 4, {{"cd", 6}}},
      {"ab", 10, {{"", 2}}},  // a start beyond the end is taken as the end
  };
  for (const Case& c : cases) {
    // Exactly sized, so a read past the end is caught by the address sanitizer.
    const std::vector<std::byte> buffer = BytesOf(c.Text);
    std::size_t position = c.Start;
    for (const Step& step : c.Steps) {
      EXPECT_EQ(ReadTextLine(buffer, position), step.Line)
          << testing::PrintToString(std::string(c.Text));
      EXPECT_EQ(position, step.PositionAfter) << testing::PrintToString(std::string(c.Text));
    }
  }
}

TEST(ReadTextLineTest, KeepsBytesAsTheyStand) {
  const std::vector<std::byte> buffer = BytesOf("\xFF\x00\xE9\r\n"sv);
  std::size_t position = 0;
  EXPECT_EQ(ReadTextLine(buffer, position), std::string("\xFF\x00\xE9", 3));
  EXPECT_EQ(position, 5u);
}

TEST(CountDifferencesTest, CountsOverTheCommonLength) {
  std::vector<std::byte> block(512);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::byte>(i * 7);

  std::vector<std::byte> same = block;
  EXPECT_EQ(CountDifferences(block, same), 0u);

  std::vector<std::byte> firstDiffers = block;
  firstDiffers[0] ^= std::byte{0x01};
  EXPECT_EQ(CountDifferences(block, firstDiffers), 1u);

  std::vector<std::byte> allDiffer = block;
  for (std::byte& b : allDiffer)
    b = ~b;
  EXPECT_EQ(CountDifferences(block, allDiffer), 512u);

  // Only the first min(a, b) bytes take part; a difference beyond them does not count.
  std::vector<std::byte> shorter(block.begin(), block.begin() + 256);
  shorter[255] ^= std::byte{0xFF};
  EXPECT_EQ(CountDifferences(block, shorter), 1u);
  EXPECT_EQ(CountDifferences(shorter, block), 1u);
  EXPECT_EQ(CountDifferences(block, {}), 0u);
}

// ---------------------------------------------------------------------------------------------
// Free space

class FreeSpaceTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("vestrand-helpers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(FreeSpaceTest, RootOfPathIsTheNearestExistingFolder) {
  const std::filesystem::path file = folder_ / "present.bin";
  std::ofstream(file) << "x";

  EXPECT_EQ(RootOfPath(folder_), folder_);
  EXPECT_EQ(RootOfPath(file), file);
  EXPECT_EQ(RootOfPath(folder_ / "not" / "yet" / "made"), folder_);
  EXPECT_EQ(RootOfPath(folder_ / "not" / "yet" / ""), folder_);
  EXPECT_EQ(RootOfPath("/"), std::filesystem::path("/"));
  EXPECT_EQ(RootOfPath(""), std::filesystem::path());
}

TEST_F(FreeSpaceTest, RootOfPathTakesRelativePathsFromTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  const std::filesystem::path root = RootOfPath("missing/below");
  std::filesystem::current_path(previous);
  EXPECT_EQ(root, folder_);
}

TEST_F(FreeSpaceTest, DiskFreeBytesAsksTheFileSystem) {
  EXPECT_GT(DiskFreeBytes(folder_), 0u);
  EXPECT_EQ(DiskFreeBytes(folder_ / "not" / "yet" / "made"), 0u);  // the query fails
  EXPECT_GT(DiskFreeBytes(RootOfPath(folder_ / "not" / "yet" / "made")), 0u);
}

TEST_F(FreeSpaceTest, DiskFreeBytesIsNotCappedAtFourGibibytes) {
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  if (std::filesystem::space(folder_).available < 2 * kFourGiB) {
    GTEST_SKIP() << "needs more than 8 GiB free where the temporary folder lives";
  }
  EXPECT_GT(DiskFreeBytes(folder_), kFourGiB);
}

}  // namespace
}  // namespace vestrand::disk
