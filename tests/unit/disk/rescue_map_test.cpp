/*
 * Checks the rescue map as text and as a list of blocks: reading and writing ddrescue's map
 * format, refusing malformed input, and marking, searching and resizing. Parsed maps are compared
 * through their block lists, and a formatted map is parsed again to prove that nothing was lost.
 * The block lists expected throughout run from 0 to the map's end without gaps, and neighbouring
 * blocks differ in status.
 */
#include "disk/rescue_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vestrand::disk {
namespace {

using S = BlockStatus;

// Copies the blocks in the order ForEach visits them, so comparing two lists also checks the
// order.
std::vector<MapBlock> BlocksOf(const RescueMap& map) {
  std::vector<MapBlock> blocks;
  map.ForEach([&blocks](const MapBlock& block) { blocks.push_back(block); });
  return blocks;
}

// A map as GNU ddrescue 1.27 writes it while scraping a disk with a few bad sectors.
constexpr const char* kDdrescueMap =
    "# Mapfile. Created by GNU ddrescue version 1.27\n"
    "# Command line: ddrescue -b 512 /dev/sdb card.img card.map\n"
    "# Start time:   2024-03-05 10:00:00\n"
    "# Current time: 2024-03-05 10:01:00\n"
    "# current_pos  current_status  current_pass\n"
    "0x00010400     /               1\n"
    "#      pos        size  status\n"
    "0x00000000  0x00010000  +\n"
    "0x00010000  0x00000200  -\n"
    "0x00010200  0x00000400  /\n"
    "0x00010600  0x000EFA00  ?\n"
    "0x00100000  0x00100000  *\n";

TEST(RescueMapTest, ReadsWhatDdrescueWritesAndWritesItBackTheSame) {
  std::string error;
  // Parse gives a map or nothing; the error text is printed only when the check below fails.
  const auto map = RescueMap::Parse(kDdrescueMap, error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->CurrentPosition, 0x10400u);
  EXPECT_EQ(map->Phase, RescuePhase::Scraping);
  EXPECT_EQ(map->Pass, 1);
  EXPECT_EQ(map->Size(), 0x200000u);
  EXPECT_EQ(BlocksOf(*map), (std::vector<MapBlock>{{0, 0x10000, S::Finished},
                                                   {0x10000, 0x200, S::BadSector},
                                                   {0x10200, 0x400, S::NonScraped},
                                                   {0x10600, 0xEFA00, S::NonTried},
                                                   {0x100000, 0x100000, S::NonTrimmed}}));
  EXPECT_EQ(map->BytesWith(S::BadSector), 0x200u);

  // The argument names the program in the first comment line. The command line and the times are
  // comments too and may differ, so the comparison starts at the "# current_pos" heading.
  const std::string text = map->Format("Vestrand version 0.2.0");
  EXPECT_EQ(text.substr(0, text.find('\n')), "# Mapfile. Created by Vestrand version 0.2.0");
  // Everything after the comments the programs write differently is the same, byte for byte.
  const std::string ours = text.substr(text.find("# current_pos"));
  const std::string theirs =
      std::string(kDdrescueMap).substr(std::string(kDdrescueMap).find("# current_pos"));
  EXPECT_EQ(ours, theirs);
  // Parsing our own output shows that the comment lines Format writes do not get in the way of
  // reading it back.
  const auto again = RescueMap::Parse(text, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(BlocksOf(*again), BlocksOf(*map));
}

TEST(RescueMapTest, ReadsOlderMapsAndOtherNumberForms) {
  std::string error;
  // ddrescue before 1.21 wrote no pass; numbers may be decimal or octal; CR line ends; a gap
  // between blocks is not tried.
  const auto map = RescueMap::Parse(
      "0 +\r\n"
      "0 1024 +\r\n"
      "2048 01000 -\r\n",
      error);
  // The leading 0 makes 01000 octal, which is 512 bytes. The first block ends at 1024 and the next
  // begins at 2048, so a block of 1024 bytes not tried fills the space. The missing pass reads as
  // 1.
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->Phase, RescuePhase::Finished);
  EXPECT_EQ(map->Pass, 1);
  EXPECT_EQ(BlocksOf(*map),
            (std::vector<MapBlock>{
                {0, 1024, S::Finished}, {1024, 1024, S::NonTried}, {2048, 512, S::BadSector}}));
}

TEST(RescueMapTest, RefusesTextThatIsNoMap) {
  struct Case {
    const char* Label;
    const char* Text;
  };
  // Gaps are filled but overlaps are refused: in the overlapping case the second block starts at
  // 0x200, inside the first, which ends at 0x400. In the last case the end would wrap past 64 bits
  // to 0x100.
  const Case cases[] = {
      {"empty", ""},
      {"comments only", "# Mapfile\n# nothing else\n"},
      {"a program's output", "ddrescue: Cannot open input file\n"},
      {"unknown phase", "0x0 X 1\n0x0 0x200 +\n"},
      {"unknown status", "0x0 + 1\n0x0 0x200 !\n"},
      {"size missing", "0x0 + 1\n0x0 +\n"},
      {"not a number", "0x0 + 1\n0x0 0xZZ +\n"},
      {"overlapping", "0x0 + 1\n0x0 0x400 +\n0x200 0x400 -\n"},
      {"out of order", "0x0 + 1\n0x400 0x200 +\n0x0 0x200 -\n"},
      {"past the largest position", "0x0 + 1\n0xFFFFFFFFFFFFFF00 0x200 +\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Declared inside the loop so that a message left by an earlier case cannot satisfy the check
    // for a non-empty error.
    std::string error;
    EXPECT_FALSE(RescueMap::Parse(c.Text, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(RescueMapTest, MarkingSplitsAndMergesBlocks) {
  struct Mark {
    std::uint64_t Position;
    std::uint64_t Size;
    BlockStatus Status;
  };
  struct Case {
    const char* Label;
    std::vector<Mark> Marks;
    std::vector<MapBlock> Expected;
  };
  // Marking overwrites whatever lay in the range and trims the blocks at its edges. In "across
  // several blocks" the last mark covers 150 to 350, so the finished block keeps 100 to 150 and
  // the bad one 350 to 400. In "neighbours merge" the last mark closes the space between two
  // finished blocks, and the three become one of 300.
  const Case cases[] = {
      {"inside one block",
       {{100, 50, S::Finished}},
       {{0, 100, S::NonTried}, {100, 50, S::Finished}, {150, 850, S::NonTried}}},
      {"at the start", {{0, 100, S::BadSector}}, {{0, 100, S::BadSector}, {100, 900, S::NonTried}}},
      {"at the end", {{900, 100, S::Finished}}, {{0, 900, S::NonTried}, {900, 100, S::Finished}}},
      {"past the end is cut",
       {{900, 500, S::Finished}},
       {{0, 900, S::NonTried}, {900, 100, S::Finished}}},
      {"neighbours merge",
       {{0, 100, S::Finished}, {200, 100, S::Finished}, {100, 100, S::Finished}},
       {{0, 300, S::Finished}, {300, 700, S::NonTried}}},
      {"across several blocks",
       {{100, 100, S::Finished}, {300, 100, S::BadSector}, {150, 200, S::NonScraped}},
       {{0, 100, S::NonTried},
        {100, 50, S::Finished},
        {150, 200, S::NonScraped},
        {350, 50, S::BadSector},
        {400, 600, S::NonTried}}},
      {"back to one block",
       {{100, 100, S::Finished}, {100, 100, S::NonTried}},
       {{0, 1000, S::NonTried}}},
      {"the whole map",
       {{300, 10, S::BadSector}, {0, 1000, S::Finished}},
       {{0, 1000, S::Finished}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // A new map is one block of 1000 bytes not tried, which is why the unmarked parts carry that
    // status.
    RescueMap map(1000);
    for (const auto& mark : c.Marks)
      map.Mark(mark.Position, mark.Size, mark.Status);
    EXPECT_EQ(BlocksOf(map), c.Expected);
  }
}

TEST(RescueMapTest, FindsBlocksForwardsAndBackwards) {
  RescueMap map(1000);
  map.Mark(100, 100, S::NonTrimmed);
  map.Mark(500, 100, S::NonTrimmed);
  // The forward search returns the block that holds the position or the first one after it, whole
  // even when the position is in its middle: 150 still gives the block at 100.
  EXPECT_EQ(map.NextBlock(0, S::NonTrimmed), (MapBlock{100, 100, S::NonTrimmed}));
  EXPECT_EQ(map.NextBlock(150, S::NonTrimmed), (MapBlock{100, 100, S::NonTrimmed}));
  EXPECT_EQ(map.NextBlock(200, S::NonTrimmed), (MapBlock{500, 100, S::NonTrimmed}));
  EXPECT_FALSE(map.NextBlock(600, S::NonTrimmed));
  // The backward search looks only below the position, so it can start at the map's size. From 101
  // it finds the block at 100, as byte 100 lies below; from 100 it finds nothing.
  EXPECT_EQ(map.PreviousBlock(1000, S::NonTrimmed), (MapBlock{500, 100, S::NonTrimmed}));
  EXPECT_EQ(map.PreviousBlock(500, S::NonTrimmed), (MapBlock{100, 100, S::NonTrimmed}));
  EXPECT_EQ(map.PreviousBlock(101, S::NonTrimmed), (MapBlock{100, 100, S::NonTrimmed}));
  EXPECT_FALSE(map.PreviousBlock(100, S::NonTrimmed));
  EXPECT_EQ(map.BlockAt(999), (MapBlock{600, 400, S::NonTried}));
  EXPECT_FALSE(map.BlockAt(1000));

  // The added 200 bytes are not tried and join the last block, which has the same status, so it
  // grows from 400 to 600.
  map.Resize(1200);
  EXPECT_EQ(map.BlockAt(1100), (MapBlock{600, 600, S::NonTried}));
  // Shrinking drops the blocks beyond the new end and cuts the one across it: 500 to 600 becomes
  // 500 to 550.
  map.Resize(550);
  EXPECT_EQ(BlocksOf(map), (std::vector<MapBlock>{{0, 100, S::NonTried},
                                                  {100, 100, S::NonTrimmed},
                                                  {200, 300, S::NonTried},
                                                  {500, 50, S::NonTrimmed}}));
}

}  // namespace
}  // namespace vestrand::disk
