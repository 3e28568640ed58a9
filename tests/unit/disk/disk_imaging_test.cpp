/*
 * Runs whole copies through ImageDisk from an in-memory disk with chosen bad sectors, and judges
 * them by the returned result, the image file, the saved map and the disk's log of reads. A test
 * adds a disk, adjusts the request or environment, and then calls Image(). Image and map stay in
 * the test's folder between calls, so a second call finds them and goes on from there, while tests
 * that need a fresh start delete them first. The progress view doubles as the way to stop a copy
 * midway, since it can cancel the dialog that feeds it.
 */
#include "disk/disk_imaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/rescue_map.h"
#include "platform/image_output.h"
#include "support/fake_clock.h"
#include "support/image_guard.h"
#include "support/test_sources.h"

namespace vestrand::disk {
namespace {

namespace fs = std::filesystem;
using test::PatternImage;

constexpr std::uint64_t kMiB = 1 << 20;

// Cancels the copy once the dialog has shown the texts a given number of times.
class CountingView final : public ProgressView {
 public:
  void ShowTexts(const std::string&, const std::string&, const std::string& line2,
                 const std::string& line3, const std::string& line4) override {
    Lines = {line2, line3, line4};
    ++Shown;
    // A CancelAfter of 0 means no cancelling. Shown keeps counting across copies, so a limit left
    // in place would cancel the next copy at its first update.
    if (Dialog != nullptr && CancelAfter != 0 && Shown >= CancelAfter) Dialog->Cancel();
  }
  void ShowBar(bool, int percent) override { Percent = percent; }
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}

  TStatusDialog* Dialog = nullptr;
  int CancelAfter = 0;
  int Shown = 0;
  int Percent = 0;
  std::vector<std::string> Lines;
};

// A file that can't be opened gives an empty vector, so a missing image shows up as a failed
// comparison and not as an error of its own.
std::vector<std::byte> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(bytes.data()),
                                reinterpret_cast<const std::byte*>(bytes.data()) + bytes.size());
}

void WriteFile(const fs::path& path, std::string_view text) {
  // Replaces earlier content. The temporary stream closes at the end of the statement, so the
  // bytes are in the file before the copy under test opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// The bytes a perfect copy of the disk gives: its image with the bad sectors zeroed.
std::vector<std::byte> ExpectedImage(const test::MemoryDisk& disk,
                                     const std::set<std::uint64_t>& bad) {
  std::vector<std::byte> image = disk.Image;
  for (const std::uint64_t sector : bad) {
    const auto start = sector * disk.BytesPerSector;
    // The last sector may be cut short. On a disk of 4 MiB + 100 bytes, sector 8192 starts 100
    // bytes before the end, so 100 bytes are zeroed and not 512.
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(start),
                std::min<std::uint64_t>(disk.BytesPerSector, image.size() - start), std::byte{0});
  }
  return image;
}

// The map's blocks of bad sectors as sector numbers.
std::set<std::uint64_t> BadSectorsOf(const RescueMap& map, std::uint32_t sectorSize) {
  std::set<std::uint64_t> sectors;
  map.ForEach([&](const MapBlock& block) {
    if (block.Status != BlockStatus::BadSector) return;
    // A block at 0xC800 of 0x200 bytes gives the one sector 100. A shorter block at the disk's end
    // still takes one step and so counts as a sector.
    for (auto at = block.Position; at < block.End(); at += sectorSize)
      sectors.insert(at / sectorSize);
  });
  return sectors;
}

class DiskImagingTest : public ::testing::Test {
 protected:
  DiskImagingTest() {
    // The test's name keeps the folders of different tests apart. Clearing the folder first
    // matters because a leftover image or map from an aborted run would change the outcome.
    folder_ =
        fs::path(::testing::TempDir()) /
        ("imaging-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    request_.Source = "/dev/sdz";
    request_.Output = folder_ / "card.img";
    request_.Map = folder_ / "card.map";
    // The view needs the dialog in order to cancel, but the dialog is constructed from the view,
    // so this link can only be set afterwards.
    view_.Dialog = &progress_;
  }
  ~DiskImagingTest() override { fs::remove_all(folder_); }

  test::MemoryDisk& AddDisk(std::uint64_t bytes, std::set<std::uint64_t> bad = {},
                            std::uint32_t sectorSize = 512) {
    // Rounds up to whole sectors and then cuts the image to the exact size: 4 MiB + 100 bytes
    // makes 8193 sectors, the last one holding only 100 bytes. The disk is registered under
    // request_.Source as it stands at the time of the call.
    auto image = PatternImage((bytes + sectorSize - 1) / sectorSize, sectorSize);
    image.resize(bytes);
    test::MemoryDisk disk = test::DiskOf(std::move(image), sectorSize);
    disk.BadSectors = std::move(bad);
    return opener_.Add(request_.Source, std::move(disk));
  }

  ImagingResult Image() {
    progress_.Show();
    return ImageDisk(request_, environment_);
  }

  // A map that is missing or can't be parsed fails the test without stopping it, and an empty map
  // is returned. If the file could not be read at all, the failure message is empty, because only
  // the parser fills in a reason.
  [[nodiscard]] RescueMap SavedMap() const {
    platform::SystemError error;
    const auto text = platform::ReadTextFile(request_.Map, error);
    std::string why;
    auto map = text ? RescueMap::Parse(*text, why) : std::nullopt;
    EXPECT_TRUE(map) << why;
    return map ? *map : RescueMap();
  }

  fs::path folder_;
  test::MemoryOpener opener_;
  // The order of these members counts: progress_ is built from view_ and clock_, and environment_
  // from sourceOpener_, progress_ and clock_. The default free space of 1 TiB keeps the space
  // check out of the way of tests that aren't about it.
  SourceOpener sourceOpener_ = opener_.Opener();
  CountingView view_;
  test::SteppingClock clock_{1};
  TStatusDialog progress_{view_, clock_};
  ImagingEnvironment environment_{
      sourceOpener_, progress_, clock_, [](const fs::path&) { return std::uint64_t{1} << 40; }, {}};
  ImagingRequest request_;
};

TEST_F(DiskImagingTest, HealthyDiskIsCopiedWholeInLargeReads) {
  // The three extra sectors keep the size from being a multiple of 1 MiB, so the copy has to end
  // with a shorter read.
  const test::MemoryDisk& disk = AddDisk(5 * kMiB + 3 * 512);
  const ImagingResult result = Image();
  EXPECT_EQ(result.Outcome, ImagingOutcome::Finished);
  EXPECT_EQ(result.CopiedBytes, disk.Image.size());
  EXPECT_EQ(result.UnreadableBytes, 0u);
  EXPECT_EQ(result.RemainingBytes, 0u);
  EXPECT_FALSE(result.Resumed);
  EXPECT_TRUE(ReadFile(request_.Output) == disk.Image);
  // Six reads: five of 1 MiB and the three sectors left over.
  ASSERT_EQ(disk.Reads.size(), 6u);
  for (std::size_t i = 0; i < disk.Reads.size(); ++i) {
    EXPECT_EQ(disk.Reads[i].Offset, i * kMiB);
    EXPECT_EQ(disk.Reads[i].Size, i < 5 ? kMiB : 3 * 512);
  }
  const RescueMap map = SavedMap();
  EXPECT_EQ(map.Phase, RescuePhase::Finished);
  // One block for the whole disk means that neighbouring finished areas were joined, not listed
  // read by read.
  EXPECT_EQ(map.BlockCount(), 1u);
  EXPECT_EQ(map.BytesWith(BlockStatus::Finished), disk.Image.size());
  EXPECT_EQ(view_.Percent, 100);
}

TEST_F(DiskImagingTest, BadSectorsBecomeZerosAndTheMapListsExactlyThem) {
  struct Case {
    const char* Label;
    std::uint64_t Bytes;
    std::set<std::uint64_t> Bad;
    std::uint32_t SectorSize = 512;
  };
  std::set<std::uint64_t> scattered;
  // Gives 17 sectors, from 100 to 16052, all within the 16384 sectors of the 8 MiB disk.
  for (std::uint64_t s = 100; s < 16384; s += 997)
    scattered.insert(s);
  std::set<std::uint64_t> spanning;
  // The mark is at sector 2048, so 8 of the bad sectors fall into the first large read and 12 into
  // the second.
  for (std::uint64_t s = 2040; s < 2060; ++s)
    spanning.insert(s);  // across the first 1 MiB mark
  std::set<std::uint64_t> wholeBlock;
  for (std::uint64_t s = 4096; s < 6144; ++s)
    wholeBlock.insert(s);  // the third MiB, all bad
  const Case cases[] = {
      {"one in the middle", 8 * kMiB, {5000}},
      {"the first sector", 4 * kMiB, {0}},
      {"the last sector", 4 * kMiB, {8191}},
      {"a part sector at the end", 4 * kMiB + 100, {8192}},
      {"a run across a read's edge", 4 * kMiB, spanning},
      {"scattered", 8 * kMiB, scattered},
      {"a whole large read", 4 * kMiB, wholeBlock},
      {"4096-byte sectors", 4 * kMiB, {3, 700}, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Without this the previous case's image and map would be taken up again, and the copy would
    // not start afresh.
    fs::remove(request_.Output);
    fs::remove(request_.Map);
    test::MemoryDisk& disk = AddDisk(c.Bytes, c.Bad, c.SectorSize);
    const ImagingResult result = Image();
    EXPECT_EQ(result.Outcome, ImagingOutcome::Finished);
    EXPECT_EQ(result.SectorSize, c.SectorSize);
    // A part sector counts as a whole one here, while the byte sums below use its true length: in
    // that case one sector, but 100 bytes.
    EXPECT_EQ(result.UnreadableSectors(), c.Bad.size());
    EXPECT_EQ(result.RemainingBytes, 0u);
    EXPECT_EQ(result.CopiedBytes + result.UnreadableBytes, c.Bytes);
    EXPECT_TRUE(ReadFile(request_.Output) == ExpectedImage(disk, c.Bad)) << "every readable "
                                                                            "sector copied";
    const RescueMap map = SavedMap();
    EXPECT_EQ(BadSectorsOf(map, c.SectorSize), c.Bad);
    EXPECT_EQ(map.BytesWith(BlockStatus::Finished) + map.BytesWith(BlockStatus::BadSector),
              c.Bytes);

    // Every sector is read at most twice (once in a large read, once on its own), and once
    // it has been read whole it is never read again.
    std::map<std::uint64_t, int> reads;
    std::map<std::uint64_t, int> copies;
    for (const auto& read : disk.Reads) {
      const std::uint64_t first = read.Offset / c.SectorSize;
      // The last sector is inclusive, hence the - 1: a read of 1 MiB at 1 MiB covers sectors 2048
      // to 4095. Without it, sector 4096 would be counted as read too.
      const std::uint64_t last = (read.Offset + read.Size - 1) / c.SectorSize;
      // A read that touches a bad sector delivers no copy, so its good sectors may be read once
      // more on their own. It therefore counts in reads but not in copies.
      const bool failed = std::any_of(c.Bad.begin(), c.Bad.end(),
                                      [&](std::uint64_t s) { return s >= first && s <= last; });
      for (std::uint64_t s = first; s <= last; ++s) {
        ++reads[s];
        if (!failed) ++copies[s];
      }
    }
    for (const auto& [sector, count] : reads) {
      EXPECT_LE(count, 2) << "sector " << sector;
      // Indexing adds a zero for a sector that was never in a whole read, such as a bad one, so it
      // passes this limit.
      EXPECT_LE(copies[sector], 1) << "sector " << sector;
    }
  }
}

TEST_F(DiskImagingTest, StoppedCopyGoesOnFromItsMapWithoutReadingAgain) {
  std::set<std::uint64_t> bad = {10, 3000, 3001, 9000, 20000};
  test::MemoryDisk& disk = AddDisk(16 * kMiB, bad);
  view_.CancelAfter = 4;
  progress_.Interval = 0;
  const ImagingResult first = Image();
  ASSERT_EQ(first.Outcome, ImagingOutcome::Cancelled);
  EXPECT_GT(first.RemainingBytes, 0u);
  // Taken before the second copy, which writes its own map to the same path. The reads made later
  // are judged by what was known at the stop.
  const RescueMap stopped = SavedMap();
  EXPECT_GT(stopped.BytesWith(BlockStatus::Finished), 0u);
  const std::size_t readsBefore = disk.Reads.size();

  // Shown has already reached 4, so the limit must go or the second copy would be cancelled too.
  view_.CancelAfter = 0;
  const ImagingResult second = Image();
  EXPECT_EQ(second.Outcome, ImagingOutcome::Finished);
  EXPECT_TRUE(second.Resumed);
  // The count covers the whole disk, including bad sectors found before the stop, and not just
  // those met by the second copy.
  EXPECT_EQ(second.UnreadableSectors(), bad.size());
  EXPECT_TRUE(ReadFile(request_.Output) == ExpectedImage(disk, bad));
  EXPECT_EQ(BadSectorsOf(SavedMap(), 512), bad);
  for (std::size_t i = readsBefore; i < disk.Reads.size(); ++i) {
    const auto& read = disk.Reads[i];
    // Looks up only the block that holds the read's first byte, which must still have been open
    // when the first copy stopped.
    const auto block = stopped.BlockAt(read.Offset);
    ASSERT_TRUE(block);
    EXPECT_NE(block->Status, BlockStatus::Finished) << "read again at " << read.Offset;
    EXPECT_NE(block->Status, BlockStatus::BadSector) << "read again at " << read.Offset;
  }
}

TEST_F(DiskImagingTest, GoesOnFromAMapThatDdrescueBegan) {
  // Sector 100 is readable on this disk and bad only in the map. That separates trusting the map
  // from reading again: its bytes must end up as zeros, not as the disk's data.
  test::MemoryDisk& disk = AddDisk(4 * kMiB, {6000});
  // ddrescue copied the first 2 MiB and found sector 100 bad, then stopped.
  WriteFile(request_.Map,
            "# Mapfile. Created by GNU ddrescue version 1.27\n"
            "0x00200000     ?               1\n"
            "0x00000000  0x0000C800  +\n"
            "0x0000C800  0x00000200  -\n"
            "0x0000CA00  0x001F3600  +\n"
            "0x00200000  0x00200000  ?\n");
  {
    auto prefix = disk.Image;
    prefix.resize(2 * kMiB);
    // The filler must be replaced by zeros even though this copy never reads the sector, because
    // the finished image has to show zeros for each bad sector in the map.
    std::fill_n(prefix.begin() + 100 * 512, 512, std::byte{0xEE});  // what ddrescue left there
    std::ofstream(request_.Output, std::ios::binary)
        .write(reinterpret_cast<const char*>(prefix.data()),
               static_cast<std::streamsize>(prefix.size()));
  }
  const ImagingResult result = Image();
  EXPECT_EQ(result.Outcome, ImagingOutcome::Finished);
  EXPECT_TRUE(result.Resumed);
  for (const auto& read : disk.Reads)
    EXPECT_GE(read.Offset, 2 * kMiB);
  EXPECT_TRUE(ReadFile(request_.Output) == ExpectedImage(disk, {100, 6000}));
  EXPECT_EQ(BadSectorsOf(SavedMap(), 512), (std::set<std::uint64_t>{100, 6000}));
}

TEST_F(DiskImagingTest, RetryPassesReadBadSectorsAgain) {
  // Sectors 50 and 700 both lie in the first 1 MiB, sectors 0 to 2047. Sector 50 makes that large
  // read fail, which is why 700 comes to be read on its own.
  test::MemoryDisk& disk = AddDisk(2 * kMiB, {50});
  disk.FlakySectors = {{700, 1}};  // fails on its own once, then reads
  request_.RetryPasses = 1;
  const ImagingResult result = Image();
  EXPECT_EQ(result.Outcome, ImagingOutcome::Finished);
  EXPECT_EQ(BadSectorsOf(SavedMap(), 512), (std::set<std::uint64_t>{50}));
  EXPECT_TRUE(ReadFile(request_.Output) == ExpectedImage(disk, {50}));
  const auto readsOf = [&disk](std::uint64_t sector) {
    return std::count_if(disk.Reads.begin(), disk.Reads.end(), [sector](const auto& read) {
      // Counts a read if it covers the sector's first byte: for sector 50 that is byte 25600, so a
      // read ending exactly there does not count.
      return read.Offset <= sector * 512 && read.Offset + read.Size > sector * 512;
    });
  };
  EXPECT_EQ(readsOf(50), 3) << "the large read, on its own, one retry";
  // The large read fails because of sector 50, the first read on its own fails by the flaky
  // setting, and the retry succeeds. So 700 is missing from the bad sectors although it took as
  // many reads as 50.
  EXPECT_EQ(readsOf(700), 3);
}

// Each case prepares one obstacle in an otherwise valid request for a 2 MiB disk. The refusal must
// name its reason and come before the first read of the source and before any change in the
// folder.
TEST_F(DiskImagingTest, RefusesWhatWouldLoseOrMixUpData) {
  struct Case {
    const char* Label;
    std::function<void(ImagingRequest&, ImagingEnvironment&)> Prepare;
    ImagingOutcome Expected;
  };
  const Case cases[] = {
      {"an image without a map",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) {
         WriteFile(r.Output, "an earlier image");
       },
       ImagingOutcome::OutputExists},
      {"a map without its image",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) {
         WriteFile(r.Map, "0x0 ? 1\n0x0 0x100000 ?\n");
       },
       ImagingOutcome::OutputMissing},
      {"a map of a larger disk",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) {
         WriteFile(r.Output, "");
         // Describes 256 MiB, far beyond the 2 MiB disk.
         WriteFile(r.Map, "0x0 ? 1\n0x0 0x10000000 ?\n");
       },
       ImagingOutcome::BadMap},
      {"a file that is no map",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) {
         WriteFile(r.Output, "");
         WriteFile(r.Map, "holiday photos\n");
       },
       ImagingOutcome::BadMap},
      {"an image larger than the disk",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) {
         // One byte too many, while the map has the right size of 2 MiB, so only the image's
         // length can be the reason.
         WriteFile(r.Output, std::string(2 * kMiB + 1, 'x'));
         WriteFile(r.Map, "0x0 ? 1\n0x0 0x200000 ?\n");
       },
       ImagingOutcome::BadMap},
      {"the map named as the image",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) { r.Map = r.Output; },
       ImagingOutcome::OutputExists},
      {"no room for the image",
       [](ImagingRequest&, ImagingEnvironment& e) {
         // One byte less than the image needs, which tests the limit itself.
         e.FreeBytes = [](const fs::path&) { return 2 * kMiB - 1; };
       },
       ImagingOutcome::NotEnoughSpace},
      {"a source that is not there",
       [](ImagingRequest& r, [[maybe_unused]] ImagingEnvironment& e) { r.Source = "/dev/sdy"; },
       ImagingOutcome::CannotReadSource},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    request_ = ImagingRequest{"/dev/sdz", folder_ / "card.img", folder_ / "card.map"};
    // Must come before Prepare, which may change the source: added afterwards, the disk would be
    // registered as /dev/sdy, and the missing source would be there after all.
    AddDisk(2 * kMiB);
    c.Prepare(request_, environment_);
    // Names and contents are both kept, so a file that was created, deleted or altered makes the
    // two snapshots differ.
    std::map<fs::path, std::vector<std::byte>> before;
    for (const auto& entry : fs::directory_iterator(folder_))
      before[entry.path()] = ReadFile(entry.path());
    const ImagingResult result = Image();
    EXPECT_EQ(result.Outcome, c.Expected);
    EXPECT_FALSE(result.Detail.empty());
    EXPECT_TRUE(opener_.Disk("/dev/sdz").Reads.empty()) << "nothing read";
    std::map<fs::path, std::vector<std::byte>> after;
    for (const auto& entry : fs::directory_iterator(folder_))
      after[entry.path()] = ReadFile(entry.path());
    EXPECT_EQ(after, before) << "nothing written";
    // The environment is shared by all cases, unlike the request, which is rebuilt for each.
    // Without this reset the lack of space would carry over into the next case.
    environment_.FreeBytes = [](const fs::path&) { return std::uint64_t{1} << 40; };
  }
}

TEST_F(DiskImagingTest, ReplacesAnImageOnlyWhenAsked) {
  const test::MemoryDisk& disk = AddDisk(kMiB);
  // The old file is three times the disk's size. If it were only written over from the start, 2
  // MiB of 'x' would remain behind the new image and the comparison would fail.
  WriteFile(request_.Output, std::string(3 * kMiB, 'x'));
  request_.ReplaceOutput = true;
  EXPECT_EQ(Image().Outcome, ImagingOutcome::Finished);
  EXPECT_TRUE(ReadFile(request_.Output) == disk.Image) << "the old, larger image is gone whole";
}

TEST_F(DiskImagingTest, RefusesToWriteOntoTheImageBeingCopied) {
  // The real opener over a real file: the image named as its own copy, or its map.
  const fs::path source = folder_ / "source.img";
  WriteFile(source, std::string(64 * 1024, 'v'));
  const fs::path link = folder_ / "link.img";
  fs::create_symlink(source, link);
  // Unlike the symbolic link, a hard link has no target path to follow, so comparing resolved
  // paths would not reveal that both names are the same file.
  const fs::path hardLink = folder_ / "hard.img";
  fs::create_hard_link(source, hardLink);
  sourceOpener_ = OpenReadOnlySource;
  const test::ImageGuard guard({source});
  for (const auto& [output, map] :
       std::vector<std::pair<fs::path, fs::path>>{{source, folder_ / "a.map"},
                                                  {link, folder_ / "b.map"},
                                                  {hardLink, folder_ / "c.map"},
                                                  {folder_ / "d.img", source}}) {
    SCOPED_TRACE(output.string() + " " + map.string());
    request_ = ImagingRequest{source.string(), output, map};
    // Permission to replace must not help here. It also rules out that the copy is refused merely
    // because the output exists.
    request_.ReplaceOutput = true;
    const ImagingResult result = Image();
    EXPECT_EQ(result.Outcome, ImagingOutcome::OutputOnSource) << result.Detail;
  }
}

TEST_F(DiskImagingTest, ProgressShowsTheAmountsAndTheRate) {
  AddDisk(4 * kMiB, {100, 101});
  progress_.Interval = 0;
  const ImagingResult result = Image();
  ASSERT_EQ(result.Outcome, ImagingOutcome::Finished);
  // The view stores the dialog's texts from line2 on, so index 0 is the amount copied, 1 the
  // unreadable part and 2 the line with the rate.
  ASSERT_EQ(view_.Lines.size(), 3u);
  EXPECT_NE(view_.Lines[0].find("Copied: "), std::string::npos) << view_.Lines[0];
  EXPECT_NE(view_.Lines[0].find(" of 4.0 MB"), std::string::npos) << view_.Lines[0];
  // Two sectors of 512 bytes make 1024 bytes, shown as 1.0 KB.
  EXPECT_NE(view_.Lines[1].find("Unreadable: 2 sectors (1.0 KB)"), std::string::npos)
      << view_.Lines[1];
  EXPECT_NE(view_.Lines[2].find("/s"), std::string::npos) << view_.Lines[2];
}

}  // namespace
}  // namespace vestrand::disk
