// The cluster chain walker: the step in each reading mode and every way a chain ends, walks over
// chains that loop, and seeks that land where a read from the start would, far into long chains
// too.
#include "fat/cluster_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "fat/file_content.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"

namespace vestrand::fat {
namespace {

using test::FatImage;
using test::FatLayout;

// What a read from the first byte on gives, without a seek.
std::vector<std::byte> ReadFromStart(TFATdrive& drive, std::uint8_t mode, std::uint32_t first,
                                     std::uint32_t size) {
  TFATStream stream(drive, mode, size, first);
  std::vector<std::byte> bytes(stream.Size());
  std::size_t done = 0;
  while (const std::size_t got = stream.Read(std::span(bytes).subspan(done)))
    done += got;
  bytes.resize(done);
  return bytes;
}

// Up to count bytes a stream gives after a seek to offset (fewer where the data ends).
std::vector<std::byte> ReadAfterSeek(TFATStream& stream, std::uint32_t offset, std::size_t count) {
  std::vector<std::byte> bytes(count);
  if (stream.Seek(offset, SeekOrigin::Begin) != offset) return {};
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = stream.Read(std::span(bytes).subspan(done));
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

// The bytes of data from offset on, at most count of them.
std::vector<std::byte> Slice(const std::vector<std::byte>& data, std::size_t offset,
                             std::size_t count) {
  if (offset >= data.size()) return {};
  const auto from = data.begin() + static_cast<std::ptrdiff_t>(offset);
  return {from, from + static_cast<std::ptrdiff_t>(std::min(count, data.size() - offset))};
}

class SeeksOnImages : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(SeeksOnImages, LandWhereAReadFromTheStartWouldInEveryMode) {
  test::TestEngine engine;
  engine.OpenImageFile(GetParam());
  TFATdrive& drive = engine.Drive();
  // What a read needs of each file; the walks below read folders again and free their items.
  struct File {
    std::string Name;
    std::uint32_t FirstCluster;
    std::uint32_t Size;
  };
  std::vector<File> files;
  const auto collect = [&](disk::TCustomItem& item) {
    if (auto* file = dynamic_cast<TFATFile*>(&item); file != nullptr && file->Size > 0) {
      files.push_back({file->DisplayName(), file->FirstCluster, file->Size});
    }
    return true;
  };
  drive.Root()->ForEachItem(collect, false, true, false);
  drive.Deleted()->ForEachItem(collect, true, true, true);
  ASSERT_GT(files.size(), 10u);
  const std::uint32_t cluster = drive.Geometry().BytesPerCluster;
  for (const File& file : files) {
    for (const std::uint8_t mode : {drive.ChainMode(), kConsecutiveClusters, kOwnedClusters}) {
      SCOPED_TRACE(file.Name + " in mode " + std::to_string(mode));
      const auto whole = ReadFromStart(drive, mode, file.FirstCluster, file.Size);
      // Either side of every cluster boundary, from the end back to the start and on again.
      std::vector<std::uint32_t> offsets;
      for (std::uint64_t at = 0; at <= file.Size; at += cluster) {
        for (const std::uint64_t o : {at, at + 1, at + cluster - 1}) {
          if (o < file.Size) offsets.push_back(static_cast<std::uint32_t>(o));
        }
      }
      std::vector<std::uint32_t> order(offsets.rbegin(), offsets.rend());
      order.insert(order.end(), offsets.begin(), offsets.end());
      TFATStream stream(drive, mode, file.Size, file.FirstCluster);
      for (const std::uint32_t offset : order) {
        EXPECT_EQ(ReadAfterSeek(stream, offset, 300), Slice(whole, offset, 300)) << "at " << offset;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MadeByTheTools, SeeksOnImages,
                         ::testing::Values(test::kTestImages / "fat12.img",
                                           test::kTestImages / "fat16.img",
                                           test::kTestImages / "fat32.img",
                                           test::kTestImages / "used-fat32.img"),
                         [](const auto& test) {
                           std::string name = test.param.stem().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

FatLayout Fat16(std::uint32_t clusters = 5000) {
  FatLayout layout;
  layout.Bits = 16;
  layout.SectorsPerCluster = 1;
  layout.ClusterCount = clusters;
  return layout;
}

// A volume with one file in the root folder, its data written along clusters and chained.
struct ChainedFile {
  FatImage Image;
  std::vector<std::uint32_t> Clusters;
  std::vector<std::byte> Data;

  ChainedFile(FatLayout layout, std::vector<std::uint32_t> clusters)
      : Image(layout),
        Clusters(std::move(clusters)),
        Data(test::RandomBytes(Clusters.size() * Image.BytesPerCluster(), 11)) {
    Image.WriteAcross(Clusters, Data);
    Image.Chain(Clusters);
    Image.AppendRecords(
        0, {test::ShortRecord({test::ShortName("LONG", "BIN"), test::kAttrArchive, Clusters.front(),
                               static_cast<std::uint32_t>(Data.size())})});
  }
};

TEST(ClusterChain, ASeekFarIntoALongChainStartsFromAClusterItMetBefore) {
  // 4000 clusters in pairs swapped (11, 10, 13, 12, ...): the chain is no run of consecutive
  // clusters, and the entries of its later clusters lie far from the table's first sector.
  std::vector<std::uint32_t> clusters(4000);
  for (std::uint32_t i = 0; i < clusters.size(); ++i)
    clusters[i] = 10 + (i ^ 1u);
  ChainedFile volume(Fat16(), clusters);
  test::TestEngine engine;
  test::MemoryDisk& disk = engine.OpenImage(volume.Image.Image());
  TFATdrive& drive = engine.Drive();
  const std::uint64_t firstTableByte = std::uint64_t{volume.Image.ReservedSectors()} * 512;
  const auto readsFirstTableSector = [&](std::size_t from) {
    return std::any_of(disk.Reads.begin() + static_cast<std::ptrdiff_t>(from), disk.Reads.end(),
                       [&](const test::MemoryDisk::Read& read) {
                         return read.Offset <= firstTableByte &&
                                firstTableByte < read.Offset + read.Size;
                       });
  };
  TFATStream stream(drive, 1, static_cast<std::uint32_t>(volume.Data.size()), clusters.front());
  std::size_t mark = disk.Reads.size();
  EXPECT_EQ(ReadAfterSeek(stream, 3000 * 512 + 7, 100), Slice(volume.Data, 3000 * 512 + 7, 100));
  ASSERT_TRUE(readsFirstTableSector(mark)) << "the first seek walks from the first cluster";

  mark = disk.Reads.size();
  for (const std::uint32_t cluster : {2500u, 3500u, 2049u, 3999u}) {
    const std::uint32_t offset = cluster * 512 + 3;
    EXPECT_EQ(ReadAfterSeek(stream, offset, 600), Slice(volume.Data, offset, 600)) << cluster;
  }
  EXPECT_FALSE(readsFirstTableSector(mark));
}

TEST(ClusterChain, AStepEndsAtEveryEntryThatLinksNowhere) {
  struct Case {
    const char* Name;
    std::uint8_t Mode;
    std::uint32_t From;
    std::optional<std::uint32_t> Link;  // the entry of From; none: its table sector fails
    ClusterStep Step;
  };
  const Case cases[] = {
      {"link", 1, 11, 40, {40, ChainEnd::None}},
      {"free", 1, 11, 0, {11, ChainEnd::FreeEntry}},
      {"bad", 1, 11, 0xFFF7, {11, ChainEnd::BadEntry}},
      {"end", 1, 11, 0xFFF8, {11, ChainEnd::EndOfChain}},
      {"reserved", 1, 11, 1, {11, ChainEnd::OutsideVolume}},
      {"past the last cluster", 1, 11, 5002, {11, ChainEnd::OutsideVolume}},
      {"the last cluster", 1, 11, 5001, {5001, ChainEnd::None}},
      {"unreadable table", 1, 11, std::nullopt, {11, ChainEnd::UnreadableTable}},
      {"copy 2", 2, 11, 0, {12, ChainEnd::None}},  // copy 2 keeps 11 -> 12
      {"consecutive", kConsecutiveClusters, 11, 0, {12, ChainEnd::None}},
      {"consecutive, last cluster", kConsecutiveClusters, 5001, 0, {5001, ChainEnd::EndOfVolume}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FatImage image(Fat16());
    if (c.Mode == 2) image.Chain({c.From, c.From + 1}, 2);
    image.Chain({100, 101}, 1);  // some chain, so the table is in use
    image.SetEntry(c.From, c.Link.value_or(0), 1);
    test::TestEngine engine;
    test::MemoryDisk& disk = engine.OpenImage(image.Image());
    if (!c.Link) {
      disk.BadSectors = {image.ReservedSectors() + c.From * 2 / 512};
      engine.Prompts.Answer(disk::ReadErrorAnswer::Ignore);  // zeros: still unknown
    }
    const ClusterStep step = ClusterChain(engine.Drive(), c.Mode).Step(c.From);
    EXPECT_EQ(step.Next, c.Step.Next);
    EXPECT_EQ(step.End, c.Step.End);
  }
}

TEST(ClusterChain, AWalkAlongATableChainTakesEachClusterOnce) {
  struct Case {
    const char* Name;
    std::vector<std::uint32_t> Chain;
    std::uint32_t LastLink;  // the last cluster's entry
    ClusterExtents Walked;
  };
  const Case cases[] = {
      {"back to the start", {10, 11, 12}, 10, {{10, 3}}},
      {"back into the middle", {20, 30, 31, 32}, 30, {{20, 1}, {30, 3}}},
      {"onto itself", {40}, 40, {{40, 1}}},
      {"ends", {50, 51, 60}, 0xFFFF, {{50, 2}, {60, 1}}},
      {"into a free entry", {70, 71}, 72, {{70, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FatImage image(Fat16());
    image.Chain(c.Chain);
    image.SetEntry(c.Chain.back(), c.LastLink);
    test::TestEngine engine;
    engine.OpenImage(image.Image());
    const ClusterChain chain(engine.Drive(), 1);
    EXPECT_EQ(chain.FollowTable(c.Chain.front(), 0, [](std::uint32_t) { return true; }), c.Walked);
  }
  // The walk ends where the caller stops taking clusters.
  FatImage image(Fat16());
  image.Chain({10, 11, 12, 13});
  test::TestEngine engine;
  engine.OpenImage(image.Image());
  EXPECT_EQ(
      ClusterChain(engine.Drive(), 1).FollowTable(10, 0, [](std::uint32_t c) { return c != 12; }),
      (ClusterExtents{{10, 2}}));
}

}  // namespace
}  // namespace vestrand::fat
