/*
 * Checks the debug log and the trace that writes to it: time stamps, filtering by level and the
 * exact layout of hex dumps. Each test builds its own log, writes to it directly or through a
 * trace, and compares the collected lines. The hex dump tests go through a fixture that leaves the
 * trace at its default level, since a lower one suppresses the dump.
 */
#include "disk/debug_trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/helpers.h"

namespace vestrand::disk {
namespace {

// Values wrap after FFh: 512 bytes starting at 20h reach FFh at index 223 and go on with 00h.
std::vector<std::byte> Sequence(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::byte> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::byte>(first + i);
  return bytes;
}

TEST(DebugLogTest, KeepsLinesInOrderWithOrWithoutTimeStamp) {
  // A fixed clock text makes the stamped lines exactly predictable.
  DebugLog log([] { return std::string("12:34:56"); });
  log.AddLine("plain");
  log.TimeStamp = true;
  log.AddLine("stamped");
  // An empty text still gets its stamp and separator while stamping is on.
  log.AddLine("");
  log.TimeStamp = false;
  log.AddLine("plain again");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"plain", "12:34:56 - stamped", "12:34:56 - ",
                                                   "plain again"}));
}

TEST(DebugLogTest, RealClockGivesATimeBeforeTheText) {
  DebugLog log;
  log.TimeStamp = true;
  log.AddLine("text");
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines().front();
  const std::string suffix = " - text";
  // Guards the subtraction below: the sizes are unsigned, so a line shorter than the suffix would
  // wrap to a huge position.
  ASSERT_GT(line.size(), suffix.size());
  EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);
  // The time text has the same shape from one second to the next ("%X", e.g. "14:03:59").
  EXPECT_EQ(line.size() - suffix.size(), DebugLog::LocalTimeText().size()) << line;
}

TEST(DebugTraceTest, WritesTextsUpToTheDebugLevel) {
  // Level 0 silences all three texts; at level 2, for example, "level 1" and "level 2" are written
  // and "level 3" is dropped.
  for (std::uint8_t debugLevel = 0; debugLevel <= 3; ++debugLevel) {
    DebugLog log;
    DebugTrace trace(log);
    trace.DebugLevel = debugLevel;
    std::vector<std::string> expected;
    for (std::uint8_t level = 1; level <= 3; ++level) {
      const std::string text = "level " + std::to_string(level);
      trace.DebugOut(text, level);
      if (level <= debugLevel) expected.push_back(text);
    }
    // Converted to int because a std::uint8_t would be streamed as a character.
    EXPECT_EQ(log.Lines(), expected) << "debug level " << int{debugLevel};
  }
}

TEST(DebugTraceTest, DefaultLevelWritesEverything) {
  DebugLog log;
  DebugTrace trace(log);
  trace.DebugOut("detailed", 3);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"detailed"});
}

class HexDumpTest : public testing::Test {
 protected:
  std::vector<std::string> Dump(std::span<const std::byte> data) {
    DebugLog log;
    DebugTrace trace(log);
    trace.HexDump(data);
    return log.Lines();
  }
};

TEST_F(HexDumpTest, SectorGivesHeaderThirtyTwoLinesAndAnEmptyLine) {
  const std::vector<std::string> lines = Dump(Sequence(512, 0x20));
  // 512 bytes at 16 a line make 32 lines, plus the header and the closing empty line.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines.front(), "Hexdump: ");
  EXPECT_EQ(lines.back(), "");
  for (std::size_t n = 0; n < 32; ++n) {
    const std::string& line = lines[1 + n];
    // The offset is that of the line's first byte: n = 31 gives 16 * 31 = 496, shown as 01F0h.
    EXPECT_EQ(line.substr(0, 8), HexWord(static_cast<std::uint16_t>(16 * n)) + "h : ") << line;
    // The line feed is part of the logged entry itself, unlike in the header and the closing line.
    EXPECT_EQ(line.back(), '\n') << line;
  }
  EXPECT_EQ(lines[1].substr(0, 8), "0000h : ");
  EXPECT_EQ(lines[32].substr(0, 8), "01F0h : ");
}

TEST_F(HexDumpTest, LineShowsHexThenTextWithControlBytesAsDots) {
  // Bytes 0 to 10 (line feed included) are dots; 11 and up, carriage return among them, stay.
  const std::vector<std::string> lines = Dump(Sequence(16));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "0000h :  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  :  "
            "...........\x0B\x0C\r\x0E\x0F\n");
}

TEST_F(HexDumpTest, HighBytesAreLatin1InUtf8) {
  const std::vector<std::byte> data = {std::byte{'A'}, std::byte{0x7F}, std::byte{0x80},
                                       std::byte{0xE9}, std::byte{0xFF}};
  const std::vector<std::string> lines = Dump(data);
  ASSERT_EQ(lines.size(), 3u);
  // Five data bytes and eleven zeros fill the line, hence the eleven dots. 7Fh stays as it is,
  // while bytes from 80h up take two bytes each in the UTF-8 text.
  EXPECT_EQ(lines[1],
            "0000h :  41 7F 80 E9 FF 00 00 00 00 00 00 00 00 00 00 00  :  "
            "A\x7F\u0080\u00E9\u00FF...........\n");
  // Copying the high bytes raw would make malformed UTF-8, which decoding turns into replacement
  // characters.
  EXPECT_EQ(DecodeUtf8(lines[1]).find(kReplacementCharacter), std::u32string::npos);
}

TEST_F(HexDumpTest, PartialLastLineIsFilledWithZeros) {
  std::vector<std::byte> data;
  for (const char c : std::string("ABCDEFGHIJKLMNOPQRST"))
    data.push_back(static_cast<std::byte>(c));
  const std::vector<std::string> lines = Dump(data);  // exactly sized: the sanitizer sees overreads
  // 20 bytes need two data lines, between the header and the closing empty line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1],
            "0000h :  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  :  ABCDEFGHIJKLMNOP\n");
  EXPECT_EQ(lines[2],
            "0010h :  51 52 53 54 00 00 00 00 00 00 00 00 00 00 00 00  :  QRST............\n");
}

TEST_F(HexDumpTest, EmptyDataStillGivesOneLine) {
  EXPECT_EQ(Dump({}), (std::vector<std::string>{
                          "Hexdump: ",
                          "0000h :  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  :  "
                          "................\n",
                          ""}));
}

TEST_F(HexDumpTest, OffsetsBeyondSixtyFourKibibytesDoNotWrap) {
  const std::vector<std::string> lines = Dump(std::vector<std::byte>(0x10010));
  // 10010h bytes divided by 16 are 1001h data lines; the other two are the header and the closing
  // line.
  ASSERT_EQ(lines.size(), 1u + 0x1001u + 1u);
  EXPECT_EQ(lines[0x1000].substr(0, 8), "FFF0h : ");
  // Nine characters are compared here, because the offset has grown to five digits.
  EXPECT_EQ(lines[0x1001].substr(0, 9), "10000h : ");
}

TEST(DebugTraceTest, HexDumpIsDetailed) {
  DebugLog log;
  DebugTrace trace(log);
  trace.DebugLevel = 2;
  // At level 2 the whole dump is dropped, header and closing line included.
  trace.HexDump(Sequence(32));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace vestrand::disk
