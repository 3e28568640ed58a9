// The read cache as a device sees it: fills, hits, partial hits, ageing, slot choice, and what
// happens at the device's end, with two devices, and when a device goes away.
#include "disk/sector_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "disk/device.h"
#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::disk {
namespace {

using test::MemoryDisk;
using test::PatternImage;
using test::StampOf;

constexpr std::uint64_t kSectors = 10000;
constexpr std::uint32_t kBlock = 100;

class SectorCacheTest : public ::testing::Test {
 protected:
  SectorCacheTest() {
    AddDisk("/dev/sda", 128);
    AddDisk("/dev/sdb", 129);
    cache_.Enabled = true;
  }

  void AddDisk(const std::string& path, std::uint32_t number) {
    opener_.Add(path, test::DiskOf(PatternImage(kSectors), 512));
    entries_.push_back({number, path, platform::MediumKind::Fixed});
    layers_.Physical().SetEntries(entries_);
  }

  std::unique_ptr<TDevice> MakeDevice(std::uint32_t number) {
    auto device = std::make_unique<TDevice>(layers_, cache_);
    device->DriveNumber = number;
    device->SizeInSectors = kSectors;
    device->CacheBlock = kBlock;
    device->SetCaching(true);
    return device;
  }

  // Reads and checks that every sector delivered is the one asked for.
  bool Read(TDevice& device, std::int64_t sector, std::uint16_t count, bool prompt = false) {
    std::vector<std::byte> buffer(std::size_t{count} * 512);
    const bool ok = device.ReadSectors(sector, count, buffer, prompt);
    if (ok) {
      for (std::uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(StampOf(std::span(buffer).subspan(std::size_t{i} * 512, 512)),
                  static_cast<std::uint64_t>(sector) + i);
      }
    }
    return ok;
  }

  // The disk reads since the last call, as (first sector, sector count) pairs.
  std::vector<std::pair<std::uint64_t, std::size_t>> DiskReads(
      const std::string& path = "/dev/sda") {
    auto& reads = opener_.Disk(path).Reads;
    std::vector<std::pair<std::uint64_t, std::size_t>> result;
    for (const auto& read : reads)
      result.emplace_back(read.Offset / 512, read.Size / 512);
    reads.clear();
    return result;
  }

  using Reads = std::vector<std::pair<std::uint64_t, std::size_t>>;

  test::MemoryOpener opener_;
  test::ScriptedPrompts prompts_;
  SectorLayers layers_{prompts_, opener_.Opener()};
  SectorCache cache_;
  std::vector<LayerEntry> entries_;
};

TEST_F(SectorCacheTest, ReadsDirectlyUnlessBothSwitchesAreOn) {
  auto device = MakeDevice(128);
  cache_.Enabled = false;
  ASSERT_TRUE(Read(*device, 10, 2));
  EXPECT_EQ(DiskReads(), (Reads{{10, 2}}));
  cache_.Enabled = true;
  device->SetCaching(false);
  ASSERT_TRUE(Read(*device, 10, 2));
  EXPECT_EQ(DiskReads(), (Reads{{10, 2}}));
  EXPECT_EQ(cache_.Slots()[0].Owner, nullptr);
}

TEST_F(SectorCacheTest, AFillServesTheFollowingReadsFromMemory) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, 10, 1));
  EXPECT_EQ(DiskReads(), (Reads{{10, kBlock}}));
  const TCacheSlot& slot = cache_.Slots()[0];
  EXPECT_EQ(slot.Owner, device.get());
  EXPECT_EQ(slot.FirstSector, 10u);
  EXPECT_EQ(slot.LastSector, 10u + kBlock - 1);
  EXPECT_EQ(slot.Age, 15);

  ASSERT_TRUE(Read(*device, 50, 5));
  ASSERT_TRUE(Read(*device, 109, 1));
  EXPECT_TRUE(DiskReads().empty());
}

TEST_F(SectorCacheTest, APartialHitCopiesTheCachedPartAndFillsFromTheFirstMissingSector) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, 10, 1));
  DiskReads();
  ASSERT_TRUE(Read(*device, 105, 10));
  EXPECT_EQ(DiskReads(), (Reads{{110, kBlock}}));
}

TEST_F(SectorCacheTest, ARequestLongerThanAFillGetsTheRestByADirectRead) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, 10, 250));
  EXPECT_EQ(DiskReads(), (Reads{{10, kBlock}, {110, 150}}));

  opener_.Disk("/dev/sda").BadSectors = {400};
  EXPECT_FALSE(Read(*device, 300, 250)) << "the direct rest decides the result";
}

TEST_F(SectorCacheTest, FillsAreCutAtTheDeviceEndAndReadsPastItGoDirect) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, kSectors - 50, 10));
  EXPECT_EQ(DiskReads(), (Reads{{kSectors - 50, 50}}));
  EXPECT_EQ(cache_.Slots()[0].LastSector, kSectors - 1);

  // A read past the end fails, and is tried once more in pieces before it does.
  EXPECT_FALSE(Read(*device, kSectors, 1));
  EXPECT_EQ(DiskReads(), (Reads{{kSectors, 1}, {kSectors, 1}}));
  EXPECT_EQ(cache_.Slots()[1].Owner, nullptr) << "no fill for a sector outside the device";
}

TEST_F(SectorCacheTest, APartialHitAtTheDeviceEndReadsTheRestDirectly) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, kSectors - 10, 1));
  DiskReads();
  EXPECT_FALSE(Read(*device, kSectors - 5, 10));
  EXPECT_EQ(DiskReads(), (Reads{{kSectors, 5}, {kSectors, 5}}));
}

TEST_F(SectorCacheTest, TwoDevicesNeverSeeEachOthersSectors) {
  opener_.Add("/dev/sdb", test::DiskOf(PatternImage(kSectors), 512));
  // Make the second disk's data differ: its sector n carries stamp n + 1000000.
  auto& image = opener_.Disk("/dev/sdb").Image;
  for (std::uint64_t s = 0; s < kSectors; ++s) {
    const std::uint64_t stamp = s + 1000000;
    std::memcpy(image.data() + s * 512, &stamp, sizeof stamp);
  }
  auto a = MakeDevice(128);
  auto b = MakeDevice(129);
  std::vector<std::byte> buffer(512);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(a->ReadSectors(20, 1, buffer, false));
    EXPECT_EQ(StampOf(buffer), 20u);
    ASSERT_TRUE(b->ReadSectors(20, 1, buffer, false));
    EXPECT_EQ(StampOf(buffer), 1000020u);
  }
  EXPECT_EQ(DiskReads("/dev/sda").size(), 1u);
  EXPECT_EQ(DiskReads("/dev/sdb").size(), 1u);
}

TEST_F(SectorCacheTest, DestroyingADeviceEmptiesItsSlots) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, 10, 1));
  device.reset();
  EXPECT_EQ(cache_.Slots()[0].Owner, nullptr);
  EXPECT_EQ(cache_.Slots()[0].Age, 0);

  auto successor = MakeDevice(128);  // may well live at the same address
  DiskReads();
  ASSERT_TRUE(Read(*successor, 10, 1));
  EXPECT_EQ(DiskReads(), (Reads{{10, kBlock}}));
}

TEST_F(SectorCacheTest, SlotsAgeAndTheFirstLowestIsRefilled) {
  auto device = MakeDevice(128);
  const auto ages = [this] {
    std::vector<int> result;
    for (const auto& slot : cache_.Slots())
      result.push_back(slot.Age);
    return result;
  };
  // A miss ages every slot once, the fill's own lookup once more for all but the new slot.
  ASSERT_TRUE(Read(*device, 0, 1));
  EXPECT_EQ(ages(), (std::vector<int>{15, 0, 0, 0}));
  ASSERT_TRUE(Read(*device, 1000, 1));  // empty slots have age 0: the first of them is taken
  EXPECT_EQ(ages(), (std::vector<int>{13, 15, 0, 0}));
  ASSERT_TRUE(Read(*device, 2000, 1));
  ASSERT_TRUE(Read(*device, 3000, 1));
  EXPECT_EQ(ages(), (std::vector<int>{9, 11, 13, 15}));
  ASSERT_TRUE(Read(*device, 1, 1));  // a hit: +1 for its slot, -1 for the others
  EXPECT_EQ(ages(), (std::vector<int>{10, 10, 12, 14}));
  ASSERT_TRUE(Read(*device, 4000, 1));  // slots 0 and 1 tie at the lowest age: slot 0 goes
  EXPECT_EQ(cache_.Slots()[0].FirstSector, 4000u);
  EXPECT_EQ(cache_.Slots()[1].FirstSector, 1000u);
}

TEST(SectorCacheSlots, ChoosesTheFirstSlotWithTheLowestAge) {
  struct Case {
    std::array<std::uint8_t, 4> Ages;
    std::size_t Chosen;
  };
  for (const Case c : {Case{{15, 15, 15, 15}, 0}, Case{{15, 3, 3, 15}, 1}, Case{{7, 9, 0, 0}, 2},
                       Case{{15, 15, 15, 14}, 3}}) {
    std::array<TCacheSlot, SectorCache::kSlotCount> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i)
      slots[i].Age = c.Ages[i];
    EXPECT_EQ(SectorCache::ChooseSlotToRefill(slots), c.Chosen);
  }
}

TEST_F(SectorCacheTest, AFailedFillLeavesTheSlotAsItWasAndOnlyTheDirectReadAsks) {
  auto device = MakeDevice(128);
  ASSERT_TRUE(Read(*device, 10, 1));  // slot 0 holds 10..109 and will be the one refilled
  for (std::int64_t s : {2000, 3000, 4000})
    ASSERT_TRUE(Read(*device, s, 1));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Read(*device, 3000, 1));  // slot 0 is now the oldest
  ASSERT_EQ(cache_.ChooseSlotToRefill(), 0u);

  opener_.Disk("/dev/sda").BadSectors = {5050};
  prompts_.Answer(ReadErrorAnswer::Abort);  // a failed fill is quiet; the direct read asks
  EXPECT_FALSE(Read(*device, 5050, 1, true));
  EXPECT_EQ(prompts_.Asked().size(), 1u);

  EXPECT_EQ(cache_.Slots()[0].Owner, device.get());
  EXPECT_EQ(cache_.Slots()[0].FirstSector, 10u);
  DiskReads();
  ASSERT_TRUE(Read(*device, 10, 100)) << "the old contents are intact";
  EXPECT_TRUE(DiskReads().empty());
}

}  // namespace
}  // namespace vestrand::disk
