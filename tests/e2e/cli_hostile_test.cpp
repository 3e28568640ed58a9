// Damaged and crafted images: every command ends with a clear result (a listing, a partial
// listing or a one-line error), never a crash or a hang, writes nothing outside its target
// folder, and leaves the image as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "support/exfat_image_builder.h"
#include "support/image_builder.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;

// Seconds one run of the tool may take. A run that passes this limit is checked through TimedOut,
// so a hang fails its test instead of stalling the suite.
constexpr int kSecondsPerCommand = 120;

// The plain volume most cases damage: 5000 clusters of one sector, numbered 2 to 5001. Its image
// size also bounds each saved file in EveryCommandEndsClearlyAndWritesOnlyIntoItsTarget, so
// enlarging it loosens that check.
FatLayout Fat16() {
  FatLayout layout;
  layout.Bits = 16;
  layout.ClusterCount = 5000;
  layout.SectorsPerCluster = 1;
  layout.VolumeLabel = "HOSTILE";
  return layout;
}

// The extension is fixed, so File("A", ...) is listed as A.BIN. The size is merely what the record
// claims; clusters are linked separately with Chain, which lets a case claim far more than its
// chain holds.
Record File(std::string base, std::uint32_t cluster, std::uint32_t size) {
  return ShortRecord({ShortName(base, "BIN"), kAttrArchive, cluster, size});
}

// Directory records carry size 0 in FAT, so a folder's extent comes from its cluster chain alone.
Record Folder(std::string base, std::uint32_t cluster) {
  return ShortRecord({ShortName(base), kAttrDirectory, cluster, 0});
}

// The stream closes on return, so the image is complete before a caller changes its permissions or
// starts the tool.
void WriteRaw(const fs::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// One crafted image: how to make it, and what listing its root folder shows (on standard output
// or as the error).
struct Hostile {
  // Serves as the work folder's name and, with dashes turned into underscores, as the test's name,
  // so it must be unique among the cases.
  const char* Name;
  // A function rather than the bytes: the list of cases is built when the tests are registered,
  // while an image takes memory only once its own test runs.
  std::function<std::vector<std::byte>()> Make;
  // Searched for in standard output and error joined together, so a path and an error message are
  // checked the same way.
  const char* RootListing;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it, messages would show the struct's raw bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) {
  *out << hostile.Name;
}

// Overwrites two bytes, low byte first, in an otherwise sound volume. Patched(11, 0) clears the
// bytes-per-sector field at 11 and 12; Patched(19, 1) sets the 16-bit total sector count to 1, too
// few for even the boot sector and a FAT.
std::vector<std::byte> Patched(std::size_t offset, std::uint16_t value) {
  FatImage image(Fat16());
  image.AppendRecords(0, {File("A", 10, 100)});
  image.Chain({10});
  StoreLittleEndian<std::uint16_t>(image.Bytes(), offset, value);
  return image.Image();
}

// A small exFAT volume (512-byte clusters, smaller than the FAT16 one above, whose size bounds
// every saved file) holding good.txt, with damage done to it.
std::vector<std::byte> ExFat(const std::function<void(ExFatImage&)>& damage) {
  // The damage runs last, so entry sets it appends come after good.txt in the root. Most cases
  // expect good.txt to be listed still: one bad structure must not hide its neighbours.
  ExFatImage image({.BytesPerSector = 512, .SectorsPerCluster = 1, .ClusterCount = 4000});
  image.AddFile(image.RootCluster(), u"good.txt", std::vector<std::byte>(700, std::byte{'g'}));
  image.AddFile(image.RootCluster(), u"gone.bin", std::vector<std::byte>(3000, std::byte{'d'}),
                true);
  damage(image);
  return image.Image();
}

// An entry set of a file of 100 bytes at cluster 900, changed by change and sealed again (its
// checksum fits what change made of it) unless change says otherwise.
std::vector<ExFatEntry> ChangedSet(const std::u16string& name,
                                   const std::function<bool(std::vector<ExFatEntry>&)>& change) {
  // The change sees raw 32-byte entries: set[0] is the file entry, set[1] the stream extension,
  // and the name entries follow. Returning true recomputes the checksum, so the edited field is
  // what is wrong; returning false leaves the old checksum in place.
  auto set = ExFatImage::EntrySet({.Name = name, .FirstCluster = 900, .DataLength = 100});
  if (change(set)) ExFatImage::Reseal(set);
  return set;
}

constexpr std::size_t kSecondaryCount = 1;  // of the file entry
constexpr std::size_t kNameLength = 3;      // of the stream extension entry

std::vector<Hostile> ExFatImages() {
  return {
      {"exfat-looping-chain",
       [] {
         // NoFatChain is false, so the clusters come from the FAT, where 900, 901 and 902 lead
         // back to 900. SetFat has to follow Chain to replace the link of 902. The claimed 5 GiB
         // would take 10,485,760 clusters on a volume of 4000, so the length does not end the walk
         // in time.
         return ExFat([](ExFatImage& i) {
           i.Append(i.RootCluster(), ExFatImage::EntrySet({.Name = u"loop.bin",
                                                           .FirstCluster = 900,
                                                           .DataLength = 5ull << 30,
                                                           .NoFatChain = false}));
           i.Chain({900, 901, 902});
           i.SetFat(902, 900);
         });
       },
       "Root/loop.bin"},
      {"exfat-looping-root",
       [] {
         // The root's cluster and the second one point at each other, so the root folder's chain
         // has no end mark to stop at.
         return ExFat([](ExFatImage& i) {
           const auto second = i.Allocate(1);
           i.SetFat(i.RootCluster(), second);
           i.SetFat(second, i.RootCluster());
         });
       },
       "Root/good.txt"},
      {"exfat-bad-set-counts-and-checksums",
       [] {
         // A root cluster holds 16 entries. Three leading entries and two files of three entries
         // each use 9, and the three sets below add 9 more, 18 in all, hence the second cluster.
         return ExFat([](ExFatImage& i) {
           // More secondaries than the folder has entries; none at all; a wrong checksum. The
           // root grows into a second cluster to hold them.
           i.Chain({i.RootCluster(), i.Allocate(1)});
           // The set really has two secondaries, a stream extension and one name entry. Following
           // a count of 255 would run past the end of the two-cluster root, which has 32 entries.
           i.Append(i.RootCluster(), ChangedSet(u"many.bin", [](auto& set) {
                      set[0][kSecondaryCount] = std::byte{255};
                      return false;
                    }));
           // Sealed again, so the checksum fits and the count of zero is the fault left to find.
           i.Append(i.RootCluster(), ChangedSet(u"none.bin", [](auto& set) {
                      set[0][kSecondaryCount] = std::byte{0};
                      return true;
                    }));
           // Byte 20 begins the first cluster number, so flipping its lowest bit turns 900 into
           // 901. The set still looks plausible, and the stale checksum alone gives the change
           // away.
           i.Append(i.RootCluster(), ChangedSet(u"sum.bin", [](auto& set) {
                      set[1][20] ^= std::byte{1};
                      return false;
                    }));
         });
       },
       "Root/good.txt"},
      {"exfat-name-length-beyond-its-entries",
       [] {
         return ExFat([](ExFatImage& i) {
           // A name entry carries 15 characters, so a length of 200 needs 14 of them while the set
           // has one. Resealing keeps the checksum from being the reason to reject it.
           i.Append(i.RootCluster(), ChangedSet(u"short.bin", [](auto& set) {
                      set[1][kNameLength] = std::byte{200};
                      return true;
                    }));
         });
       },
       "Root/good.txt"},
      {"exfat-bitmap-out-of-range",
       [] {
         return ExFat([](ExFatImage& i) {
           // The bitmap's entry is the second in the root, hence 32. Bytes 20 and 24 hold its
           // first cluster and length: here a cluster far outside the volume and 1 TiB, where 4000
           // clusters need 500 bytes.
           const std::uint64_t entry = i.ClusterOffset(i.RootCluster()) + 32;
           StoreLittleEndian<std::uint32_t>(i.Image(), entry + 20, 0xFFFFFFF0);
           StoreLittleEndian<std::uint64_t>(i.Image(), entry + 24, 1ull << 40);
         });
       },
       "Root/good.txt"},
      {"exfat-upcase-table-out-of-range",
       [] {
         return ExFat([](ExFatImage& i) {
           // The third root entry describes the up-case table. It now starts at cluster 5000 of a
           // 4000-cluster volume and claims 1 GiB, so neither its place nor its length can be used
           // for reading or allocating.
           const std::uint64_t entry = i.ClusterOffset(i.RootCluster()) + 64;
           StoreLittleEndian<std::uint32_t>(i.Image(), entry + 20, 5000);
           StoreLittleEndian<std::uint64_t>(i.Image(), entry + 24, 1ull << 30);
         });
       },
       "Root/good.txt"},
  };
}

std::vector<Hostile> FatImages();

std::vector<Hostile> Images() {
  std::vector<Hostile> images = FatImages();
  // A non-const reference lets each case be moved out of the temporary vector, which lives until
  // the loop ends.
  for (Hostile& exfat : ExFatImages())
    images.push_back(std::move(exfat));
  return images;
}

std::vector<Hostile> FatImages() {
  return {
      {"looping-chain",
       [] {
         // The chain runs 10, 11, 12 and back to 10. SetEntry must come after Chain, whose link
         // for 12 it replaces. The claimed 1 MiB would take 2048 clusters, so following the size
         // alone would repeat the same three.
         FatImage image(Fat16());
         image.Chain({10, 11, 12});
         image.SetEntry(12, 10);
         image.AppendRecords(0, {File("LOOP", 10, 1 << 20)});
         return image.Image();
       },
       "Root/LOOP.BIN"},
      {"folder-looping-to-parent",
       [] {
         // A is cluster 10 and B, inside it, is cluster 11. B then lists A again, and also a
         // folder at cluster 0, the number that dot-dot records use for the root. A recursive walk
         // meets both an ancestor and the root below themselves.
         FatImage image(Fat16());
         image.AppendRecords(0, {Folder("A", 10)});
         image.Chain({10});
         image.AppendRecords(10, DotRecords(10, 0));
         image.AppendRecords(10, {Folder("B", 11)});
         image.Chain({11});
         image.AppendRecords(11, DotRecords(11, 10));
         image.AppendRecords(11, {Folder("BACKTOA", 10), Folder("ROOT", 0)});
         return image.Image();
       },
       "Root/A/B/BACKTOA"},
      {"four-gigabyte-files",
       [] {
         // 0xFFFFFFFF is the largest size a FAT record can hold, one byte under 4 GiB. HUGE has a
         // single cluster, HUGE2 has no start cluster at all, and GONE is deleted with no chain
         // made for it, so nothing in the FAT says where it ends.
         FatImage image(Fat16());
         image.AppendRecords(0, {File("HUGE", 10, 0xFFFFFFFF), File("HUGE2", 0, 0xFFFFFFFF)});
         image.AppendRecords(0, Deleted({File("GONE", 20, 0xFFFFFFFF)}));
         image.Chain({10});
         return image.Image();
       },
       "Root/HUGE.BIN"},
      {"zero-clusters", [] { return Patched(19, 1); }, "no FAT drive found"},
      {"zero-bytes-per-sector", [] { return Patched(11, 0); }, "no FAT drive found"},
      {"zero-sectors-per-cluster",
       [] {
         // Sectors per cluster is the single byte at 13, so it is set directly: Patched writes two
         // bytes and would also alter the reserved sector count at 14.
         auto image = Patched(0, 0xEB);
         image[13] = std::byte{0};
         return image;
       },
       "no FAT drive found"},
      {"255-sectors-per-cluster",
       [] {
         // 255 fits the byte but is not a power of two, which FAT requires here.
         auto image = Patched(0, 0xEB);
         image[13] = std::byte{255};
         return image;
       },
       "no FAT drive found"},
      {"looping-extended-chain",
       [] {
         std::vector<std::byte> disk(512 * 4000);
         // Writes one 16-byte partition entry and the 55 AA signature of its sector. The type lies
         // at byte 4, the first sector at 8 and the sector count at 12.
         const auto entry = [&](std::uint64_t sector, int index, std::uint8_t type,
                                std::uint32_t first) {
           const std::size_t at = sector * 512 + 446 + 16 * static_cast<std::size_t>(index);
           disk[at + 4] = std::byte{type};
           StoreLittleEndian<std::uint32_t>(disk, at + 8, first);
           StoreLittleEndian<std::uint32_t>(disk, at + 12, 100);
           disk[sector * 512 + 510] = std::byte{0x55};
           disk[sector * 512 + 511] = std::byte{0xAA};
         };
         // Links between extended records count from the start of the extended partition, sector
         // 1000. The record there points 500 on, to 1500, and the one at 1500 points to offset 0,
         // which is 1000 again. The first slot of each record stays empty, so no volume turns up
         // on the way.
         entry(0, 0, 0x05, 1000);
         entry(1000, 1, 0x05, 500);
         entry(1500, 1, 0x05, 0);  // back to the first record
         return disk;
       },
       "no FAT drive found"},
      {"gpt-with-a-huge-entry-count",
       [] {
         // Sector 0 holds the protective entry of type 0xEE and sector 1 the GPT header. The
         // fields at 80 and 84 give the number of entries and the size of each; multiplied they
         // come to about 2^60 bytes on a disk of 200 sectors, and the product does not fit 32
         // bits.
         std::vector<std::byte> disk(512 * 200);
         disk[446 + 4] = std::byte{0xEE};
         disk[510] = std::byte{0x55};
         disk[511] = std::byte{0xAA};
         std::copy_n(reinterpret_cast<const std::byte*>("EFI PART"), 8, disk.begin() + 512);
         StoreLittleEndian<std::uint32_t>(disk, 512 + 12, 92);
         StoreLittleEndian<std::uint64_t>(disk, 512 + 24, 1);
         StoreLittleEndian<std::uint64_t>(disk, 512 + 72, 2);
         StoreLittleEndian<std::uint32_t>(disk, 512 + 80, 0xFFFFFFFF);
         StoreLittleEndian<std::uint32_t>(disk, 512 + 84, 0x10000000);
         return disk;
       },
       "no FAT drive found"},
      {"long-names-with-slashes",
       [] {
         // A slash cannot occur in a valid long name, so a name holding one must not act as a path
         // when saved. The listing still shows a/b as it is stored.
         FatImage image(Fat16());
         image.AppendRecords(
             0, NamedRecords(u"../../escape", {ShortName("ESCAPE"), kAttrArchive, 10, 5}));
         image.AppendRecords(0, NamedRecords(u"..", {ShortName("DOTDOT"), kAttrDirectory, 11, 0}));
         image.AppendRecords(0, NamedRecords(u"a/b", {ShortName("AB"), kAttrArchive, 10, 5}));
         image.Chain({10});
         image.Chain({11});
         image.AppendRecords(11, DotRecords(11, 0));
         image.AppendRecords(
             11, NamedRecords(u"/etc/passwd", {ShortName("PASSWD"), kAttrArchive, 10, 5}));
         return image.Image();
       },
       "Root/a/b"},
      {"folders-reached-by-many-routes",
       [] {
         // Ten folders, each listing the next one 120 times: 120^9 routes to the last.
         FatImage image(Fat16());
         // Folders start 20 clusters apart and take 16 each, so they do not overlap: level 0 is 10
         // to 25, level 9 is 190 to 205. Sixteen clusters hold 256 records, room for the two dot
         // records and 120 links.
         image.AppendRecords(0, {Folder("F0", 10)});
         for (std::uint32_t level = 0; level < 10; ++level) {
           const std::uint32_t cluster = 10 + 20 * level;
           std::vector<std::uint32_t> chain(16);
           for (std::uint32_t i = 0; i < chain.size(); ++i)
             chain[i] = cluster + i;
           image.Chain(chain);
           image.AppendRecords(cluster, DotRecords(cluster, level == 0 ? 0 : cluster - 20));
           if (level == 9) {
             image.AppendRecords(cluster, {File("LAST", 500, 10)});
             continue;
           }
           // All 120 names lead to the same start cluster. Expecting R119 in the listing means the
           // first level has to be listed to its end, even though the folder behind the names is
           // the same.
           for (int route = 0; route < 120; ++route) {
             image.AppendRecords(cluster, {Folder("R" + std::to_string(route), cluster + 20)});
           }
         }
         image.Chain({500});
         return image.Image();
       },
       "Root/F0/R119"},
      {"names-that-are-terminal-commands",
       [] {
         // The name holds the sequences that set a terminal's title and clear its screen. The
         // expected listing spells the control bytes out as \x1B and \x07.
         FatImage image(Fat16());
         image.AppendRecords(0, NamedRecords(u"\x1b]0;owned\x07\x1b[2Jclear.txt",
                                             {ShortName("CLEAR", "TXT"), kAttrArchive, 10, 5}));
         image.Chain({10});
         return image.Image();
       },
       "Root/\\x1B]0;owned\\x07\\x1B[2Jclear.txt"},
      {"partition-larger-than-the-disk",
       [] {
         // The volume really sits at sector 2048, but its partition entry claims 0xFFFFFF00
         // sectors. Start plus count is 0x100000700, which in 32 bits wraps to 1792, before the
         // start; the file must be listed all the same.
         FatImage volume(Fat16());
         volume.AppendRecords(0, {File("A", 10, 100)});
         volume.Chain({10});
         std::vector<std::byte> disk(512 * 2048);
         disk.insert(disk.end(), volume.Image().begin(), volume.Image().end());
         const std::size_t entry = 446;
         disk[entry + 4] = std::byte{0x06};
         StoreLittleEndian<std::uint32_t>(disk, entry + 8, 2048);
         StoreLittleEndian<std::uint32_t>(disk, entry + 12, 0xFFFFFF00);
         disk[510] = std::byte{0x55};
         disk[511] = std::byte{0xAA};
         return disk;
       },
       "Root/A.BIN"},
      {"forty-thousand-lost-files",
       [] {
         // 40,000 clusters still make a FAT16 volume. Clusters 20 to 39,999 each begin with a JPEG
         // signature, giving a lost data scan 39,980 possible files of one cluster.
         FatLayout layout = Fat16();
         layout.ClusterCount = 40000;
         FatImage image(layout);
         image.AppendRecords(0, {File("A", 10, 100)});
         image.Chain({10});
         for (std::uint32_t cluster = 20; cluster < 40000; ++cluster) {
           const std::vector<std::byte> jpeg{std::byte{0xFF}, std::byte{0xD8}, std::byte{0xFF},
                                             std::byte{0xE0}};
           image.WriteClusters(cluster, jpeg);
         }
         return image.Image();
       },
       "Root/A.BIN"},
      {"truncated",
       [] {
         // The cut leaves four data clusters, 2 to 5, while A starts at cluster 10. The FATs and
         // the root folder lie before the data, so the name can be listed although none of the
         // file's data is there.
         FatImage image(Fat16());
         image.AppendRecords(0, {File("A", 10, 100000)});
         image.Chain({10});
         auto bytes = image.Image();
         bytes.resize(image.FirstDataSector() * 512 + 2048);
         return bytes;
       },
       "Root/A.BIN"},
  };
}

class CliHostile : public ::testing::TestWithParam<Hostile> {};

// The image is built, made read-only and put through each command in turn; afterwards the work
// folder is examined for what the save left behind.
TEST_P(CliHostile, EveryCommandEndsClearlyAndWritesOnlyIntoItsTarget) {
  const fs::path work =
      fs::path(::testing::TempDir()) / ("hostile-" + std::string(GetParam().Name));
  fs::remove_all(work);
  fs::create_directories(work / "target");
  const fs::path image = work / "image.img";
  WriteRaw(image, GetParam().Make());
  fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    // The inner block ends the guard's life before the image is removed at the end of the test.
    ImageGuard guard({image});
    const std::vector<std::vector<std::string>> commands = {
        {"--on-read-error=ignore", "drives", image},
        {"--on-read-error=ignore", "ls", "--recursive", image, "Root"},
        {"--on-read-error=ignore", "ls", "--recursive", image, "Deleted"},
        {"--on-read-error=ignore", "ls", "--recursive", "--find-lost", image, "Lost"},
        {"--on-read-error=ignore", "drives", "--find-drives", image},
        {"--on-read-error=ignore", "save", "--overwrite", "all", "-o", work / "target", image,
         "Root", "Deleted"},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(command[1] + " " + command[2]);
      const auto result = RunCli(command, kSecondsPerCommand);
      // A negative exit code means the tool died from a signal; 0 to 2 are the codes it ends with
      // by itself. Damage may make a command fail, but then it has to say something on standard
      // error.
      EXPECT_FALSE(result.TimedOut);
      EXPECT_GE(result.ExitCode, 0) << "killed by a signal\n" << result.Err;
      EXPECT_LE(result.ExitCode, 2) << result.Err;
      if (result.ExitCode != 0) {
        EXPECT_FALSE(result.Err.empty()) << "a failure says why";
      }
      EXPECT_EQ((result.Out + result.Err).find('\x1b'), std::string::npos)
          << "names from the disk reach the terminal as text, never as its commands";
      // Only the plain listing of Root matches: with --find-lost, element 4 is the image path.
      // Testing for ls first also matters because the shortest drives command has just three
      // elements, and command[4] would read past its end.
      if (command[1] == "ls" && command[4] == "Root") {
        EXPECT_THAT(result.Out + result.Err, ::testing::HasSubstr(GetParam().RootListing));
      }
    }
  }
  // Looks at the work folder's own entries without descending, so a file saved one level above the
  // target shows up as an extra name, and a missing image is noticed too.
  std::set<std::string> outside;
  for (const auto& entry : fs::directory_iterator(work))
    outside.insert(entry.path().filename());
  EXPECT_EQ(outside, (std::set<std::string>{"image.img", "target"}));
  // A file's claimed size never makes the saved copy larger than the volume it came from.
  const std::uintmax_t volumeBytes = FatImage(Fat16()).Image().size();
  for (const auto& entry : fs::recursive_directory_iterator(work / "target")) {
    if (entry.is_regular_file()) {
      // The bound is the size of the plain 5000-cluster volume for all cases. The larger
      // 40,000-cluster image also stays under it, as its one live file claims 100 bytes.
      EXPECT_LE(entry.file_size(), volumeBytes) << entry.path();
    }
  }
  // A failed run keeps its folder for inspection; the removal at the start clears it on the next
  // run.
  if (!HasFailure()) fs::remove_all(work);
}

TEST(CliHostileClaims, ABootSectorClaimingMoreThanTheDiskIsReadNoFurtherThanTheDisk) {
  // A FAT32 volume of a few MB whose boot sector claims 2^32 - 1 sectors, with a file of
  // 4 GiB - 1 whose chain runs to an end-of-chain mark after three clusters.
  const fs::path work = fs::path(::testing::TempDir()) / "hostile-claims";
  fs::remove_all(work);
  fs::create_directories(work);
  FatLayout layout;
  layout.Bits = 32;
  layout.ClusterCount = 70000;
  layout.SectorsPerCluster = 1;
  FatImage image(layout);
  image.AppendRecords(image.RootFolder(), {File("HUGE", 100, 0xFFFFFFFF)});
  image.Chain({100, 101, 102});
  auto bytes = image.Image();
  // Offset 32 is the 32-bit total sector count. It is changed in a copy of the finished image, so
  // the FATs and folders keep the layout of the real volume.
  StoreLittleEndian<std::uint32_t>(bytes, 32, 0xFFFFFFFF);
  const fs::path path = work / "image.img";
  WriteRaw(path, bytes);
  {
    ImageGuard guard({path});
    const auto read =
        RunCli({"--on-read-error=ignore", "cat", path, "Root/HUGE.BIN"}, kSecondsPerCommand);
    EXPECT_FALSE(read.TimedOut);
    EXPECT_EQ(read.ExitCode, 1) << "most of what the entry claims is not there";
    // Three clusters of 512 bytes give 1536 bytes of output. The claimed size would span 8,388,608
    // sectors, so the limit on error lines below rules out a message for each one missing.
    EXPECT_EQ(read.Out.size(), 3u * 512) << "the chain's three clusters, nothing repeated";
    EXPECT_LT(std::count(read.Err.begin(), read.Err.end(), '\n'), 5) << read.Err;
  }
  if (!HasFailure()) fs::remove_all(work);
}

// Where a save of that many folders can go: in memory where the machine offers room for that many
// (on a disk file system that discards every freed block, deleting 200,000 folders takes
// minutes), otherwise fallback.
fs::path FolderTreeTarget(std::uint64_t folders, const fs::path& fallback) {
  // Each folder needs an inode, so free inodes are what is compared, with a tenth to spare:
  // 200,000 folders need more than 220,000. The path returned may not exist yet; the caller
  // creates it.
  const fs::path memory = "/dev/shm/vestrand-hostile-deep";
  struct statvfs room {};
  if (::access("/dev/shm", W_OK) == 0 && ::statvfs("/dev/shm", &room) == 0 &&
      room.f_favail > folders + folders / 10) {
    return memory;
  }
  return fallback;
}

TEST(CliHostileDeep, TwoHundredThousandNestedFoldersAreListedAndSaved) {
  // Each folder one cluster of a FAT32 volume, each holding the next.
  constexpr std::uint32_t kDepth = 200000;
  const fs::path work = fs::path(::testing::TempDir()) / "hostile-deep";
  const fs::path target = FolderTreeTarget(kDepth, work / "target");
  // rm walks a tree from each folder's own descriptor; std::filesystem::remove_all looks every
  // path up from the root, which takes minutes this deep.
  const auto removeTrees = [&] { (void)RunProcess({"rm", "-rf", work.string(), target.string()}); };
  // The target may lie outside the work folder, so both are removed by name, here and at the end.
  // Leftovers of a failed run would otherwise mix with this one.
  removeTrees();
  fs::create_directories(work);
  fs::create_directories(target);
  FatLayout layout;
  layout.Bits = 32;
  layout.ClusterCount = kDepth + 100;
  layout.SectorsPerCluster = 1;
  FatImage image(layout);
  image.AppendRecords(image.RootFolder(), {Folder("D", 10)});
  // Folder n occupies cluster 10 + n and names the next cluster in its third slot, up to cluster
  // 200,009, which holds BOTTOM.BIN instead. Slots are written directly because their numbers are
  // known. The file's own cluster, 5, lies below the folders' range.
  for (std::uint32_t level = 0; level < kDepth; ++level) {
    const std::uint32_t cluster = 10 + level;
    image.SetEntry(cluster, image.EndMark());
    const auto dots = DotRecords(cluster, level == 0 ? 0 : cluster - 1);
    image.WriteRecord(cluster, 0, dots[0]);
    image.WriteRecord(cluster, 1, dots[1]);
    image.WriteRecord(cluster, 2,
                      level + 1 < kDepth ? Folder("D", cluster + 1) : File("BOTTOM", 5, 10));
  }
  image.SetEntry(5, image.EndMark());
  const fs::path path = work / "image.img";
  WriteRaw(path, image.Image());
  {
    ImageGuard guard({path});
    const auto listed = RunCli({"ls", "--recursive", path, "Root"}, kSecondsPerCommand);
    EXPECT_FALSE(listed.TimedOut);
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_THAT(listed.Out, ::testing::HasSubstr("/D/BOTTOM.BIN"));
    // The save is allowed to end with a failure code, since the target cannot take the full depth.
    // What counts is that the file is still saved and the message tells why the tree is not
    // complete.
    const auto saved = RunCli({"save", "-o", target, path, "Root/D"}, kSecondsPerCommand);
    EXPECT_FALSE(saved.TimedOut);
    EXPECT_GE(saved.ExitCode, 0) << saved.Err;
    EXPECT_THAT(saved.Err, ::testing::HasSubstr("Saved 1 file"));
    EXPECT_THAT(saved.Err, ::testing::HasSubstr("nested too deep for the target"));
  }
  if (!HasFailure()) removeTrees();
}

TEST(CliHostileLost, ALostFolderFollowedByEntryLikeDataWritesNoMoreThanTheVolumeHolds) {
  // A lost folder, then every cluster after it full of records that look real, each claiming a
  // file of 2 MB: read as the folder's, they would claim some 160 GB.
  const fs::path work = fs::path(::testing::TempDir()) / "hostile-entry-like-data";
  fs::remove_all(work);
  fs::create_directories(work / "target");
  FatImage image(Fat16());
  // The cluster is chained while the dot records go in and then marked free. No folder names it,
  // so the dot records are what shows that a folder was there.
  image.Chain({10});
  image.AppendRecords(10, DotRecords(10, 0));
  image.MarkFree(10);
  // Clusters 11 to 5001, the volume's last, get 16 records of 32 bytes each. That fills all 512
  // bytes, so no empty record marks an end to the folder. The 79,856 records all claim cluster 20,
  // itself full of such records.
  for (std::uint32_t cluster = 11; cluster <= 5001; ++cluster) {
    for (std::size_t slot = 0; slot < 16; ++slot) {
      const Record record = File("X" + std::to_string(slot), 20, 2 << 20);
      image.WriteClusters(cluster, record, slot * 32);
    }
  }
  const fs::path path = work / "image.img";
  WriteRaw(path, image.Image());
  {
    ImageGuard guard({path});
    const auto result = RunCli(
        {"--on-read-error=ignore", "save", "--find-lost", "-o", work / "target", path, "Lost"},
        kSecondsPerCommand);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_GE(result.ExitCode, 0) << result.Err;
  }
  // Sums all saved files, since many modest ones could together outgrow the volume while each
  // stays within its size.
  std::uintmax_t written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(work / "target")) {
    if (entry.is_regular_file()) written += entry.file_size();
  }
  EXPECT_LE(written, image.Image().size());
  if (!HasFailure()) fs::remove_all(work);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the dashes
// have to go.
INSTANTIATE_TEST_SUITE_P(Images, CliHostile, ::testing::ValuesIn(Images()), [](const auto& test) {
  std::string name = test.param.Name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
}  // namespace vestrand::test
