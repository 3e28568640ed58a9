/*
 * Checks how slider positions from 0 to 50 map to clusters and sectors, how sectors map back, and
 * how inclusive ranges are worded as sizes.
 */
#include "disk/ranges.h"

#include <gtest/gtest.h>

namespace vestrand::disk {
namespace {

TEST(Ranges, ClusterSlidersSpanTheVolume) {
  struct Case {
    int Position;
    std::uint32_t Clusters;
    std::uint64_t Start;
    std::uint64_t End;
  };
  // Clusters count from 2, so the start is 2 plus Position / 50 of Clusters - 2, and the end is
  // one more. Under two clusters that span counts as 0.
  for (const Case c : {Case{0, 100000, 2, 3}, Case{50, 100000, 100000, 100001},
                       Case{25, 100002, 50002, 50003},           // half of 100000 exactly
                       Case{1, 101, 4, 5},                       // 1/50 of 99 = 1.98 rounds to 2
                       Case{30, 0, 2, 3}, Case{50, 1, 2, 3}}) {  // damaged: under two clusters
    EXPECT_EQ(StartClusterAt(c.Position, c.Clusters), c.Start) << c.Position;
    EXPECT_EQ(EndClusterAt(c.Position, c.Clusters), c.End) << c.Position;
  }
}

TEST(Ranges, ClusterRangeSizeInWholeMegabytes) {
  // Both ends count: 100000 clusters of 8192 bytes are 781.25 MB.
  EXPECT_EQ(ClusterRangeSizeText(2, 100001, 8192), "781 MB");
  EXPECT_EQ(ClusterRangeSizeText(2, 129, 4096), "0 MB") << "half a megabyte rounds to even";
  EXPECT_EQ(ClusterRangeSizeText(2, 385, 4096), "2 MB") << "1.5 rounds to even";
}

TEST(Ranges, SectorSlidersAndSizes) {
  EXPECT_EQ(SectorRangeSizeText(0, 79999, 512), "39.06 MB");
  EXPECT_EQ(SectorRangeSizeText(0, 2097151, 512), "1.00 GB") << "1024 MB is not below 1000";
  EXPECT_EQ(SliderPositionOf(79999, 80000), 50);
  EXPECT_EQ(SliderPositionOf(0, 80000), 0);
  EXPECT_EQ(SectorAt(50, 80000), 79999u);
  EXPECT_EQ(SectorAt(0, 80000), 0u);
  EXPECT_EQ(SliderPositionOf(5, 0), 0) << "an empty device";
}

}  // namespace
}  // namespace vestrand::disk
