/*
 * Checks the two exFAT structures that names depend on: the entry sets that describe a file, and
 * the up-case table by which names are compared. Sets come from the image builder as lists of
 * 32-byte entries, are changed and resealed, then parsed against a cluster count that bounds valid
 * addresses. Up-case tables are written unit by unit in their compressed form and decoded with or
 * without a checksum to compare. In both, a refused structure gives an empty result, not a partly
 * filled one.
 */
#include "exfat/entry_sets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "exfat/upcase_table.h"
#include "support/exfat_image_builder.h"
#include "support/image_builder.h"

namespace vestrand::exfat {
namespace {

using test::ExFatFileSpec;
using test::ExFatImage;
using test::StoreLittleEndian;

// Clusters are numbered from 2, so the last valid one is 1001 and kClusters + 2 is the first past
// the end.
constexpr std::uint32_t kClusters = 1000;

std::vector<DirectoryEntry> SetOf(const ExFatFileSpec& spec) {
  const auto built = ExFatImage::EntrySet(spec);
  return {built.begin(), built.end()};
}

// Recomputes a changed set's checksum as the program would have to find it.
void Reseal(std::vector<DirectoryEntry>& set, bool deleted) {
  // The checksum sits in bytes 2 and 3 of the first entry and leaves those two out of its sum, so
  // the old value there does not matter. This has to follow the last change to the set.
  StoreLittleEndian<std::uint16_t>(set[0], 2, SetChecksum(set, deleted));
}

TEST(ExFatEntrySets, ASetGivesItsWholeNameSizesAndLayout) {
  const std::u16string name = u"Ein sehr langer Dateiname über zwei Einträge.txt";
  for (const bool deleted : {false, true}) {
    const auto set = SetOf({.Name = name,
                            .FirstCluster = 77,
                            .DataLength = 9000,
                            .ValidDataLength = 4000,
                            .NoFatChain = false,
                            .Deleted = deleted});
    // The name has 48 units and an entry holds 15, which makes four name entries after the file
    // entry and the stream extension.
    ASSERT_EQ(set.size(), 2u + 4u);
    // On the live pass the right operand is false, so this check bears on the deleted pass alone.
    EXPECT_FALSE(ParseEntrySet(set, false, kClusters).has_value() && deleted)
        << "a deleted set is not read without deleted entries";
    const auto parsed = ParseEntrySet(set, true, kClusters);
    ASSERT_TRUE(parsed) << "deleted " << deleted;
    EXPECT_EQ(parsed->Deleted, deleted);
    EXPECT_EQ(parsed->Name, name);
    EXPECT_EQ(parsed->FirstCluster, 77u);
    EXPECT_EQ(parsed->DataLength, 9000u);
    EXPECT_EQ(parsed->ValidDataLength, 4000u);
    EXPECT_FALSE(parsed->NoFatChain());
    EXPECT_FALSE(parsed->IsFolder());
    EXPECT_EQ(parsed->EntryCount, set.size());
    EXPECT_EQ(parsed->Modified.Date, 0x2E65);
    EXPECT_EQ(parsed->Modified.Time, 0x4E00);
  }
}

TEST(ExFatEntrySets, UnsoundSetsAreRefused) {
  struct Case {
    const char* What;
    std::function<void(std::vector<DirectoryEntry>&)> Damage;
    bool Reseal;
  };
  // The base set has four entries: file, stream extension and two name entries for 16 units. So 4
  // secondaries run past the end, and a name length of 31 exceeds the 30 units that two entries
  // hold. A set needs at least 2 secondaries and can have at most 18. Type 0x41 is the name entry
  // 0xC1 with its in-use bit 0x80 cleared.
  const Case cases[] = {
      {"checksum", [](auto& s) { s[1][8] = std::byte{0x99}; }, false},
      {"one secondary", [](auto& s) { s[0][1] = std::byte{1}; }, true},
      {"nineteen secondaries", [](auto& s) { s[0][1] = std::byte{19}; }, true},
      {"more secondaries than the folder holds", [](auto& s) { s[0][1] = std::byte{4}; }, true},
      {"name length 0", [](auto& s) { s[1][3] = std::byte{0}; }, true},
      {"name longer than its name entries", [](auto& s) { s[1][3] = std::byte{31}; }, true},
      {"no stream extension first", [](auto& s) { std::swap(s[1], s[2]); }, true},
      {"an unknown critical secondary", [](auto& s) { s[2][0] = std::byte{0xC2}; }, true},
      {"a primary inside the set", [](auto& s) { s[2][0] = std::byte{0xA0}; }, true},
      {"a deleted entry in a live set", [](auto& s) { s[2][0] = std::byte{0x41}; }, true},
      {"data in cluster 1", [](auto& s) { StoreLittleEndian<std::uint32_t>(s[1], 20, 1); }, true},
      {"data past the last cluster",
       [](auto& s) { StoreLittleEndian<std::uint32_t>(s[1], 20, kClusters + 2); }, true},
      {"data with no allocation possible", [](auto& s) { s[1][1] = std::byte{0x02}; }, true},
  };
  for (const Case& c : cases) {
    auto set = SetOf({.Name = u"name of sixteen.", .FirstCluster = 10, .DataLength = 100});
    // The undamaged set must parse first; otherwise a refusal below could come from the base set
    // instead of the damage.
    ASSERT_TRUE(ParseEntrySet(set, true, kClusters)) << c.What;
    c.Damage(set);
    if (c.Reseal) Reseal(set, false);
    EXPECT_FALSE(ParseEntrySet(set, true, kClusters)) << c.What;
  }
}

// Bit 0x20 in type 0xE0 marks a secondary as benign, so a reader that does not know it may skip
// it, unlike the critical 0xC2 above. The count goes from 2 to 3 before resealing, as it is part
// of the checksum. EntryCount includes the skipped entry.
TEST(ExFatEntrySets, BenignSecondariesAfterTheNameArePassedOver) {
  auto set = SetOf({.Name = u"vendor.bin", .FirstCluster = 10, .DataLength = 100});
  DirectoryEntry vendor{};
  vendor[0] = std::byte{0xE0};
  set.push_back(vendor);
  set[0][1] = std::byte{3};
  Reseal(set, false);
  const auto parsed = ParseEntrySet(set, false, kClusters);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->EntryCount, 4u);
  EXPECT_EQ(parsed->Name, u"vendor.bin");
}

// An impossible valid length does not cost the file its entry: 5000 becomes 100 and the set is
// accepted.
TEST(ExFatEntrySets, AValidLengthPastTheSizeIsCutToIt) {
  const auto set =
      SetOf({.Name = u"a", .FirstCluster = 10, .DataLength = 100, .ValidDataLength = 5000});
  const auto parsed = ParseEntrySet(set, false, kClusters);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->ValidDataLength, 100u);
}

TEST(ExFatUpcaseTable, DecodesRunsAndChecksItsChecksum) {
  // 0..60h as they are, then a b c as A B C, then the rest as they are.
  std::vector<std::byte> stored(2 * 6);
  // 0xFFFF followed by a count leaves that many units unchanged, here 0x61 of them. The units
  // after it map in turn: 0x61 to A, 0x62 to B, 0x63 to C and 0x64, the letter d, to 0x00E4.
  const std::uint16_t units[] = {0xFFFF, 0x61, 'A', 'B', 'C', 0x00E4};
  for (std::size_t i = 0; i < 6; ++i)
    StoreLittleEndian<std::uint16_t>(stored, 2 * i, units[i]);
  const auto table = UpcaseTable::Decode(stored, UpcaseTable::Checksum(stored));
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->FromVolume());
  EXPECT_EQ(table->Map(u'a'), u'A');
  EXPECT_EQ(table->Map(u'c'), u'C');
  EXPECT_EQ(table->Map(u'd'), u'\u00E4') << "the sixth unit gives d's upper case";
  EXPECT_EQ(table->Map(u'e'), u'e') << "beyond the table a unit stays itself";
  EXPECT_EQ(table->Map(u'Z'), u'Z');
  EXPECT_TRUE(table->SameName(u"abc", u"ABC"));
  // This table has no upper case for e, so the names differ: the volume's table decides, not
  // general case rules.
  EXPECT_FALSE(table->SameName(u"abe", u"ABE"));

  EXPECT_FALSE(UpcaseTable::Decode(stored, UpcaseTable::Checksum(stored) + 1));
  // With no checksum to compare, this call and the next are refused for their content alone.
  EXPECT_FALSE(UpcaseTable::Decode(std::span(stored).first(5), std::nullopt)) << "half a unit";
  EXPECT_FALSE(UpcaseTable::Decode({}, std::nullopt));
  const UpcaseTable fallback;
  EXPECT_FALSE(fallback.FromVolume());
  EXPECT_TRUE(fallback.SameName(u"Readme.TXT", u"README.txt"));
}

TEST(ExFatUpcaseTable, ComparesUtf8NamesByItsUnits) {
  // a b c as A B C, and the Armenian small ayb (U+0561) as its capital (U+0531).
  const std::uint16_t units[] = {0xFFFF, 0x61, 'A', 'B', 'C', 0xFFFF, 0x561 - 0x64, 0x531};
  // The second run covers 0x64 to 0x560, which is 0x561 - 0x64 = 1277 units, so that 0x531 lands
  // on index 0x561.
  std::vector<std::byte> stored(2 * std::size(units));
  for (std::size_t i = 0; i < std::size(units); ++i)
    StoreLittleEndian<std::uint16_t>(stored, 2 * i, units[i]);
  const auto table = UpcaseTable::Decode(stored, std::nullopt);
  ASSERT_TRUE(table);
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  };
  // U+0532 in the second row is a different capital from U+0531, so it must not match, and the
  // trailing space in the last row counts as a character.
  const Case cases[] = {
      {"abա", "ABԱ", true},
      {"abա", "abԲ", false},
      {"d", "D", false},  // beyond the table: no case
      // A character past U+FFFF is a surrogate pair, which the table leaves alone.
      {"a\U0001F600", "A\U0001F600", true},
      {"a\U0001F600", "A\U0001F601", false},
      {"ab", "ab ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->SameName(std::string_view(c.A), std::string_view(c.B)), c.Same)
        << c.A << " ~ " << c.B;
  }
  EXPECT_EQ(table->UpcaseUtf8("abա\U0001F600d"), "ABԱ\U0001F600d");
}

}  // namespace
}  // namespace vestrand::exfat
