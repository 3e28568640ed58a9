// Folders and names: what Root and Deleted list, long and short names, conditions, and walks that
// must end on damaged folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fat/fat_items.h"
#include "support/engine_fixture.h"
#include "support/image_builder.h"

namespace vestrand::fat {
namespace {

using test::DotRecords;
using test::FatImage;
using test::FatLayout;
using test::NamedRecords;
using test::NamesIn;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint8_t kDir = test::kAttrDirectory;

FatLayout Fat16() {
  FatLayout layout;
  layout.Bits = 16;
  layout.ClusterCount = 5000;
  layout.SectorsPerCluster = 1;
  return layout;
}

// A sub-folder at cluster, with its dot records, entered in parent.
void AddFolder(FatImage& image, std::uint32_t parent, std::vector<test::Record> entry,
               std::uint32_t cluster, bool deleted = false) {
  if (deleted) entry = test::Deleted(std::move(entry));
  image.AppendRecords(parent, entry);
  image.AppendRecords(cluster, DotRecords(cluster, parent));
  if (!deleted) image.Chain({cluster});
}

ShortEntry File(std::string base, std::string extension, std::uint32_t cluster,
                std::uint32_t size = 10) {
  return {ShortName(base, extension), test::kAttrArchive, cluster, size};
}

ShortEntry Folder(std::string base, std::uint32_t cluster) {
  return {ShortName(base), kDir, cluster, 0};
}

class FatDirectoryTest : public ::testing::Test {
 protected:
  TFATdrive& Open(const FatImage& image) {
    engine_.OpenImage(image.Image());
    return engine_.Drive();
  }
  test::TestEngine engine_;
};

TEST_F(FatDirectoryTest, RootListsPresentItemsAndDeletedListsFoldersAndDeletedFiles) {
  FatImage image(Fat16());
  AddFolder(image, 0, {ShortRecord(Folder("DOCS", 10))}, 10);
  image.AppendRecords(0, {ShortRecord(File("A", "TXT", 20))});
  image.AppendRecords(0, test::Deleted({ShortRecord(File("OLD", "TXT", 21))}));
  AddFolder(image, 0, {ShortRecord(Folder("GONE", 30))}, 30, true);
  image.Chain({20});
  TFATdrive& drive = Open(image);

  EXPECT_THAT(NamesIn(*drive.Root(), false), ElementsAre("DOCS", "A.TXT"));
  EXPECT_THAT(NamesIn(*drive.Deleted(), true), ElementsAre("DOCS", "_LD.TXT", "_ONE"));
  auto& deleted = *drive.Deleted()->Items;
  EXPECT_EQ(deleted[0]->Condition, disk::item_condition::kNone);
  EXPECT_EQ(deleted[1]->Kind, disk::item_kind::kDeleted);
  EXPECT_EQ(deleted[1]->Condition, disk::item_condition::kGood);
  EXPECT_TRUE(drive.Root()->HasSubfoldersOnDisk(false));
}

TEST_F(FatDirectoryTest, ADeletedFolderWhoseClusterHoldsOtherDataIsNotListed) {
  FatImage image(Fat16());
  image.AppendRecords(0, test::Deleted({ShortRecord(Folder("GONE", 30))}));
  image.WriteClusters(30, std::as_bytes(std::span("not a folder any more")));
  TFATdrive& drive = Open(image);
  EXPECT_THAT(NamesIn(*drive.Deleted(), true), IsEmpty());
  EXPECT_TRUE(drive.Root()->HasSubfoldersOnDisk(true)) << "the record alone still counts";
  EXPECT_FALSE(drive.Root()->HasSubfoldersOnDisk(false));
}

TEST_F(FatDirectoryTest, LongNamesAreJoinedAndDecoded) {
  FatImage image(Fat16());
  const std::u16string names[] = {u"Brief an Müller.txt", u"中文文件夹", u"日本語ファイル.txt",
                                  u"emoji \U0001F600.txt"};
  std::uint32_t cluster = 40;
  for (const auto& name : names) {
    image.AppendRecords(0,
                        NamedRecords(name, File("LONG" + std::to_string(cluster), "TXT", cluster)));
    ++cluster;
  }
  image.AppendRecords(
      0, test::Deleted(NamedRecords(u"deleted long name.txt", File("DELETE~1", "TXT", 50))));
  // Long-name records of another short name (left by a system that knew no long names, with a
  // short entry written after them): the entry keeps its own short name.
  auto stale = NamedRecords(u"stale long name.txt", File("STALE~1", "TXT", 51));
  stale.back() = ShortRecord(File("NEWER", "TXT", 51));
  image.AppendRecords(0, stale);
  TFATdrive& drive = Open(image);
  EXPECT_THAT(NamesIn(*drive.Root(), false),
              ElementsAre("Brief an Müller.txt", "中文文件夹", "日本語ファイル.txt",
                          "emoji \xF0\x9F\x98\x80.txt", "NEWER.TXT"));
  EXPECT_THAT(NamesIn(*drive.Deleted(), true), ::testing::Contains("deleted long name.txt"))
      << "a deleted long name keeps its first character";
}

TEST_F(FatDirectoryTest, NamesUpTo255CharactersAreJoinedLongerOnesFallBackToTheShortName) {
  FatImage image(Fat16());
  const std::u16string longest(255, u'x');  // 20 records, the longest name FAT allows
  const std::u16string tooLong(262, u'y');  // 21 records
  image.AppendRecords(0, NamedRecords(u"short", File("SHORT", "", 59)));
  image.AppendRecords(0, NamedRecords(longest, File("LONGEST", "TXT", 60)));
  image.AppendRecords(0, NamedRecords(tooLong, File("TOOLONG", "TXT", 61)));
  TFATdrive& drive = Open(image);
  EXPECT_THAT(NamesIn(*drive.Root(), false),
              ElementsAre("short", std::string(255, 'x'), "TOOLONG.TXT"));
}

TEST_F(FatDirectoryTest, ShortNamesAreDecodedWithTheCodePageSetting) {
  FatImage image(Fat16());
  image.AppendRecords(0, {ShortRecord(File("M\x81LLER", "TXT", 70)),         // ü in 437
                          ShortRecord(File("\x93\xFA\x96\x7B", "TXT", 71)),  // 日本 in 932
                          ShortRecord(File("\x05\x8F", "", 72)),             // real first byte E5
                          ShortRecord(File("A B", "C", 73))});
  engine_.Engine().ChangeSettings(
      [](disk::EngineSettings& settings) { settings.OemCodePage = 932; });
  TFATdrive& drive = Open(image);
  const auto names = NamesIn(*drive.Root(), false);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[1], "日本.TXT");
  EXPECT_EQ(names[2], disk::CodePageDecoder(932).Decode(std::as_bytes(std::span("\xE5\x8F", 2))));
  EXPECT_EQ(names[3], "AB.C") << "blanks inside a short name are dropped";

  engine_.Engine().ChangeSettings(
      [](disk::EngineSettings& settings) { settings.OemCodePage = 437; });
  drive.Root()->Items.reset();
  EXPECT_EQ(NamesIn(*drive.Root(), false)[0], "MüLLER.TXT");
}

TEST_F(FatDirectoryTest, ConditionIsGoodWhileTheFirstClusterIsFreeInTheFirstCopy) {
  FatImage image(Fat16());
  image.SetEntry(81, 0xFFFF, 1);  // taken again in copy 1
  image.SetEntry(80, 0xFFFF, 2);  // copy 2 says used; copy 1 decides
  image.AppendRecords(
      0, test::Deleted({ShortRecord(File("FREE", "TXT", 80)), ShortRecord(File("TAKEN", "TXT", 81)),
                        ShortRecord(File("NOCLUS", "TXT", 0))}));
  TFATdrive& drive = Open(image);
  (void)NamesIn(*drive.Deleted(), true);
  std::vector<std::uint8_t> conditions;
  for (const auto& item : *drive.Deleted()->Items)
    conditions.push_back(item->Condition);
  EXPECT_THAT(conditions, ElementsAre(disk::item_condition::kGood, disk::item_condition::kPoor,
                                      disk::item_condition::kPoor));
}

// A first cluster whose table sector cannot be read (zeros after Ignore) is not known to be free:
// the item rates poor, while one whose entry lies in a sector that reads rates good.
TEST_F(FatDirectoryTest, ConditionIsPoorWhereTheTableSectorCannotBeRead) {
  FatImage image(Fat16());
  image.AppendRecords(0, test::Deleted({ShortRecord(File("NEAR", "TXT", 80)),
                                        ShortRecord(File("FAR", "TXT", 300))}));
  test::MemoryDisk& disk = engine_.OpenImage(image.Image());
  TFATdrive& drive = engine_.Drive();
  // A FAT16 sector holds 256 entries: cluster 300's entry lies in the table's second sector.
  disk.BadSectors = {image.ReservedSectors() + 1u};
  engine_.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
  (void)NamesIn(*drive.Deleted(), true);
  std::vector<std::uint8_t> conditions;
  for (const auto& item : *drive.Deleted()->Items)
    conditions.push_back(item->Condition);
  EXPECT_THAT(conditions, ElementsAre(disk::item_condition::kGood, disk::item_condition::kPoor));
}

TEST_F(FatDirectoryTest, FolderWalksEndOnLoopsAndAtTheRootRegion) {
  FatLayout layout = Fat16();
  layout.RootEntries = 16;  // one sector
  FatImage image(layout);
  for (int i = 0; i < 16; ++i) {
    image.AppendRecords(0, {ShortRecord(File("F" + std::to_string(i), "TXT", 100))});
  }
  // Cluster 2 follows the root region directly; its bytes must not be read as records.
  const test::Record data = ShortRecord(File("DATA", "BIN", 3));
  image.WriteClusters(2, data);
  // A folder of two full clusters whose chain leads back to its start: 200 -> 201 -> 200.
  image.Chain({200, 201});
  for (std::size_t slot = 0; slot < 32; ++slot) {
    image.WriteRecord(200, slot, ShortRecord(File("R" + std::to_string(slot), "TXT", 5)));
  }
  image.SetEntry(201, 200);
  TFATdrive& drive = Open(image);
  EXPECT_EQ(NamesIn(*drive.Root(), false).size(), 16u);

  TFATDirectory looping;
  looping.Drive = &drive;
  looping.FirstCluster = 200;
  const auto names = NamesIn(looping, false);
  ASSERT_EQ(names.size(), 32u) << "each cluster once";
  EXPECT_EQ(names.back(), "R31.TXT");
}

TEST_F(FatDirectoryTest, AWalkNeverGoesIntoAFolderOnItsOwnPath) {
  FatImage image(Fat16());
  AddFolder(image, 0, {ShortRecord(Folder("A", 10))}, 10);
  image.AppendRecords(10, {ShortRecord(Folder("BACK", 10)), ShortRecord(File("X", "TXT", 30))});
  TFATdrive& drive = Open(image);
  std::vector<std::string> seen;
  EXPECT_TRUE(drive.Root()->ForEachItem(
      [&](disk::TCustomItem& item) {
        seen.push_back(item.GetPath(drive.Root()) + "|" + item.DisplayName());
        return true;
      },
      false, true, false));
  EXPECT_THAT(seen, ElementsAre("A|A", "A/BACK|BACK", "A|X.TXT"));
  EXPECT_FALSE(drive.Root()->Items.has_value()) << "a folder read for the walk is emptied again";
}

TEST_F(FatDirectoryTest, AFalseFromTheVisitorStopsTheWalk) {
  FatImage image(Fat16());
  image.AppendRecords(0, {ShortRecord(File("A", "TXT", 30)), ShortRecord(File("B", "TXT", 31))});
  TFATdrive& drive = Open(image);
  int visited = 0;
  EXPECT_FALSE(drive.Root()->ForEachItem([&](disk::TCustomItem&) { return ++visited < 1; }, false,
                                         true, false));
  EXPECT_EQ(visited, 1);
}

TEST_F(FatDirectoryTest, ConsecutiveModeContinuesAFolderInTheNextCluster) {
  FatImage image(Fat16());
  AddFolder(image, 0, {ShortRecord(Folder("BIG", 300))}, 300);
  for (int i = 0; i < 14; ++i) {  // fills cluster 300 (16 records with the dots)
    image.AppendRecords(300, {ShortRecord(File("A" + std::to_string(i), "TXT", 400))});
  }
  const test::Record next = ShortRecord(File("NEXT", "TXT", 401));
  image.WriteClusters(301, next);
  image.Chain({10, 11});  // a link in the table, so chains are followed in FAT copy 1
  TFATdrive& drive = Open(image);
  ASSERT_EQ(drive.ChainMode(), 1);
  TFATDirectory* big = test::FolderAt(*drive.Root(), "BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(NamesIn(*big, false).size(), 14u);
  drive.SetChainMode(kConsecutiveClusters);
  big->Items.reset();
  EXPECT_EQ(NamesIn(*big, false).back(), "NEXT.TXT");
}

TEST_F(FatDirectoryTest, AFolderWithoutItsChainGoesOnOnlyIntoAClusterKnownToBeFree) {
  // A deleted folder's chain is gone: its records are read on into the next cluster where that
  // one is free and its records continue the folder. Cluster 256's entry lies in the table's
  // second sector; where that sector cannot be read, nothing says the cluster is free.
  FatImage image(Fat16());
  AddFolder(image, 0, {ShortRecord(Folder("OLD", 255))}, 255, true);
  for (int i = 0; i < 14; ++i) {  // fills cluster 255 (16 records with the dots)
    image.AppendRecords(255, {ShortRecord(File("A" + std::to_string(i), "TXT", 400))});
  }
  image.WriteClusters(256, ShortRecord(File("NEXT", "TXT", 401)));
  image.Chain({10, 11});  // a link in the table, so chains are followed in FAT copy 1
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable);
    test::TestEngine engine;
    test::MemoryDisk& disk = engine.OpenImage(image.Image());
    TFATdrive& drive = engine.Drive();
    ASSERT_EQ(drive.ChainMode(), 1);
    if (!readable) {
      disk.BadSectors = {image.ReservedSectors() + 1u};
      engine.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
    }
    TFATDirectory* old = test::FolderAt(*drive.Deleted(), "_LD");
    ASSERT_NE(old, nullptr);
    const auto names = NamesIn(*old, false);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.size(), readable ? 15u : 14u);
    EXPECT_EQ(names.back() == "NEXT.TXT", readable);
    EXPECT_TRUE(engine.Prompts.AllAnswersUsed());
  }
}

TEST_F(FatDirectoryTest, AFailedReadEndsTheFolderWithoutStaleRecords) {
  FatImage image(Fat16());
  image.AppendRecords(0, {ShortRecord(Folder("BIG", 300))});
  image.Chain({300, 301});
  image.AppendRecords(300, DotRecords(300, 0));
  for (int i = 0; i < 20; ++i) {
    image.AppendRecords(300, {ShortRecord(File("A" + std::to_string(i), "TXT", 400))});
  }
  const std::uint64_t secondCluster = image.FirstDataSector() + 299;
  test::MemoryDisk& disk = engine_.OpenImage(image.Image());
  TFATdrive& drive = engine_.Drive();
  TFATDirectory* big = test::FolderAt(*drive.Root(), "BIG");
  ASSERT_NE(big, nullptr);
  disk.BadSectors = {secondCluster};
  engine_.Prompts.Answer(disk::ReadErrorAnswer::Abort);
  EXPECT_EQ(NamesIn(*big, false).size(), 14u);
  EXPECT_TRUE(engine_.Prompts.AllAnswersUsed());
}

}  // namespace
}  // namespace vestrand::fat
