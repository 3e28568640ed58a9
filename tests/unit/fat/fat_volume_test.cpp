// The volume: boot sector checks, geometry and FAT type, allocation table entries, and the record
// reader's bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "support/engine_fixture.h"
#include "support/image_builder.h"

namespace vestrand::fat {
namespace {

using test::FatImage;
using test::FatLayout;
using test::NamesIn;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Builds FAT images in memory, opens them through a test engine and checks what the drive derived
// from the bytes. Layout supplies the parameters and FatImage turns them into a volume. Tests that
// need an odd or damaged volume patch its boot sector or table entries before handing Image() to
// OpenImage, because the geometry and the chain mode are worked out during the open. Results are
// then read from the geometry, the flags, single table entries, the prompts and the log. Each case
// creates its own engine, so prompt and log counts hold nothing from an earlier case.
FatLayout Layout(unsigned bits, std::uint32_t clusters, std::uint8_t sectorsPerCluster = 1,
                 std::uint16_t bytesPerSector = 512) {
  FatLayout layout;
  layout.Bits = bits;
  layout.ClusterCount = clusters;
  layout.SectorsPerCluster = sectorsPerCluster;
  layout.BytesPerSector = bytesPerSector;
  layout.VolumeLabel = "VESTRAND";
  return layout;
}

TEST(FatVolume, TheTypeFollowsTheClusterCountAtTheBounds) {
  struct Case {
    unsigned FieldBits;  // what the boot sector's layout says; the count decides
    std::uint32_t Clusters;
    FatType Expected;
  };
  // The pairs sit on both sides of each limit: 4084 clusters is the last FAT12 count, 4085 the
  // first FAT16 one, 65524 the last FAT16 one and 65525 the first FAT32 one. The last case lays
  // the table out with 16-bit entries but has only 4084 clusters, so the drive must still call it
  // FAT12.
  for (const Case c : {Case{12, 4084, FatType::Fat12}, Case{16, 4085, FatType::Fat16},
                       Case{16, 65524, FatType::Fat16}, Case{32, 65525, FatType::Fat32},
                       Case{16, 4084, FatType::Fat12}}) {
    SCOPED_TRACE(c.Clusters);
    test::TestEngine engine;
    engine.OpenImage(FatImage(Layout(c.FieldBits, c.Clusters)).Image());
    TFATdrive& drive = engine.Drive();
    EXPECT_EQ(drive.Geometry().ClusterCount, c.Clusters);
    EXPECT_EQ(drive.Geometry().FATType, c.Expected);
  }
}

TEST(FatVolume, OpenWorksOutTheGeometryAndDumpsTheBootSector) {
  FatImage image(Layout(16, 5000, 4));
  test::TestEngine engine;
  engine.OpenImage(image.Image());
  TFATdrive& drive = engine.Drive();
  // The label field is 11 characters wide, so the 8 letters are followed by 3 blanks.
  EXPECT_EQ(drive.Name, "VESTRAND   ") << "trailing blanks stay";
  EXPECT_EQ(drive.Geometry().FirstDataSector, image.FirstDataSector());
  EXPECT_EQ(drive.Geometry().TotalSectors, image.TotalSectors());
  EXPECT_EQ(drive.Geometry().RootSector, image.RootSector());
  // 32 sectors of 512 bytes are 16,384 bytes, room for 512 directory records of 32 bytes.
  EXPECT_EQ(drive.Geometry().RootDirSectors, 32u);
  // 4 sectors of 512 bytes each.
  EXPECT_EQ(drive.Geometry().BytesPerCluster, 2048u);
  EXPECT_NE(drive.Root(), nullptr);
  // The folder counts as already read and empty, which differs from Items without a value, the
  // state of a folder not yet read.
  EXPECT_TRUE(drive.LostDir->Items.has_value() && drive.LostDir->Items->empty());
  const auto& lines = engine.Log.Lines();
  // Guards the indexing below. The dump is a heading plus 32 rows of 16 bytes, so the last row,
  // for offset 31 * 16 = 0x1F0, is at index 32.
  ASSERT_GE(lines.size(), 34u);
  EXPECT_EQ(lines[0], "Hexdump: ");
  EXPECT_THAT(lines[32], ::testing::StartsWith("01F0h : "));
}

TEST(FatVolume, ImplausibleValuesAreReportedButUsed) {
  struct Case {
    std::uint16_t BytesPerSector;
    std::uint8_t SectorsPerCluster;
    const char* Message;  // empty: none
  };
  // The limit applies to the product of both fields and is inclusive: 512 * 64 = 32,768 passes
  // silently, while 512 * 128 and 1024 * 64 both give 65,536 and are reported with that number.
  for (const Case c :
       {Case{512, 64, ""},
        Case{512, 128, "bad parameter in boot sector: bytes per sector (65536) > 32768 !"},
        Case{1024, 64, "bad parameter in boot sector: bytes per sector (65536) > 32768 !"}}) {
    SCOPED_TRACE(int{c.SectorsPerCluster});
    test::TestEngine engine;
    engine.OpenImage(FatImage(Layout(12, 100, c.SectorsPerCluster, c.BytesPerSector)).Image());
    // The reported value is neither clamped nor replaced: the geometry holds the full product even
    // when a message was shown.
    EXPECT_EQ(engine.Drive().Geometry().BytesPerCluster,
              std::uint32_t{c.BytesPerSector} * c.SectorsPerCluster);
    if (*c.Message == '\0') {
      EXPECT_THAT(engine.Prompts.Shown(), IsEmpty());
    } else {
      ASSERT_EQ(engine.Prompts.Shown().size(), 1u);
      EXPECT_EQ(engine.Prompts.Shown()[0].Caption, "Information");
      EXPECT_EQ(engine.Prompts.Shown()[0].Text, c.Message);
    }
  }
}

TEST(FatVolume, AFat32RootClusterOutsideTheVolumeIsReported) {
  for (const auto& [root, text] :
       {std::pair<std::uint32_t, std::string>{
            70000, "root directory cluster (70000) > count of clusters !"},
        std::pair<std::uint32_t, std::string>{1, "root directory cluster (1) < 2 !"}}) {
    FatImage image(Layout(32, 66000));
    // Offset 44 of a FAT32 boot sector holds the root directory's first cluster. The image is
    // built with a valid root and patched afterwards, so only this field is wrong.
    test::StoreLittleEndian<std::uint32_t>(image.Bytes(), 44, root);
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    ASSERT_EQ(engine.Prompts.Shown().size(), 1u);
    EXPECT_THAT(engine.Prompts.Shown()[0].Text, HasSubstr(text));
    // The root folder still exists after the report; it just lists nothing.
    EXPECT_THAT(NamesIn(*engine.Drive().Root(), false), IsEmpty());
  }
}

TEST(FatVolume, UnusableParametersFailTheOpenButKeepTheFolders) {
  struct Case {
    std::size_t Offset;
    std::uint16_t Value;
  };
  // Offset 11 is the 16-bit bytes per sector, tried as 0 and as 3000, which is no power of two.
  // Offset 13 is the sectors per cluster.
  for (const Case c : {Case{11, 0}, Case{11, 3000}, Case{13, 0}}) {
    SCOPED_TRACE(c.Offset);
    FatImage image(Layout(16, 5000));
    // Sectors per cluster is a single byte. A 16-bit store here would also overwrite byte 14, the
    // start of the reserved sector count, and the case would no longer test one field alone.
    if (c.Offset == 13) {
      image.Bytes()[13] = std::byte{0};
    } else {
      test::StoreLittleEndian<std::uint16_t>(image.Bytes(), c.Offset, c.Value);
    }
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    TFATdrive& drive = engine.Drive();
    // Unknown is how callers can tell that the geometry was not worked out; the drive object
    // itself stays usable.
    EXPECT_EQ(drive.Geometry().FATType, FatType::Unknown);
    ASSERT_EQ(engine.Prompts.Shown().size(), 1u);
    EXPECT_EQ(engine.Prompts.Shown()[0].Caption, "Error");
    EXPECT_EQ(engine.Prompts.Shown()[0].Text,
              "Bad parameters for calculating logical drive information from Boot Sector");
    ASSERT_NE(drive.Root(), nullptr);
    EXPECT_THAT(NamesIn(*drive.Root(), false), IsEmpty());
  }
}

TEST(FatVolume, AFreshTableIsFollowedAsConsecutiveClusters) {
  struct Case {
    unsigned Bits;
    std::uint32_t Clusters;
    std::vector<std::uint32_t> Chain;  // empty: a fresh table
  };
  // A table whose first entries are free because the first files were deleted still holds the
  // chains of every other file: only a table without any chain is taken for a fresh one.
  const Case cases[] = {{12, 100, {}},
                        {32, 66000, {}},
                        {16, 5000, {10, 11}},
                        {16, 5000, {16}},  // one cluster: an end mark
                        {12, 4000, {3990, 3991}},
                        {16, 5000, {4990}},
                        {32, 66000, {65000, 65001}}};
  // The chains lie at both low and high clusters, such as 10 and 65000, so a check that looked at
  // the first entries alone would take some of these tables for fresh ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bits);
    FatImage image(Layout(c.Bits, c.Clusters));
    if (!c.Chain.empty()) image.Chain(c.Chain);
    if (c.Bits == 32) image.SetEntry(5, 2);  // a link to the root cluster does not count
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    TFATdrive& drive = engine.Drive();
    // Mode 0 reads consecutive clusters, mode 1 follows the first FAT copy. The mode and the
    // kEmptyFat flag must agree, so both are checked against the same condition.
    EXPECT_EQ(drive.ChainMode(), c.Chain.empty() ? 0 : 1);
    EXPECT_EQ((drive.Flags & disk::drive_flag::kEmptyFat) != 0, c.Chain.empty());
  }
}

TEST(FatVolume, AVolumeWithoutClustersHasAnEmptyTable) {
  FatImage image(Layout(12, 100));
  // Offset 19 is the 16-bit total sector count. Ending the volume exactly where the data area
  // would begin leaves 0 data sectors and therefore 0 clusters.
  test::StoreLittleEndian<std::uint16_t>(image.Bytes(), 19,
                                         static_cast<std::uint16_t>(image.FirstDataSector()));
  test::TestEngine engine;
  engine.OpenImage(image.Image());
  EXPECT_EQ(engine.Drive().Geometry().ClusterCount, 0u);
  EXPECT_NE(engine.Drive().Flags & disk::drive_flag::kEmptyFat, 0);
}

TEST(FatVolume, ReadsEntriesOfEveryWidthIncludingOneAcrossASectorBoundary) {
  struct Case {
    unsigned Bits;
    std::uint32_t Clusters;
    std::uint32_t Cluster;
    std::uint32_t Value;
  };
  // FAT12 cluster 341 is odd and starts at byte 511: its entry spans two sectors.
  for (const Case c :
       {Case{12, 4000, 341, 0xABC}, Case{12, 4000, 340, 0x123}, Case{12, 4000, 342, 0xFF7},
        Case{16, 5000, 300, 0xFFF8}, Case{32, 66000, 300, 0x0ABCDEF1}}) {
    SCOPED_TRACE(c.Cluster);
    FatImage image(Layout(c.Bits, c.Clusters));
    // SetEntry numbers the FAT copies from 1, ReadFatEntry from 0. The value goes into the first
    // copy and a 0 into the second, so a read from the wrong copy shows up.
    image.SetEntry(c.Cluster, c.Value, 1);
    image.SetEntry(c.Cluster, 0, 2);
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    TFATdrive& drive = engine.Drive();
    // Marks come back as plain numbers: 0xFF7 and 0xFFF8 are returned as stored. For FAT12,
    // cluster 340 starts at byte 510 and takes the low 12 bits, while the odd 341 takes the high
    // 12 bits of bytes 511 and 512.
    EXPECT_EQ(drive.ReadFatEntry(c.Cluster, 0), c.Value);
    EXPECT_EQ(drive.ReadFatEntry(c.Cluster, 1), 0u) << "only the named copy is read";
  }
}

TEST(FatVolume, Fat32EntriesLoseTheirTopFourBits) {
  FatImage image(Layout(32, 66000));
  // A FAT32 entry uses 28 bits and the top four are reserved: 0xF0000065 & 0x0FFFFFFF = 0x65.
  // Without the mask, this link would point far outside the volume.
  image.SetEntry(100, 0xF0000065);
  test::TestEngine engine;
  engine.OpenImage(image.Image());
  EXPECT_EQ(engine.Drive().ReadFatEntry(100, 0), 0x65u);
}

TEST(FatVolume, ClustersOutsideTheVolumeHaveNoEntry) {
  test::TestEngine engine;
  engine.OpenImage(FatImage(Layout(16, 5000)).Image());
  TFATdrive& drive = engine.Drive();
  // value_or accepts both no value and 0 here; the log lines below prove that the cluster was
  // refused.
  EXPECT_EQ(drive.ReadFatEntry(1, 0).value_or(0), 0u);
  EXPECT_EQ(drive.ReadFatEntry(5002, 0).value_or(0), 0u);
  // 5000 clusters are numbered 2 to 5001, so this is the last valid one, and its free entry reads
  // as a real 0.
  EXPECT_EQ(drive.ReadFatEntry(5001, 0), 0u);
  const auto& lines = engine.Log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "GetFAT error, wrong parameter: N 1 (valid range is 2-5001)"),
            1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "GetFAT error, wrong parameter: N 5002 (valid range is 2-5001)"),
            1);
  // The open accounts for 34 lines and each of the two refused clusters adds one.
  EXPECT_EQ(lines.size(), 34u + 2) << "cluster 5001 is valid";
}

}  // namespace
}  // namespace vestrand::fat
