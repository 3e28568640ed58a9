// The engine as one object: the read cache its settings switch reaches the devices it lists, and
// each engine reads through a cache of its own.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/device.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::engine {
namespace {

constexpr std::uint64_t kSectors = 4096;
constexpr std::uint32_t kBlock = 64;  // sectors a cache fill reads
const std::string kImage = "memory:disk";

disk::EngineSettings WithCache(bool enabled) {
  disk::EngineSettings settings;
  settings.EnableCache = enabled;
  return settings;
}

// An engine over one pattern image held in memory, listed by the device scan, whose device has
// its own caching switched on as the lost data scan switches it.
class EngineOnDisk {
 public:
  explicit EngineOnDisk(bool enableCache)
      : engine_({.Prompts = prompts_,
                 .Debug = log_,
                 .Settings = WithCache(enableCache),
                 .Opener = memory_.Opener(),
                 .Clock = clock_}) {
    memory_.Add(kImage, test::DiskOf(test::PatternImage(kSectors)));
    (void)engine_.Layers().Images().AddEntry(kImage);
    disk::ScanOptions options;
    options.IncludeSystemDevices = false;
    (void)engine_.Devices().Scan(options);
    disk::TDevice& device = Device();
    // The scan measured the device against a clock that runs fast; a fill of a fixed size makes
    // the reads below predictable.
    device.CacheBlock = kBlock;
    device.SetCaching(true);
  }

  [[nodiscard]] Engine& Get() { return engine_; }
  [[nodiscard]] disk::TDevice& Device() { return engine_.Devices().Items(0); }

  // Reads one sector, checks it is the one asked for, and returns how many reads reached the disk.
  std::size_t DiskReadsFor(std::uint64_t sector) {
    auto& reads = memory_.Disk(kImage).Reads;
    reads.clear();
    std::vector<std::byte> buffer(512);
    EXPECT_TRUE(Device().ReadSectors(static_cast<std::int64_t>(sector), 1, buffer, false));
    EXPECT_EQ(test::StampOf(buffer), sector);
    return reads.size();
  }

 private:
  test::MemoryOpener memory_;
  test::ScriptedPrompts prompts_;
  disk::DebugLog log_;
  test::SteppingClock clock_{200};
  Engine engine_;
};

TEST(EngineTest, TheCacheSwitchOfTheSettingsReachesTheDevicesItLists) {
  struct Case {
    bool AtStart;
    std::optional<bool> AfterOpening;  // settings given once the device is listed
    bool Cached;
  };
  const Case cases[] = {
      {false, std::nullopt, false},
      {true, std::nullopt, true},
      {false, true, true},
      {true, false, false},
  };
  for (const Case& c : cases) {
    EngineOnDisk engine(c.AtStart);
    if (c.AfterOpening) engine.Get().SetSettings(WithCache(*c.AfterOpening));
    const std::string which = "cache " + std::to_string(c.AtStart) + " then " +
                              (c.AfterOpening ? std::to_string(*c.AfterOpening) : "unchanged");
    EXPECT_EQ(engine.DiskReadsFor(10), 1u) << which;
    EXPECT_EQ(engine.DiskReadsFor(11), c.Cached ? 0u : 1u) << which;
    EXPECT_EQ(engine.Get().Settings().EnableCache, c.Cached) << which;
  }
}

TEST(EngineTest, ChangingOneSettingKeepsTheOthers) {
  EngineOnDisk engine(true);
  engine.Get().ChangeSettings([](disk::EngineSettings& settings) { settings.OemCodePage = 932; });
  EXPECT_EQ(engine.Get().Settings().OemCodePage, 932u);
  EXPECT_EQ(engine.Get().Context().settings.OemCodePage, 932u) << "the operations read the same";
  (void)engine.DiskReadsFor(10);
  EXPECT_EQ(engine.DiskReadsFor(11), 0u) << "the cache stays on";
}

TEST(EngineTest, TwoEnginesDoNotShareACache) {
  EngineOnDisk first(true);
  EngineOnDisk second(true);
  ASSERT_EQ(first.DiskReadsFor(0), 1u);
  // Enough fills of the second engine's device to take every slot of a cache the two shared.
  for (std::uint64_t block = 1; block <= 2 * disk::SectorCache::kSlotCount; ++block) {
    ASSERT_EQ(second.DiskReadsFor(block * kBlock), 1u);
  }
  EXPECT_EQ(first.DiskReadsFor(1), 0u) << "the first engine's fill is still in its cache";
}

}  // namespace
}  // namespace vestrand::engine
