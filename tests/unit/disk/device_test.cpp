/*
 * Checks a device's sector reads and the tuning of its cache block against an in-memory disk that
 * logs each read. MakeDevice registers a patterned disk under a path, makes that path drive 1 of
 * the chosen access layer, and sets the same geometry on the device. The tests then compare the
 * device's fields and buffers with the disk's log of reads, which shows whether a call reached the
 * disk at all.
 */
#include "disk/device.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::disk {
namespace {

using test::PatternImage;

class DeviceTest : public ::testing::Test {
 protected:
  TDevice& MakeDevice(std::uint64_t sectors, std::uint32_t bytesPerSector = 512,
                      DeviceAccess access = DeviceAccess::Physical) {
    opener_.Add("/dev/sda", test::DiskOf(PatternImage(sectors, bytesPerSector), bytesPerSector));
    layers_.Layer(access).SetEntries({{1, "/dev/sda", platform::MediumKind::Fixed}});
    device_ = std::make_unique<TDevice>(layers_, cache_);
    device_->AccessMethod = access;
    device_->DriveNumber = 1;
    device_->SizeInSectors = sectors;
    device_->BytesPerSector = bytesPerSector;
    return *device_;
  }

  // Order matters here: layers_ is built from prompts_ and opener_, and device_ gets layers_ and
  // cache_. Being last, device_ is destroyed first, while both still exist.
  test::MemoryOpener opener_;
  test::ScriptedPrompts prompts_;
  SectorLayers layers_{prompts_, opener_.Opener()};
  SectorCache cache_;
  std::unique_ptr<TDevice> device_;
};

// The result is ten times the reads that fit, capped at a slot of 2 MiB: 4096 sectors of 512 bytes
// or 512 sectors of 4096. In the fast case 410 reads are enough, as 4100 exceeds 4096; with the
// first read of sector 0 that gives the limit of 411.
TEST_F(DeviceTest, TuningSetsTenTimesTheReadsOf100Milliseconds) {
  struct Case {
    const char* Label;
    std::uint64_t Sectors;
    std::uint32_t BytesPerSector;
    test::SteppingClock Clock;
    std::uint32_t Expected;
  };
  Case cases[] = {
      // 1 ms per reading: 99 reads fit before the clock passes 100 ms.
      {"plain", 4096, 512, test::SteppingClock(1), 990},
      {"capped at one slot", 4096, 4096, test::SteppingClock(1), 512},
      {"slower than 100 ms a read", 4096, 512, test::SteppingClock(200), 1},
      {"too small to cache", 2047, 512, test::SteppingClock(1), 0},
      // A fast device: the measurement stops once ten times its reads fill a slot.
      {"fast", 2048, 512, test::SteppingClock(1, 50), 4096},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TDevice& device = MakeDevice(c.Sectors, c.BytesPerSector);
    device.TuneCacheBlock(c.Clock);
    EXPECT_EQ(device.CacheBlock, c.Expected);
    EXPECT_LE(opener_.Disk("/dev/sda").Reads.size(), 411u) << "no reads beyond a slot's worth";
  }
}

TEST_F(DeviceTest, TuningMeasuresTheDiskItselfAndLeavesCachingOff) {
  TDevice& device = MakeDevice(4096);
  cache_.Enabled = true;
  device.CacheBlock = 100;
  device.SetCaching(true);
  device.TuneCacheBlock(test::SteppingClock(1));
  EXPECT_FALSE(device.CacheEnabled);
  EXPECT_EQ(opener_.Disk("/dev/sda").Reads.size(), 100u) << "sector 0, then 99 timed reads";
  // An empty first slot shows that the timed reads bypassed the cache, although it was switched on
  // beforehand.
  EXPECT_EQ(cache_.Slots()[0].Owner, nullptr);
}

TEST_F(DeviceTest, ADeviceWhoseFirstSectorFailsIsNeverCached) {
  TDevice& device = MakeDevice(4096);
  opener_.Disk("/dev/sda").BadSectors = {0};
  device.TuneCacheBlock(test::SteppingClock(1));
  EXPECT_EQ(device.CacheBlock, 0u);
  EXPECT_TRUE(prompts_.Asked().empty()) << "the measurement never asks";
}

TEST_F(DeviceTest, RefusesBuffersTooSmallAndNegativeSectors) {
  TDevice& device = MakeDevice(100);
  std::vector<std::byte> small(511);
  EXPECT_FALSE(device.ReadSectors(0, 1, small, false));
  // The 0x55 fill makes the clearing visible: a negative sector is refused, yet the buffer comes
  // back zeroed.
  std::vector<std::byte> buffer(512, std::byte{0x55});
  EXPECT_FALSE(device.ReadSectors(-1, 1, buffer, false));
  EXPECT_EQ(buffer[0], std::byte{0});
  EXPECT_TRUE(opener_.Disk("/dev/sda").Reads.empty());
}

TEST_F(DeviceTest, CountsSectorsDeliveredAsZeros) {
  TDevice& device = MakeDevice(100);
  opener_.Disk("/dev/sda").BadSectors = {3, 4};
  prompts_.Answer(ReadErrorAnswer::Ignore);
  std::vector<std::byte> buffer(10 * 512);
  ASSERT_TRUE(device.ReadSectors(0, 10, buffer, true));
  EXPECT_EQ(device.ZeroFilledSectors(), 2u);
}

TEST_F(DeviceTest, ReadsWithItsOwnSectorSize) {
  TDevice& device = MakeDevice(64, 4096, DeviceAccess::Image);
  std::vector<std::byte> buffer(3 * 4096);
  ASSERT_TRUE(device.ReadSectors(7, 3, buffer, false));
  for (std::size_t i = 0; i < 3; ++i) {
    // The stamp depends on the offset used: sector 7 starts at byte 28672 with 4096-byte sectors,
    // but would start at 3584 with 512-byte ones.
    EXPECT_EQ(test::StampOf(std::span(buffer).subspan(i * 4096, 4096)), 7 + i);
  }
}

}  // namespace
}  // namespace vestrand::disk
