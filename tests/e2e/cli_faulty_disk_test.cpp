// Real read errors: the tool on a disk whose chosen sectors fail with EIO (an image served by the
// tests' own FUSE file system, which logs every read). Copying such a disk into an image, with
// GNU ddrescue's map and ddrescue itself beside it; saving files through its bad sectors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "disk/little_endian.h"
#include "disk/rescue_map.h"
#include "support/bytes.h"
#include "support/faulty_disk.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::uint64_t kSector = 512;
// How often a flaky sector fails before it reads: more often than a save reads it before it asks
// about it, so that only a retry recovers it, and few enough for the three retries of
// --on-read-error retry.
constexpr int kFlakyFailures = 5;

// Where a FAT12/16 volume's clusters lie, from its boot sector.
struct VolumeLayout {
  std::uint64_t DataStart = 0;  // sector of cluster 2
  std::uint64_t SectorsPerCluster = 0;
  std::uint64_t FatStart = 0;
};

VolumeLayout LayoutOf(const fs::path& image) {
  const std::vector<std::byte> boot = FileBytes(image);
  VolumeLayout layout;
  const std::uint64_t reserved = disk::Load16(boot, 0x0E);
  const std::uint64_t fats = static_cast<std::uint8_t>(boot[0x10]);
  const std::uint64_t rootEntries = disk::Load16(boot, 0x11);
  const std::uint64_t fatSectors = disk::Load16(boot, 0x16);
  layout.SectorsPerCluster = static_cast<std::uint8_t>(boot[0x0D]);
  layout.FatStart = reserved;
  layout.DataStart = reserved + fats * fatSectors + (rootEntries * 32 + kSector - 1) / kSector;
  return layout;
}

// The sectors that hold a file's data, in file order, as mshowfat lists its clusters.
std::vector<std::uint64_t> FileSectors(const fs::path& image, const std::string& path) {
  const auto listed = RunProcess({"mshowfat", "-i", image.string(), "::" + path});
  EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
  const VolumeLayout layout = LayoutOf(image);
  std::vector<std::uint64_t> sectors;
  // mshowfat lists runs of clusters as "<2-5>" or "<9>".
  std::size_t at = 0;
  while ((at = listed.Out.find('<', at)) != std::string::npos) {
    const std::size_t close = listed.Out.find('>', at);
    if (close == std::string::npos) break;
    const std::string run = listed.Out.substr(at + 1, close - at - 1);
    const std::size_t dash = run.find('-');
    const std::uint64_t first = std::stoull(run.substr(0, dash));
    const std::uint64_t last =
        dash == std::string::npos ? first : std::stoull(run.substr(dash + 1));
    for (std::uint64_t cluster = first; cluster <= last; ++cluster) {
      for (std::uint64_t s = 0; s < layout.SectorsPerCluster; ++s) {
        sectors.push_back(layout.DataStart + (cluster - 2) * layout.SectorsPerCluster + s);
      }
    }
    at = close;
  }
  return sectors;
}

std::string SectorList(const std::set<std::uint64_t>& sectors) {
  std::string list;
  for (const auto sector : sectors)
    list += (list.empty() ? "" : ",") + std::to_string(sector);
  return list;
}

// An image's bytes with the given sectors zeroed: what a copy of the failing disk must hold.
std::vector<std::byte> WithZeros(std::vector<std::byte> bytes, const std::set<std::uint64_t>& bad) {
  for (const auto sector : bad) {
    const auto start = static_cast<std::ptrdiff_t>(sector * kSector);
    std::fill(bytes.begin() + start, bytes.begin() + start + kSector, std::byte{0});
  }
  return bytes;
}

// The blocks of a map file; empty (and a test failure) when it is not a map.
std::vector<disk::MapBlock> MapBlocks(const fs::path& map) {
  std::string error;
  const auto parsed = disk::RescueMap::Parse(FileText(map), error);
  EXPECT_TRUE(parsed) << map << ": " << error;
  std::vector<disk::MapBlock> blocks;
  if (parsed) parsed->ForEach([&blocks](const disk::MapBlock& b) { blocks.push_back(b); });
  return blocks;
}

std::set<std::uint64_t> BadSectorsIn(const std::vector<disk::MapBlock>& blocks) {
  std::set<std::uint64_t> sectors;
  for (const auto& block : blocks) {
    if (block.Status != disk::BlockStatus::BadSector) continue;
    for (auto at = block.Position; at < block.End(); at += kSector)
      sectors.insert(at / kSector);
  }
  return sectors;
}

bool DdrescueInstalled() {
  return RunProcess({"ddrescue", "--version"}).ExitCode == 0;
}

// A copy of the FAT16 test volume (fragmented and deleted files among its folders) in a folder of
// the test's own, with the sectors to fail: two in the data of its largest file, one in the
// first allocation table and the volume's last sector.
class CliFaultyDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FaultyDisk::Available()) GTEST_SKIP() << "this machine cannot mount FUSE file systems";
    work_ = fs::path(::testing::TempDir()) /
            ("cli-faulty-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    image_ = work_ / "fat16.img";
    fs::copy_file(kTestImages / "fat16.img", image_);
    sectors_ = fs::file_size(image_) / kSector;
    largest_ = LargestFile();
    const auto fileSectors = FileSectors(image_, largest_);
    ASSERT_GE(fileSectors.size(), 4u);
    fileBad_ = {fileSectors[1], fileSectors[fileSectors.size() - 2]};
    bad_ = fileBad_;
    bad_.insert(LayoutOf(image_).FatStart + 1);
    bad_.insert(sectors_ - 1);
  }
  void TearDown() override { fs::remove_all(work_); }

  // The path on the volume of its largest live file.
  [[nodiscard]] std::string LargestFile() const {
    const fs::path files = kTestImages / "fat16.img.files";
    const std::string deleted = FileText(kTestImages / "fat16.img.deleted");
    std::string largest;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::recursive_directory_iterator(files)) {
      const std::string path = fs::relative(entry.path(), files).string();
      if (!entry.is_regular_file() || deleted.find(path) != std::string::npos) continue;
      if (entry.file_size() > size) {
        size = entry.file_size();
        largest = path;
      }
    }
    return largest;
  }

  // The largest file as it was written, with zeros where its sectors in fileBad_ lie: what a save
  // through those failing sectors must give.
  [[nodiscard]] std::vector<std::byte> LargestWithZeros() const {
    std::vector<std::byte> expected = FileBytes(kTestImages / "fat16.img.files" / largest_);
    const auto sectors = FileSectors(image_, largest_);
    for (std::size_t i = 0; i < sectors.size(); ++i) {
      const std::size_t start = i * kSector;
      if (!fileBad_.contains(sectors[i]) || start >= expected.size()) continue;
      std::fill(expected.begin() + static_cast<std::ptrdiff_t>(start),
                expected.begin() +
                    static_cast<std::ptrdiff_t>(std::min(start + kSector, expected.size())),
                std::byte{0});
    }
    return expected;
  }

  ProcessResult Image(const FaultyDisk& disk, const std::string& name,
                      std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {VESTRAND_CLI, "image", disk.Path().string(),
                                          (work_ / (name + ".img")).string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunProcess(arguments, 300);
  }

  fs::path work_;
  fs::path image_;
  std::uint64_t sectors_ = 0;
  std::string largest_;
  std::set<std::uint64_t> fileBad_;
  std::set<std::uint64_t> bad_;
};

TEST_F(CliFaultyDisk, ImageHoldsEveryReadableSectorAndTheMapExactlyTheFailedOnes) {
  const ImageGuard guard({image_});
  const FaultyDisk disk(image_, SectorList(bad_));
  ASSERT_TRUE(disk.Mounted()) << disk.Problem();
  const auto run = Image(disk, "copy");
  EXPECT_EQ(run.ExitCode, 1) << "not everything could be copied\n" << run.Err;
  EXPECT_THAT(run.Out, HasSubstr(std::to_string(bad_.size()) + " sectors (2.0 KB) could not be "
                                                               "read and are zeros in the image"));
  EXPECT_TRUE(FileBytes(work_ / "copy.img") == WithZeros(FileBytes(image_), bad_));
  const auto blocks = MapBlocks(work_ / "copy.img.map");
  EXPECT_EQ(BadSectorsIn(blocks), bad_);
  for (const auto& block : blocks) {
    EXPECT_TRUE(block.Status == disk::BlockStatus::Finished ||
                block.Status == disk::BlockStatus::BadSector);
  }

  // Each sector read at most twice (a large read, then on its own), copied exactly once.
  const auto reads = disk.ReadsPerSector(sectors_, false);
  const auto copies = disk.ReadsPerSector(sectors_, true);
  for (std::uint64_t s = 0; s < sectors_; ++s) {
    EXPECT_LE(reads[s], 2) << "sector " << s;
    EXPECT_EQ(copies[s], bad_.contains(s) ? 0 : 1) << "sector " << s;
  }

  // Going on from the finished map reads nothing; a retry pass reads the bad sectors alone.
  disk.ForgetReads();
  EXPECT_EQ(Image(disk, "copy").ExitCode, 1);
  EXPECT_TRUE(disk.Reads().empty());
  EXPECT_EQ(Image(disk, "copy", {"--retries", "1"}).ExitCode, 1);
  std::set<std::uint64_t> retried;
  for (const auto& read : disk.Reads()) {
    EXPECT_EQ(read.Size, kSector);
    retried.insert(read.Offset / kSector);
  }
  EXPECT_EQ(retried, bad_);
}

TEST_F(CliFaultyDisk, MapIsTheOneDdrescueMakesAndEachGoesOnFromTheOther) {
  if (!DdrescueInstalled()) GTEST_SKIP() << "GNU ddrescue is not installed";
  const ImageGuard guard({image_});
  const FaultyDisk disk(image_, SectorList(bad_));
  ASSERT_TRUE(disk.Mounted()) << disk.Problem();
  ASSERT_EQ(Image(disk, "ours").ExitCode, 1);
  const auto theirs =
      RunProcess({"ddrescue", "-b", "512", disk.Path().string(), (work_ / "theirs.img").string(),
                  (work_ / "theirs.map").string()});
  ASSERT_EQ(theirs.ExitCode, 0) << theirs.Err;
  EXPECT_EQ(MapBlocks(work_ / "ours.img.map"), MapBlocks(work_ / "theirs.map"));
  // ddrescue leaves an unreadable last sector out of its image; ours has the disk's size.
  const auto ours = FileBytes(work_ / "ours.img");
  auto theirsImage = FileBytes(work_ / "theirs.img");
  ASSERT_LE(theirsImage.size(), ours.size());
  theirsImage.resize(ours.size());
  EXPECT_TRUE(ours == theirsImage);

  // ddrescue takes our map: a retry pass reads only the bad sectors and changes nothing.
  disk.ForgetReads();
  const auto retry = RunProcess({"ddrescue", "-b", "512", "-r", "1", disk.Path().string(),
                                 (work_ / "ours.img").string(), (work_ / "ours.img.map").string()});
  ASSERT_EQ(retry.ExitCode, 0) << retry.Err;
  for (const auto& read : disk.Reads()) {
    EXPECT_TRUE(bad_.contains(read.Offset / kSector)) << "ddrescue read at " << read.Offset;
  }
  EXPECT_EQ(BadSectorsIn(MapBlocks(work_ / "ours.img.map")), bad_);

  // We take ddrescue's map of a copy it stopped after 1 MiB, and read nothing of that MiB.
  const auto partial = RunProcess({"ddrescue", "-b", "512", "-s", "1MiB", disk.Path().string(),
                                   (work_ / "half.img").string(), (work_ / "half.map").string()});
  ASSERT_EQ(partial.ExitCode, 0) << partial.Err;
  disk.ForgetReads();
  EXPECT_EQ(Image(disk, "half", {"--map", (work_ / "half.map").string()}).ExitCode, 1);
  for (const auto& read : disk.Reads())
    EXPECT_GE(read.Offset, 1u << 20);
  EXPECT_TRUE(FileBytes(work_ / "half.img") == WithZeros(FileBytes(image_), bad_));
  EXPECT_EQ(MapBlocks(work_ / "half.map"), MapBlocks(work_ / "theirs.map"));
}

TEST_F(CliFaultyDisk, SavedFileHasZerosWhereItsSectorsFailedAndTheSummaryCountsThem) {
  const ImageGuard guard({image_});
  const FaultyDisk disk(image_, SectorList(fileBad_));
  ASSERT_TRUE(disk.Mounted()) << disk.Problem();
  const fs::path target = work_ / "saved";
  const auto save = RunProcess({VESTRAND_CLI, "--on-read-error", "ignore", "save", "-o",
                                target.string(), disk.Path().string(), "Root/" + largest_});
  EXPECT_EQ(save.ExitCode, 1) << "the file is not saved as it is on the disk\n" << save.Err;
  EXPECT_THAT(save.Err, HasSubstr("2 sectors"));

  // The saved file: the original with zeros in the two sectors that failed.
  EXPECT_TRUE(FileBytes(target / fs::path(largest_).filename()) == LargestWithZeros());
}

// A save through the failing sectors, answered by --on-read-error or by answers typed on standard
// input when the tool is told to ask. Hard sectors fail every read; flaky ones fail kFlakyFailures
// times and then read, so only retries recover them.
TEST_F(CliFaultyDisk, ReadErrorAnswersDecideWhatASaveMakesOfTheFailingSectors) {
  enum class Saved { Removed, Exact, ZerosWhereItFailed };
  struct Case {
    const char* Name;
    const char* Policy;  // --on-read-error
    const char* Typed;   // standard input: the answers when the tool asks
    bool Flaky;
    Saved Outcome;
    const char* Said;  // a part of what the tool printed
  };
  const std::string ignored = "2 sectors could not be read and were saved as zeros";
  const std::string stopped = "stopped at a read error (the file being saved was removed)";
  const Case cases[] = {
      {"abort", "abort", "", false, Saved::Removed, stopped.c_str()},
      {"a typed", "ask", "a\n", false, Saved::Removed, stopped.c_str()},
      {"input that ends before an answer", "ask", "", false, Saved::Removed, stopped.c_str()},
      {"retry of flaky sectors", "retry", "", true, Saved::Exact, "Saved 1 file to"},
      {"r typed for flaky sectors", "ask", "r\nr\nr\nr\nr\nr\n", true, Saved::Exact,
       "[a]bort, [r]etry, [i]gnore (read as zeros)? "},
      {"retry of hard sectors", "retry", "", false, Saved::ZerosWhereItFailed, ignored.c_str()},
      {"i typed", "ask", "i\ni\ni\ni\n", false, Saved::ZerosWhereItFailed, ignored.c_str()},
      {"an answer not offered is asked again", "ask", "x\n\ni\ni\ni\ni\n", false,
       Saved::ZerosWhereItFailed, "? [a]bort, [r]etry, [i]gnore (read as zeros)? [a]bort"},
  };
  const ImageGuard guard({image_});
  const std::vector<std::byte> original = FileBytes(kTestImages / "fat16.img.files" / largest_);
  const std::vector<std::byte> withZeros = LargestWithZeros();
  ASSERT_NE(original, withZeros);
  std::string flaky;
  for (const auto sector : fileBad_)
    flaky +=
        (flaky.empty() ? "" : ",") + std::to_string(sector) + ":" + std::to_string(kFlakyFailures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const FaultyDisk disk(image_, c.Flaky ? "" : SectorList(fileBad_), c.Flaky ? flaky : "");
    ASSERT_TRUE(disk.Mounted()) << disk.Problem();
    const fs::path target = work_ / "saved";
    fs::remove_all(target);
    const fs::path typed = work_ / "typed";
    std::ofstream(typed, std::ios::binary) << c.Typed;
    const auto save = RunProcess({VESTRAND_CLI, "--on-read-error", c.Policy, "save", "-o",
                                  target.string(), disk.Path().string(), "Root/" + largest_},
                                 300, typed.string());
    EXPECT_EQ(save.ExitCode, c.Outcome == Saved::Exact ? 0 : 1) << save.Err;
    EXPECT_THAT(save.Err, HasSubstr(c.Said));
    const fs::path saved = target / fs::path(largest_).filename();
    switch (c.Outcome) {
      case Saved::Removed:
        EXPECT_FALSE(fs::exists(saved));
        break;
      case Saved::Exact:
        EXPECT_TRUE(FileBytes(saved) == original);
        break;
      case Saved::ZerosWhereItFailed:
        EXPECT_TRUE(FileBytes(saved) == withZeros);
        break;
    }
    // Opening the disk measures it (one large read, then one sector at a time: each failed read
    // is tried once more in its 64 KiB piece); the save reads the request and its piece, up to
    // three retries of the piece and the sector alone: nothing more.
    const auto reads = disk.ReadsPerSector(sectors_, false);
    for (const auto sector : fileBad_)
      EXPECT_LE(reads[sector], 1 + 2 + 2 + 3 + 1) << "sector " << sector;
  }
}

TEST_F(CliFaultyDisk, LostDataScanAndLostDriveSearchCountWhatTheyCouldNotRead) {
  const ImageGuard guard({image_});
  // A sector of the volume's last cluster, which no file uses: only the scans read it.
  const VolumeLayout layout = LayoutOf(image_);
  const std::uint64_t clusters = (sectors_ - layout.DataStart) / layout.SectorsPerCluster;
  const std::uint64_t bad = layout.DataStart + (clusters - 1) * layout.SectorsPerCluster;
  const FaultyDisk disk(image_, std::to_string(bad));
  ASSERT_TRUE(disk.Mounted()) << disk.Problem();
  const auto readsOfBad = [&disk, bad] { return disk.ReadsPerSector(bad + 1, false)[bad]; };
  // What reading on at a bad sector costs when each failure is ignored: the volume's probe reads
  // it once, the one cache fill that held it once, and each request that holds it at most three
  // times (the whole request, its 64 KiB piece, the sector alone); each scan has no more than
  // three such requests (a run of clusters, the cluster on its own, the cluster as a folder).
  constexpr int kMostReadsOfABadSector = 1 + 1 + 3 * 3;

  const auto scan = RunProcess({VESTRAND_CLI, "--on-read-error", "ignore", "ls", "--find-lost",
                                disk.Path().string(), "Lost"});
  EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
  // The scan may read the sector twice (as a folder's start, then with its whole cluster): each
  // read that hands out zeros counts.
  EXPECT_THAT(scan.Err, ::testing::ContainsRegex("the lost data scan could not read [12] sectors"));
  RecordProperty("reads of the bad sector in the lost data scan", readsOfBad());
  EXPECT_LE(readsOfBad(), kMostReadsOfABadSector);

  disk.ForgetReads();
  const auto search = RunProcess(
      {VESTRAND_CLI, "--on-read-error", "ignore", "drives", "--find-drives", disk.Path().string()});
  EXPECT_EQ(search.ExitCode, 0) << search.Err;
  EXPECT_THAT(search.Err, HasSubstr("the lost drive search could not read 1 sectors"));
  RecordProperty("reads of the bad sector in the lost drive search", readsOfBad());
  EXPECT_LE(readsOfBad(), kMostReadsOfABadSector)
      << "a stretch whose cache fill failed is filled again for every request in it";
}

TEST_F(CliFaultyDisk, ImagingAReadOnlyBlockDeviceGivesItsBytes) {
  if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  const ImageGuard guard({image_});
  const auto attach = RunProcess({"losetup", "--read-only", "--find", "--show", image_.string()});
  if (attach.ExitCode != 0) GTEST_SKIP() << "no loop device can be attached here";
  const std::string loop = attach.Out.substr(0, attach.Out.find('\n'));
  const auto run = RunProcess({VESTRAND_CLI, "image", loop, (work_ / "loop.img").string()});
  (void)RunProcess({"losetup", "--detach", loop});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(FileBytes(work_ / "loop.img") == FileBytes(image_));
  // An image of the disk onto the disk itself is refused.
  const auto self =
      RunProcess({VESTRAND_CLI, "image", image_.string(), image_.string(), "--replace"});
  EXPECT_EQ(self.ExitCode, 2);
  EXPECT_THAT(self.Err, HasSubstr("refusing to write to the disk being copied"));
}

}  // namespace
}  // namespace vestrand::test
