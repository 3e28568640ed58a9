// The exFAT drive over volumes made byte by byte: browsing, reading modes, the valid data length,
// conditions, damaged boot regions, hostile entries and the lost data scan.
#include "exfat/exfat_drive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "exfat/exfat_items.h"
#include "recovery/lost_data.h"
#include "support/bytes.h"
#include "support/exfat_engine.h"
#include "support/exfat_image_builder.h"
#include "support/image_builder.h"

namespace vestrand::exfat {
namespace {

using test::ExFatEngine;
using test::ExFatFileSpec;
using test::ExFatImage;
using test::RandomBytes;
using test::StoreLittleEndian;

// The tests work out stream offsets and cluster counts from this, so it must agree with the image
// builder's default geometry.
constexpr std::uint32_t kCluster = 4096;  // 512-byte sectors, 8 a cluster

// Reads the folder only if its items are not there yet, so includeDeleted has an effect on the
// first call alone. Names come back in the folder's own order, which the comparisons rely on.
std::vector<std::string> NamesIn(disk::TCustomDirectory& folder, bool includeDeleted) {
  if (!folder.Items) folder.ReadItems(includeDeleted, true);
  std::vector<std::string> names;
  for (const auto& item : *folder.Items)
    names.push_back(item->DisplayName());
  return names;
}

TEST(ExFatDrive, OpensWithItsLabelGeometryBitmapAndUpcaseTable) {
  ExFatImage image({.ClusterCount = 600, .Label = u"Kamera"});
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  ASSERT_TRUE(engine.Opened);
  EXPECT_EQ(drive.Name, "Kamera");
  EXPECT_EQ(drive.FileSystemName(), "exFAT");
  EXPECT_EQ(drive.DataClusters(), 600u);
  EXPECT_FALSE(drive.UsesBackupBootRegion);
  EXPECT_TRUE(drive.HasBitmap());
  // With 600 clusters the valid numbers are 2 to 601: the root's is taken, 200 was never
  // allocated, and for 602 the bitmap has no answer.
  EXPECT_EQ(drive.UseOf(image.RootCluster()), ClusterUse::InUse);
  EXPECT_EQ(drive.UseOf(200), ClusterUse::Free);
  EXPECT_EQ(drive.UseOf(602), ClusterUse::Unknown) << "past the last cluster";
  EXPECT_TRUE(drive.Upcase().FromVolume());
  EXPECT_TRUE(engine.Prompts.Shown().empty());
}

TEST(ExFatDrive, RootAndDeletedListPresentAndDeletedItems) {
  ExFatImage image({});
  const auto docs = image.AddFolder(image.RootCluster(), u"Dokumente");
  image.AddFile(docs, u"Brief.txt", test::BytesOf("Sehr geehrte Frau Müller"));
  image.AddFile(image.RootCluster(), u"live.bin", RandomBytes(5000, 1));
  image.AddFile(image.RootCluster(), u"gelöscht.bin", RandomBytes(9000, 2), true);
  const auto gone = image.AddFolder(image.RootCluster(), u"Alt", true);
  image.AddFile(gone, u"im alten Ordner.txt", test::BytesOf("alt"), true);
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());

  // Both views come from the same root entries. A live folder stays in the deleted view because
  // deleted files can lie below it, while live.bin drops out.
  EXPECT_EQ(NamesIn(*drive.Root(), false), (std::vector<std::string>{"Dokumente", "live.bin"}));
  EXPECT_EQ(NamesIn(*drive.Deleted(), true),
            (std::vector<std::string>{"Dokumente", "gelöscht.bin", "Alt"}))
      << "under Deleted: every folder, only deleted files, whole names";
  auto* deleted = test::ExFileAt(*drive.Deleted(), "gelöscht.bin");
  ASSERT_NE(deleted, nullptr);
  EXPECT_TRUE(deleted->IsDeleted());
  EXPECT_EQ(deleted->Condition, disk::item_condition::kGood);
  EXPECT_EQ(deleted->Length(), 9000u);
  // 9000 bytes take three clusters, all still free and unchanged, so the whole content comes back.
  EXPECT_EQ(test::ReadStream(*deleted, drive.DefaultReadingMode(*deleted, true)),
            RandomBytes(9000, 2));
  EXPECT_NE(test::ExFileAt(*drive.Deleted(), "Alt/im alten Ordner.txt"), nullptr)
      << "a deleted folder's contents";
  EXPECT_TRUE(drive.Root()->HasSubfoldersOnDisk(false));
}

// A file in three pieces with a live file in the gap, and a deleted one whose gap holds another
// live file: each reading mode takes the clusters it says it takes.
TEST(ExFatDrive, ReadingModesFollowTheChainTheRunOrTheFreeClusters) {
  ExFatImage image({});
  // 12298 bytes need four clusters, a and then b to b + 2. The file added between the two Allocate
  // calls takes the cluster in the gap, so the order of these lines is what makes the
  // fragmentation.
  const auto data = RandomBytes(3 * kCluster + 10, 3);
  const std::uint32_t a = image.Allocate(1);
  image.AddFile(image.RootCluster(), u"between.bin", RandomBytes(kCluster, 4));
  const std::uint32_t b = image.Allocate(3);
  // Puts the links into the FAT; with NoFatChain false in the entry below, the reader has to
  // follow them.
  image.Chain({a, b, b + 1, b + 2});
  image.WriteAcross({a, b, b + 1, b + 2}, data);
  image.Append(image.RootCluster(), ExFatImage::EntrySet({.Name = u"chained.bin",
                                                          .FirstCluster = a,
                                                          .DataLength = data.size(),
                                                          .NoFatChain = false}));
  // The deleted copy: same clusters, now free, with its chain gone from the FAT.
  const std::uint32_t c = image.Allocate(1);
  image.AddFile(image.RootCluster(), u"live in the gap.bin", RandomBytes(kCluster, 5));
  const std::uint32_t d = image.Allocate(3);
  // Clearing the bitmap bits is what makes these clusters free. The live file in the gap keeps its
  // bit, and no Chain call is made, so the bitmap is the only guide left to where the data goes
  // on.
  for (const std::uint32_t cluster : {c, d, d + 1, d + 2})
    image.MarkUsed(cluster, false);
  image.WriteAcross({c, d, d + 1, d + 2}, data);
  image.Append(image.RootCluster(), ExFatImage::EntrySet({.Name = u"deleted fragments.bin",
                                                          .FirstCluster = c,
                                                          .DataLength = data.size(),
                                                          .NoFatChain = false,
                                                          .Deleted = true}));
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());

  auto* chained = test::ExFileAt(*drive.Root(), "chained.bin");
  ASSERT_NE(chained, nullptr);
  EXPECT_EQ(drive.DefaultReadingMode(*chained, false), reading_mode::kAsRecorded);
  // A cluster is not a multiple of 1000 bytes, so some reads cross from one cluster into the next,
  // including the jump from a to b.
  EXPECT_EQ(test::ReadStream(*chained, reading_mode::kAsRecorded, 1000), data);
  // Taken as one run, the second cluster is that of between.bin, so the bytes differ.
  EXPECT_NE(test::ReadStream(*chained, reading_mode::kConsecutive), data);

  auto* fragments = test::ExFileAt(*drive.Deleted(), "deleted fragments.bin");
  ASSERT_NE(fragments, nullptr);
  EXPECT_EQ(drive.DefaultReadingMode(*fragments, true), reading_mode::kSkipInUse);
  // The cluster after c is in use, so reading goes on at d and takes c, d, d + 1, d + 2.
  EXPECT_EQ(test::ReadStream(*fragments, reading_mode::kSkipInUse, 777), data)
      << "the live file's cluster is passed over";
  EXPECT_NE(test::ReadStream(*fragments, reading_mode::kConsecutive), data);
  EXPECT_EQ(engine.Device().ZeroFilledSectors() + drive.UnreadableDataSectors(), 0u);
}

TEST(ExFatDrive, BytesPastTheValidLengthReadAsZeros) {
  ExFatImage image({});
  // The entry records 12283 bytes, of which the first 4099 are valid. Random bytes fill all three
  // clusters, so a reader that misses the limit returns those instead of zeros.
  const std::uint32_t first = image.Allocate(3);
  image.WriteClusters(first, RandomBytes(3 * kCluster, 6));  // stale bytes after the valid part
  image.Append(image.RootCluster(), ExFatImage::EntrySet({.Name = u"preallocated.mp4",
                                                          .FirstCluster = first,
                                                          .DataLength = 3 * kCluster - 5,
                                                          .ValidDataLength = kCluster + 3}));
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  auto* file = test::ExFileAt(*drive.Root(), "preallocated.mp4");
  ASSERT_NE(file, nullptr);
  // The same seed gives the same opening bytes at a shorter length, so this equals the valid part
  // of what was written above.
  auto expected = RandomBytes(kCluster + 3, 6);
  expected.resize(3 * kCluster - 5, std::byte{0});
  // The limit at 4099 falls in a different place each time: on the last byte of a 100-byte block,
  // three bytes into the second 4096-byte block, and inside one block that holds the whole file.
  for (const std::size_t block : {std::size_t{100}, std::size_t{4096}, std::size_t{1} << 20}) {
    EXPECT_EQ(test::ReadStream(*file, reading_mode::kAsRecorded, block), expected) << block;
  }
  auto stream = file->OpenStream(reading_mode::kAsRecorded);
  std::vector<std::byte> piece(10);
  // Starts three bytes before the valid length ends: a single read gives three stored bytes, then
  // zeros, and still reports all ten.
  stream->Seek(kCluster, disk::StreamOrigin::Begin);
  ASSERT_EQ(stream->Read(piece), 10u);
  EXPECT_EQ(std::vector(piece.begin(), piece.begin() + 3),
            std::vector(expected.begin() + kCluster, expected.begin() + kCluster + 3));
  EXPECT_EQ(piece[3], std::byte{0});
}

// A deleted file is good while its clusters are free. One of its three clusters in use is enough
// for poor, and a deleted entry with no data at all is poor too.
TEST(ExFatDrive, ConditionFollowsTheBitmap) {
  ExFatImage image({});
  const auto intact = image.AddFile(image.RootCluster(), u"intact.bin", RandomBytes(9000, 7), true);
  const auto reused = image.AddFile(image.RootCluster(), u"reused.bin", RandomBytes(9000, 8), true);
  image.MarkUsed(reused + 2);  // its last cluster belongs to someone else now
  image.Append(image.RootCluster(), ExFatImage::EntrySet({.Name = u"empty.txt", .Deleted = true}));
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  struct Case {
    const char* Name;
    std::uint8_t Condition;
  };
  for (const Case& c : {Case{"intact.bin", disk::item_condition::kGood},
                        Case{"reused.bin", disk::item_condition::kPoor},
                        Case{"empty.txt", disk::item_condition::kPoor}}) {
    auto* file = test::ExFileAt(*drive.Deleted(), c.Name);
    ASSERT_NE(file, nullptr) << c.Name;
    EXPECT_EQ(file->Condition, c.Condition) << c.Name;
  }
  (void)intact;
}

TEST(ExFatDrive, TheBackupRegionStandsInForADamagedMainOne) {
  ExFatImage image({});
  image.AddFile(image.RootCluster(), u"still here.txt", test::BytesOf("yes"));
  // Byte 100 belongs to the serial number, so the fields stay in range and the main region fails
  // on its checksum alone.
  image.Image()[100] ^= std::byte{0xFF};  // the checksum no longer matches
  {
    // This scope ends the first engine before the image is damaged further.
    ExFatEngine engine;
    TExFATdrive& drive = engine.OpenImage(image.Image());
    ASSERT_TRUE(engine.Opened);
    EXPECT_TRUE(drive.UsesBackupBootRegion);
    EXPECT_EQ(NamesIn(*drive.Root(), false), std::vector<std::string>{"still here.txt"});
    // Falling back to the backup is not silent: one message is shown.
    ASSERT_EQ(engine.Prompts.Shown().size(), 1u);
  }
  // The backup region starts at volume sector 12, byte 6144. With its boot sector blanked neither
  // region is usable, so opening fails.
  std::fill_n(image.Image().begin() + 12 * 512, 512, std::byte{0});
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  EXPECT_FALSE(engine.Opened);
  ASSERT_NE(drive.Root(), nullptr) << "the top folders are there, empty";
  EXPECT_TRUE(NamesIn(*drive.Root(), true).empty());
  EXPECT_EQ(engine.Prompts.Shown().size(), 1u);
}

// Damage a crafted volume can hold: every walk ends, nothing is read past the volume, and the
// volume's own structures that are out of range are done without.
TEST(ExFatDrive, HostileVolumesEndEveryWalk) {
  // Damage changes the image before it is opened, and Check looks at the drive afterwards. The
  // volume must open in each case: a damaged bitmap, table or chain costs only what depends on it.
  struct Case {
    const char* What;
    std::function<void(ExFatImage&)> Damage;
    std::function<void(TExFATdrive&)> Check;
  };
  const Case cases[] = {
      {"root chain looping back to itself",
       [](ExFatImage& i) {
         // The root's two clusters point at each other. The one item in the root, deleted.bin,
         // must be listed once; a second pass round the loop would list it again.
         const auto second = i.Allocate(1);
         i.SetFat(i.RootCluster(), second);
         i.SetFat(second, i.RootCluster());
       },
       [](TExFATdrive& d) { EXPECT_EQ(NamesIn(*d.Root(), true).size(), 1u); }},
      {"a folder whose entry points at the root",
       [](ExFatImage& i) {
         // The folder's first cluster is the root's own, so going into it would list the root
         // inside itself without end.
         i.Append(i.RootCluster(), ExFatImage::EntrySet({.Name = u"loop",
                                                         .Folder = true,
                                                         .FirstCluster = i.RootCluster(),
                                                         .DataLength = 4096}));
       },
       [](TExFATdrive& d) {
         // Returning false at 1000 stops the walk, so a folder gone into by mistake shows as a
         // wrong count and not as a hang.
         std::size_t visited = 0;
         d.Root()->ForEachItem([&](disk::TCustomItem&) { return ++visited < 1000; }, false, true,
                               false);
         EXPECT_EQ(visited, 1u) << "the looping folder is listed, not gone into";
       }},
      {"bitmap said to start in cluster 0",
       [](ExFatImage& i) {
         // The bitmap is described by the second 32-byte entry of the root, with its first cluster
         // at offset 20. Its length is at offset 24, which the next case changes.
         StoreLittleEndian<std::uint32_t>(i.Image(), i.ClusterOffset(i.RootCluster()) + 32 + 20, 0);
       },
       [](TExFATdrive& d) {
         // Without a bitmap nothing shows that the clusters are still free, so the condition is
         // poor, and kSkipInUse has nothing to skip by.
         EXPECT_FALSE(d.HasBitmap());
         auto* file = test::ExFileAt(*d.Deleted(), "deleted.bin");
         ASSERT_NE(file, nullptr);
         EXPECT_EQ(file->Condition, disk::item_condition::kPoor);
         EXPECT_EQ(test::ReadStream(*file, reading_mode::kSkipInUse), RandomBytes(5000, 9))
             << "without a bitmap clusters are taken as consecutive";
       }},
      {"bitmap shorter than the clusters",
       [](ExFatImage& i) {
         // Three bytes hold 24 bits, too few for the volume's 1024 clusters, and a bitmap that
         // covers only part of them is dropped as a whole.
         StoreLittleEndian<std::uint64_t>(i.Image(), i.ClusterOffset(i.RootCluster()) + 32 + 24, 3);
       },
       [](TExFATdrive& d) { EXPECT_FALSE(d.HasBitmap()); }},
      {"up-case table of a gigabyte",
       [](ExFatImage& i) {
         // The up-case table has the third entry, at byte 64. A length of 1 GiB is far beyond the
         // 4 MiB volume, so the built-in table takes over and still matches abc with ABC.
         StoreLittleEndian<std::uint64_t>(i.Image(), i.ClusterOffset(i.RootCluster()) + 64 + 24,
                                          1ull << 30);
       },
       [](TExFATdrive& d) {
         EXPECT_FALSE(d.Upcase().FromVolume());
         EXPECT_TRUE(d.Upcase().SameName(u"abc", u"ABC"));
       }},
      {"up-case table checksum wrong",
       [](ExFatImage& i) { i.Image()[i.ClusterOffset(i.RootCluster()) + 64 + 4] ^= std::byte{1}; },
       [](TExFATdrive& d) { EXPECT_FALSE(d.Upcase().FromVolume()); }},
      {"a file of 5 GiB on a volume of 4 MiB",
       [](ExFatImage& i) {
         i.Append(i.RootCluster(), ExFatImage::EntrySet({.Name = u"huge.bin",
                                                         .FirstCluster = 900,
                                                         .DataLength = 5ull << 30,
                                                         .NoFatChain = false}));
         i.SetFat(900, 900);  // and its chain loops
       },
       [](TExFATdrive& d) {
         auto* file = test::ExFileAt(*d.Root(), "huge.bin");
         ASSERT_NE(file, nullptr);
         // Length keeps the recorded 5 GiB, while the 32-bit Size stops at its maximum instead of
         // wrapping round to 1 GiB.
         EXPECT_EQ(file->Length(), 5ull << 30);
         EXPECT_EQ(file->Size, 0xFFFFFFFFu);
         auto stream = file->OpenStream(reading_mode::kAsRecorded);
         EXPECT_EQ(stream->Size(), 1024ull * 4096) << "no more than the volume's clusters";
         // The end meant here is that of the capped stream, so 100 bytes remain however large the
         // buffer is. Getting there must also finish although the chain loops on cluster 900.
         stream->Seek(-100, disk::StreamOrigin::End);
         std::vector<std::byte> tail(4096);
         EXPECT_EQ(stream->Read(tail), 100u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ExFatImage image({});
    // Added before the damage, so the cases that look for this file find its entry and data in
    // place.
    image.AddFile(image.RootCluster(), u"deleted.bin", RandomBytes(5000, 9), true);
    c.Damage(image);
    ExFatEngine engine;
    TExFATdrive& drive = engine.OpenImage(image.Image());
    ASSERT_TRUE(engine.Opened);
    c.Check(drive);
  }
}

TEST(ExFatDrive, UnreadableSectorsComeBackAsZerosAndAreCounted) {
  ExFatImage image({});
  const auto data = RandomBytes(3 * kCluster, 10);
  const std::uint32_t first = image.AddFile(image.RootCluster(), u"scratched.bin", data);
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  auto* file = test::ExFileAt(*drive.Root(), "scratched.bin");
  ASSERT_NE(file, nullptr);
  // The fourth sector of the file's second cluster, as a sector number on the volume. It holds
  // file bytes 5632 to 6143, the part expected as zeros below.
  const std::uint64_t bad = image.ClusterOffset(first + 1) / 512 + 3;
  // Set after the volume is open and the file is found, so only the reading of its data meets the
  // bad sector.
  engine.Disk().BadSectors.insert(bad);
  // Queued for the questions a failed read may ask. Even when Abort refuses a read, the readable
  // sectors around the bad one must still be delivered.
  for (int i = 0; i < 8; ++i)
    engine.Prompts.Answer(disk::ReadErrorAnswer::Abort);
  auto expected = data;
  std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(kCluster + 3 * 512), 512,
              std::byte{0});
  EXPECT_EQ(test::ReadStream(*file, reading_mode::kAsRecorded), expected);
  // The sector may be counted by the drive or by the device, depending on which filled it with
  // zeros; together they must count it once.
  EXPECT_EQ(drive.UnreadableDataSectors() + engine.Device().ZeroFilledSectors(), 1u);
}

TEST(ExFatDrive, LostDataFindsUnreachedFoldersAndSignatures) {
  ExFatImage image({});
  // A folder whose entry is gone, holding a file and a sub-folder with a file.
  const std::uint32_t orphan = image.Allocate(1);
  image.AddFile(orphan, u"waise.txt", test::BytesOf("im verlorenen Ordner"));
  // Reached through the orphan, so it must appear below that folder and not as a lost folder of
  // its own.
  const std::uint32_t inner = image.AddFolder(orphan, u"Unterordner");
  image.AddFile(inner, u"tief.txt", test::BytesOf("tiefer"));
  // A picture no entry refers to, and one a live entry does.
  auto jpeg = RandomBytes(6000, 11);
  const std::uint8_t header[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
  for (std::size_t i = 0; i < sizeof header; ++i)
    jpeg[i] = std::byte{header[i]};
  // 6000 bytes take two clusters. No entry names them, so only the JPEG header at their start can
  // give the picture away.
  const std::uint32_t picture = image.Allocate(2);
  image.WriteClusters(picture, jpeg);
  // The same content under a live entry: its header matches too, but the file is already
  // reachable, so it must not be listed as lost.
  image.AddFile(image.RootCluster(), u"known.jpg", jpeg);
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  // Scans from the first cluster to the last, whose number is the count plus one because numbering
  // starts at 2.
  recovery::FindLostData(drive, 2, drive.DataClusters() + 1, engine.Progress());
  // Finds are named after their first cluster, and a file known by its signature also gets an
  // extension.
  EXPECT_EQ(NamesIn(*drive.Lost(), false),
            (std::vector<std::string>{"cluster " + std::to_string(orphan),
                                      "cluster " + std::to_string(picture) + ".JPG"}));
  auto* tief =
      test::ExFileAt(*drive.Lost(), "cluster " + std::to_string(orphan) + "/Unterordner/tief.txt");
  ASSERT_NE(tief, nullptr);
  EXPECT_EQ(test::ReadStream(*tief, drive.DefaultReadingMode(*tief, false)),
            test::BytesOf("tiefer"));
}

}  // namespace
}  // namespace vestrand::exfat

namespace vestrand::exfat {
namespace {

// Folders outside the scanned range are walked but never marked; two that hold each other must
// still end the walk.
TEST(ExFatDrive, LostDataOverPartOfTheVolumeEndsOnFoldersThatHoldEachOther) {
  ExFatImage image({});
  const std::uint32_t a = image.AddFolder(image.RootCluster(), u"A");
  const std::uint32_t b = image.AddFolder(a, u"B");
  // A holds B and B now holds A, so a walk from the root meets the same two folders over and over
  // unless it remembers where it has been.
  image.Append(
      b, ExFatImage::EntrySet(
             {.Name = u"back to A", .Folder = true, .FirstCluster = a, .DataLength = kCluster}));
  ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImage(image.Image());
  // The range starts ten clusters past B, so neither folder of the loop lies in it and marks on
  // scanned clusters cannot end the walk.
  recovery::FindLostData(drive, b + 10, b + 20, engine.Progress());
  // The list must exist even when nothing was found: empty, not missing.
  ASSERT_TRUE(drive.Lost()->Items);
  EXPECT_TRUE(drive.Lost()->Items->empty());
}

}  // namespace
}  // namespace vestrand::exfat
