// Reading deleted files around the clusters others own, checking what a read gives against the
// file's format, finding the rest of a broken file after a gap, carving lost files to their
// length, and the reasons given with a condition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "disk/progress.h"
#include "fat/cluster_owners.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/fat_items.h"
#include "recovery/lost_data.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fake_clock.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/silent_progress.h"

namespace vestrand::fat {
namespace {

using test::FatImage;
using test::FatLayout;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Bytes = std::vector<std::byte>;

constexpr std::uint32_t kCluster = 512;

// A FAT16 volume of 512-byte clusters.
FatLayout SmallClusters() {
  FatLayout layout;
  layout.Bits = 16;
  layout.ClusterCount = 5000;
  layout.SectorsPerCluster = 1;
  return layout;
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint32_t> clusters;
  for (std::uint32_t i = 0; i < count; ++i)
    clusters.push_back(first + i);
  return clusters;
}

std::vector<std::uint32_t> Join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::uint32_t ClustersFor(std::size_t bytes) {
  return static_cast<std::uint32_t>((bytes + kCluster - 1) / kCluster);
}

Bytes Sample(const char* name) {
  Bytes bytes = test::FileBytes(test::kFormatSamples / name);
  if (bytes.empty()) ADD_FAILURE() << "no sample " << name << " (make-format-samples)";
  return bytes;
}

// A volume a test writes files into, and the engine over it.
class Volume {
 public:
  Volume() : image_(SmallClusters()) {}

  // A live file whose chain is clusters.
  void Live(const std::string& base, const std::vector<std::uint32_t>& clusters,
            const Bytes& data) {
    image_.Chain(clusters);
    image_.WriteAcross(clusters, data);
    Entry(base, "BIN", clusters.front(), data.size(), false, 2003);
  }
  // A deleted file: its data spread over clusters, its entry naming the first; the table keeps
  // nothing of it. year makes it younger or older.
  void Deleted(const std::string& base, const std::string& extension,
               const std::vector<std::uint32_t>& clusters, const Bytes& data, unsigned year) {
    image_.WriteAcross(clusters, data);
    Entry(base, extension, clusters.front(), data.size(), true, year);
  }
  // A file's bytes in clusters that no entry names any more.
  void Place(std::uint32_t first, const Bytes& data) { image_.WriteClusters(first, data); }
  void PlaceAcross(const std::vector<std::uint32_t>& clusters, const Bytes& data) {
    image_.WriteAcross(clusters, data);
  }
  // Bytes in clusters that no entry names.
  void Junk(std::uint32_t first, std::uint32_t count, unsigned seed) {
    image_.WriteClusters(first, test::RandomBytes(std::size_t{count} * kCluster, seed));
  }

  TFATdrive& Open() {
    original_ = image_.Image();
    disk_ = &engine_.OpenImage(image_.Image());
    return engine_.Drive();
  }
  TFATFile& DeletedFile(const std::string& name) {
    TFATFile* file = test::FileAt(*engine_.Drive().Deleted(), name);
    if (file == nullptr) throw std::runtime_error("no deleted file " + name);
    return *file;
  }
  // The never-write promise: the disk holds what it held.
  [[nodiscard]] bool Untouched() const { return disk_ != nullptr && disk_->Image == original_; }

  test::TestEngine& Engine() { return engine_; }

 private:
  void Entry(const std::string& base, const std::string& extension, std::uint32_t first,
             std::size_t size, bool deleted, unsigned year) {
    ShortEntry entry{ShortName(base, extension), test::kAttrArchive, first,
                     static_cast<std::uint32_t>(size)};
    entry.Date = test::DosDate(year, 1, 1);
    std::vector<test::Record> records{ShortRecord(entry)};
    if (deleted) records = test::Deleted(records);
    image_.AppendRecords(image_.RootFolder(), records);
  }

  FatImage image_;
  test::TestEngine engine_;
  test::MemoryDisk* disk_ = nullptr;
  Bytes original_;
};

ClusterExtents RunsOf(const std::vector<std::uint32_t>& clusters) {
  ClusterExtents runs;
  for (const std::uint32_t c : clusters)
    AppendCluster(runs, c);
  return runs;
}

// Deleted files whose clusters lie around others': each case names the file to read, the
// clusters its data lies in and the reason its condition is given with.
TEST(OwnedReadingTest, DeletedFilesAreReadAroundTheClustersOthersOwn) {
  const Bytes x = test::RandomBytes(4 * kCluster - 100, 1);
  const Bytes other = test::RandomBytes(2 * kCluster, 2);
  const std::vector<std::uint32_t> wrapped = Join(Range(10, 2), Range(14, 2));
  const struct Case {
    const char* Name;
    std::function<void(Volume&)> Build;
    std::vector<std::uint32_t> Clusters;  // where X.BIN's data lies
    const char* Reason;
  } cases[] = {
      {"around a live file",
       [&](Volume& v) {
         v.Deleted("XONE", "BIN", wrapped, x, 2004);
         v.Live("LIVE", Range(12, 2), other);
       },
       wrapped, "first cluster free, clusters 12\u201313 in use by Root/LIVE.BIN"},
      {"around an older deleted file",
       [&](Volume& v) {
         v.Deleted("XONE", "BIN", wrapped, x, 2004);
         v.Deleted("YTWO", "BIN", Range(12, 2), other, 2003);
       },
       wrapped, "first cluster free, clusters 12\u201313 in use by Deleted/_TWO.BIN"},
      {"around a younger deleted file",
       [&](Volume& v) {
         v.Deleted("XONE", "BIN", wrapped, x, 2003);
         v.Deleted("YTWO", "BIN", Range(12, 2), other, 2004);
       },
       wrapped, "first cluster free, clusters 12\u201313 in use by Deleted/_TWO.BIN"},
      {"around a live file and a deleted one",
       [&](Volume& v) {
         v.Deleted("XONE", "BIN", Join(Range(10, 1), Range(13, 3)), x, 2004);
         v.Live("LIVE", Range(11, 1), test::RandomBytes(kCluster, 3));
         v.Deleted("YTWO", "BIN", Range(12, 1), test::RandomBytes(kCluster, 4), 2003);
       },
       Join(Range(10, 1), Range(13, 3)),
       "first cluster free, clusters 11\u201311 in use by Root/LIVE.BIN, clusters 12\u201312 in "
       "use by Deleted/_TWO.BIN"},
      {"first cluster in a live chain",
       [&](Volume& v) {
         v.Live("LIVE", Range(12, 2), other);
         v.Deleted("XONE", "BIN", Range(14, 4), x, 2003);
         // The entry still names the cluster the live file took.
         v.Deleted("ZTHREE", "BIN", Join(Range(12, 2), Range(18, 2)), Bytes(4 * kCluster - 100),
                   2003);
       },
       Range(14, 4), "first cluster free"},
      {"first cluster taken by a younger deleted file",
       [&](Volume& v) {
         v.Deleted("OLD", "BIN", Range(20, 3), test::RandomBytes(3 * kCluster, 5), 2003);
         v.Deleted("XONE", "BIN", Range(20, 4), x, 2004);
       },
       Range(20, 4), "first cluster free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Volume volume;
    c.Build(volume);
    TFATdrive& drive = volume.Open();
    TFATFile& file = volume.DeletedFile("_ONE.BIN");
    EXPECT_EQ(drive.DefaultReadingMode(file, true), kOwnedClusters);
    EXPECT_EQ(test::ReadAll(drive, file, kOwnedClusters), x);
    EXPECT_EQ(drive.ClustersRead(file.FirstCluster, file.Size, kOwnedClusters), RunsOf(c.Clusters));
    EXPECT_EQ(ConditionReason(file, kOwnedClusters), c.Reason);
    // Whatever else the volume holds, no cluster of a live chain is read into a deleted file.
    for (const auto& item : *drive.Deleted()->Items) {
      auto* deleted = dynamic_cast<TFATFile*>(item.get());
      if (deleted == nullptr) continue;
      for (const ClusterExtent& run :
           drive.ClustersRead(deleted->FirstCluster, deleted->Size, kOwnedClusters)) {
        for (std::uint32_t i = 0; i < run.Count; ++i) {
          EXPECT_FALSE(drive.Owners().IsLive(run.First + i)) << deleted->Name;
        }
      }
    }
    EXPECT_TRUE(volume.Untouched());
  }
}

// What the reasons say where the first cluster is another's.
TEST(OwnedReadingTest, ReasonsNameWhoHoldsTheFirstCluster) {
  Volume volume;
  volume.Live("LIVE", Range(12, 2), test::RandomBytes(2 * kCluster, 1));
  volume.Deleted("GONE", "BIN", Join(Range(12, 2), Range(20, 1)), Bytes(3 * kCluster), 2003);
  volume.Deleted("OLD", "BIN", Range(30, 3), Bytes(3 * kCluster), 2003);
  volume.Deleted("NEW", "BIN", Range(30, 2), Bytes(2 * kCluster), 2004);
  TFATdrive& drive = volume.Open();
  TFATFile& gone = volume.DeletedFile("_ONE.BIN");
  EXPECT_EQ(gone.Condition, disk::item_condition::kPoor);
  EXPECT_THAT(ConditionReason(gone, kOwnedClusters),
              HasSubstr("first cluster 12 in use by Root/LIVE.BIN"));
  // Read around the live file: from the next cluster nobody owns.
  EXPECT_EQ(drive.ClustersRead(gone.FirstCluster, gone.Size, kOwnedClusters).front().First, 14u);
  TFATFile& old = volume.DeletedFile("_LD.BIN");
  EXPECT_EQ(old.Condition, disk::item_condition::kGood);
  EXPECT_THAT(ConditionReason(old, kOwnedClusters),
              HasSubstr("first cluster 30 in use by Deleted/_EW.BIN"));
  EXPECT_EQ(ConditionReason(volume.DeletedFile("_EW.BIN"), kOwnedClusters), "first cluster free");
  EXPECT_TRUE(volume.Untouched());
}

// The owners come from the folders as the drive reads them: a folder whose second cluster only
// its chain reaches lists a deleted file in FAT copy 1 and not as consecutive clusters, so a
// change of mode works them out again.
TEST(OwnedReadingTest, AChangeOfChainModeWorksOutTheOwnersAgain) {
  FatImage image(SmallClusters());
  image.Chain({20, 40});
  image.AppendRecords(image.RootFolder(),
                      {ShortRecord({ShortName("DIR"), test::kAttrDirectory, 20, 0})});
  std::vector<test::Record> records = test::DotRecords(20, 0);
  for (int i = 0; records.size() < kCluster / 32; ++i) {
    records.push_back(ShortRecord({ShortName("FILL" + std::to_string(i), "TXT")}));
  }
  records.push_back(
      test::Deleted({ShortRecord({ShortName("LATE", "BIN"), test::kAttrArchive, 100, kCluster})})
          .front());
  image.AppendRecords(20, records);
  test::TestEngine engine;
  engine.OpenImage(image.Image());
  TFATdrive& drive = engine.Drive();
  ASSERT_EQ(drive.ChainMode(), 1);

  EXPECT_NE(drive.Owners().ClaimOf(100, kCluster), nullptr);
  drive.SetChainMode(kConsecutiveClusters);
  EXPECT_EQ(drive.Owners().ClaimOf(100, kCluster), nullptr);
  drive.SetChainMode(1);
  EXPECT_NE(drive.Owners().ClaimOf(100, kCluster), nullptr);
}

// Which of two deleted files that want the same clusters keeps them: the one whose first
// cluster still starts like its format, whatever their ages, so a file written around another
// that was live then passes over it, and a file whose start was written over gives way.
TEST(OwnedReadingTest, FilesWhoseStartStandsKeepTheirClusters) {
  const Bytes png = Sample("picture.png");
  const Bytes jpeg = Sample("photo.jpg");
  const std::uint32_t pngClusters = ClustersFor(png.size());
  const std::uint32_t jpegClusters = ClustersFor(jpeg.size());
  {
    SCOPED_TRACE("a younger PNG written around an older JPEG that was deleted later");
    Volume volume;
    const auto pngAt = Join(Range(100, 5), Range(105 + jpegClusters, pngClusters - 5));
    volume.Deleted("PIC", "PNG", pngAt, png, 2010);
    volume.Deleted("PHOTO", "JPG", Range(105, jpegClusters), jpeg, 2005);
    TFATdrive& drive = volume.Open();
    EXPECT_EQ(test::ReadAll(drive, volume.DeletedFile("_IC.PNG"), kOwnedClusters), png);
    EXPECT_EQ(test::ReadAll(drive, volume.DeletedFile("_HOTO.JPG"), kOwnedClusters), jpeg);
    EXPECT_EQ(CheckFileContent(volume.DeletedFile("_IC.PNG"), kOwnedClusters).State,
              formats::CheckState::Verified);
    EXPECT_TRUE(volume.Untouched());
  }
  {
    SCOPED_TRACE("a younger PNG written over an older JPEG whose first cluster it took");
    Volume volume;
    volume.Deleted("PHOTO", "JPG", Range(103, jpegClusters), jpeg, 2005);
    volume.Deleted("PIC", "PNG", Range(100, pngClusters), png, 2010);
    TFATdrive& drive = volume.Open();
    EXPECT_EQ(test::ReadAll(drive, volume.DeletedFile("_IC.PNG"), kOwnedClusters), png);
    EXPECT_EQ(CheckFileContent(volume.DeletedFile("_HOTO.JPG"), kOwnedClusters).State,
              formats::CheckState::Broken);
    EXPECT_TRUE(volume.Untouched());
  }
}

// Files whose second part lies after a gap: another file written between the two parts (whose
// entry is gone), or clusters of junk. The read around the owners takes the gap, the check
// breaks, and the rest is found after it.
TEST(ContinuationTest, TheRestOfASplitFileIsFoundAfterAGap) {
  const struct Case {
    const char* Sample;
    const char* Extension;
    std::uint32_t FirstPart;  // clusters before the gap
    const char* Between;      // a file in the gap, or none
    std::uint32_t Junk;       // clusters of junk in the gap
  } cases[] = {
      {"picture.png", "PNG", 7, "photo.jpg", 0},
      {"interlaced.png", "PNG", 20, "tone.wav", 0},
      {"archive.zip", "ZIP", 22, nullptr, 3},
      {"photo.jpg", "JPG", 5, nullptr, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sample);
    const Bytes data = Sample(c.Sample);
    const Bytes between = c.Between != nullptr ? Sample(c.Between) : Bytes{};
    const std::uint32_t clusters = ClustersFor(data.size());
    const std::uint32_t gap = ClustersFor(between.size()) + c.Junk;
    ASSERT_LT(c.FirstPart, clusters);
    Volume volume;
    const std::uint32_t first = 200;
    const auto at =
        Join(Range(first, c.FirstPart), Range(first + c.FirstPart + gap, clusters - c.FirstPart));
    volume.Deleted("SPLIT", c.Extension, at, data, 2004);
    if (!between.empty()) volume.Place(first + c.FirstPart, between);
    if (c.Junk > 0) volume.Junk(first + c.FirstPart + gap - c.Junk, c.Junk, 9);
    TFATdrive& drive = volume.Open();
    TFATFile& file = volume.DeletedFile(std::string("_PLIT.") + c.Extension);
    // Without the search: the gap is read as the file's.
    EXPECT_EQ(CheckFileContent(file, kOwnedClusters, false).State, formats::CheckState::Broken);
    const formats::CheckResult check = CheckFileContent(file, kOwnedClusters);
    EXPECT_EQ(check.State, formats::CheckState::Verified) << check.BrokenAt;
    EXPECT_EQ(test::ReadAll(drive, file, kOwnedClusters), data);
    EXPECT_EQ(drive.ClustersRead(file.FirstCluster, file.Size, kOwnedClusters), RunsOf(at));
    EXPECT_THAT(ExplainedCondition(file, kOwnedClusters, check),
                HasSubstr("rest found after the break, verified"));
    EXPECT_TRUE(volume.Untouched());
  }
}

TEST(ContinuationTest, AFileThatEndsEarlyOrHasNoFormatIsLeftAsItIs) {
  Volume volume;
  const Bytes png = Sample("picture.png");
  Bytes cut(png.begin(), png.begin() + 20 * kCluster);
  // Its size says more than the picture holds: the rest is zeros, not another picture.
  cut.resize(png.size());
  volume.Deleted("CUT", "PNG", Range(100, ClustersFor(cut.size())), cut, 2004);
  volume.Deleted("DATA", "BIN", Range(300, 4), test::RandomBytes(4 * kCluster, 1), 2004);
  TFATdrive& drive = volume.Open();
  const formats::CheckResult cutCheck =
      CheckFileContent(volume.DeletedFile("_UT.PNG"), kOwnedClusters);
  EXPECT_EQ(cutCheck.State, formats::CheckState::Broken);
  EXPECT_FALSE(drive.ReassemblyOf(100, static_cast<std::uint32_t>(cut.size())));
  EXPECT_EQ(CheckFileContent(volume.DeletedFile("_ATA.BIN"), kOwnedClusters).State,
            formats::CheckState::NotChecked);
  EXPECT_TRUE(volume.Untouched());
}

// Truncated and corrupt files of each format: the check of the read says broken at the byte
// the format shows it, as the same bytes in memory do.
TEST(ContentCheckTest, ReadsAreCheckedAsTheirBytesAre) {
  const struct Case {
    const char* Sample;
    const char* Extension;
  } cases[] = {{"photo.jpg", "JPG"},   {"picture.png", "PNG"}, {"still.gif", "GIF"},
               {"archive.zip", "ZIP"}, {"plain.pdf", "PDF"},   {"movie.mp4", "MP4"},
               {"tone.wav", "WAV"},    {"movie.avi", "AVI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sample);
    const Bytes whole = Sample(c.Sample);
    Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3));
    Bytes corrupt = whole;
    for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 16; ++i)
      corrupt[i] = std::byte{0xA5};
    Volume volume;
    volume.Deleted("WHOLE", c.Extension, Range(100, ClustersFor(whole.size())), whole, 2004);
    volume.Deleted("CUT", c.Extension, Range(300, ClustersFor(truncated.size())), truncated, 2004);
    volume.Deleted("BAD", c.Extension, Range(500, ClustersFor(corrupt.size())), corrupt, 2004);
    volume.Open();
    const std::string dot = std::string(".") + c.Extension;
    EXPECT_EQ(CheckFileContent(volume.DeletedFile("_HOLE" + dot), kOwnedClusters).State,
              formats::CheckState::Verified);
    for (const auto& [name, bytes] : {std::pair{"_UT", &truncated}, std::pair{"_AD", &corrupt}}) {
      formats::SpanByteSource inMemory(*bytes);
      const formats::CheckResult expected = formats::CheckContent(c.Extension, inMemory);
      // A cut file always breaks; bytes changed in data no checksum covers may pass.
      if (bytes == &truncated) {
        ASSERT_EQ(expected.State, formats::CheckState::Broken) << name;
      }
      TFATFile& file = volume.DeletedFile(name + dot);
      EXPECT_EQ(CheckFileContent(file, kOwnedClusters, false), expected) << name;
      if (expected.State == formats::CheckState::Broken) {
        EXPECT_EQ(CheckText(file, expected), "broken at byte " + std::to_string(expected.BrokenAt));
      }
    }
    EXPECT_TRUE(volume.Untouched());
  }
}

// Lost files found by their signature get the length their format gives and are read whole;
// what lies inside a carved file is no lost file of its own.
TEST(CarvingTest, LostFilesGetTheirFormatsLength) {
  const struct Case {
    const char* Sample;
    const char* Detected;  // the extension the lost file is named with
  } cases[] = {{"photo.jpg", "JPG"},   {"picture.png", "PNG"}, {"still.gif", "GIF"},
               {"archive.zip", "ZIP"}, {"plain.pdf", "PDF"},   {"movie.mp4", "MP4"},
               {"movie.mov", "MOV"},   {"tone.wav", "WAV"},    {"movie.avi", "AVI"},
               {"picture.bmp", "BMP"}, {"tone.mp3", "MP3"},    {"document.docx", "ZIP"}};
  Volume volume;
  struct Placed {
    std::string Name;
    Bytes Data;
  };
  std::vector<Placed> placed;
  std::uint32_t at = 100;
  for (const Case& c : cases) {
    const Bytes data = Sample(c.Sample);
    volume.Place(at, data);
    // Not zeros after it: the length must come from the format.
    volume.Junk(at + ClustersFor(data.size()), 2, at);
    placed.push_back({"cluster " + std::to_string(at) + "." + c.Detected, data});
    at += ClustersFor(data.size()) + 5;
  }
  // A picture inside a lost archive's clusters starts a cluster of its own.
  TFATdrive& drive = volume.Open();
  test::SilentProgressView view;
  test::SteppingClock clock{1};
  disk::TStatusDialog progress{view, clock};
  recovery::FindLostData(drive, ClusterRange{2, drive.Geometry().ClusterCount + 1}, progress);
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.Name);
    TFATFile* file = test::FileAt(*drive.Lost(), p.Name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size, p.Data.size());
    EXPECT_EQ(drive.DefaultReadingMode(*file, false), kOwnedClusters);
    EXPECT_EQ(test::ReadAll(drive, *file, kOwnedClusters), p.Data);
  }
  EXPECT_EQ(drive.Lost()->Items->size(), placed.size());
  EXPECT_TRUE(volume.Untouched());
}

// A lost file read around the clusters of a live file written into its middle, and a signature
// inside a deleted file's clusters that is part of that file.
TEST(CarvingTest, CarvingReadsAroundOwners) {
  const Bytes png = Sample("picture.png");
  const Bytes jpeg = Sample("photo.jpg");
  const std::uint32_t clusters = ClustersFor(png.size());
  Volume volume;
  const auto pngAt = Join(Range(100, 4), Range(110, clusters - 4));
  volume.PlaceAcross(pngAt, png);
  volume.Live("LIVE", Range(104, 6), test::RandomBytes(6 * kCluster, 3));
  // A deleted archive whose second cluster starts like a JPEG.
  Bytes archive = test::RandomBytes(8 * kCluster, 4);
  std::copy(jpeg.begin(), jpeg.begin() + kCluster, archive.begin() + kCluster);
  volume.Deleted("ARCHIVE", "BIN", Range(300, 8), archive, 2004);
  TFATdrive& drive = volume.Open();
  test::SilentProgressView view;
  test::SteppingClock clock{1};
  disk::TStatusDialog progress{view, clock};
  recovery::FindLostData(drive, ClusterRange{2, drive.Geometry().ClusterCount + 1}, progress);
  TFATFile* file = test::FileAt(*drive.Lost(), "cluster 100.PNG");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size, png.size());
  EXPECT_EQ(test::ReadAll(drive, *file, kOwnedClusters), png);
  EXPECT_EQ(test::FileAt(*drive.Lost(), "cluster 301.JPG"), nullptr);
  EXPECT_TRUE(volume.Untouched());
}

}  // namespace
}  // namespace vestrand::fat
