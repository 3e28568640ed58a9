// --find-drives: the volumes of a disk whose partition table or boot sectors are gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

using ::testing::HasSubstr;

TEST(CliDriveSearch, FindsTheVolumesOfAWipedTableAndNumbersThem) {
  const auto image = kTestImages / "lost-table.img";
  ImageGuard guard({image});
  const auto none = RunCli({"drives", "--json", image});
  ASSERT_EQ(none.ExitCode, 0) << none.Err;
  EXPECT_TRUE(nlohmann::json::parse(none.Out).empty()) << "the table is gone";

  const auto result = RunCli({"drives", "--json", "--find-drives=0-204799", image});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto drives = nlohmann::json::parse(result.Out);
  ASSERT_EQ(drives.size(), 3u);
  for (const auto& drive : drives) {
    EXPECT_EQ(drive["lost"], true);
    EXPECT_EQ(drive["rebuilt"], false);
  }
  EXPECT_EQ(drives[2]["base_sector"], 122880);

  const auto cat = RunCli({"cat", "--find-drives=0-204799", "--drive", "3", image,
                           "Root/Notizen/logical-two.txt"});
  EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
  EXPECT_EQ(cat.Out, FileText(image.string() + ".files/7/Notizen/logical-two.txt"));
}

TEST(CliDriveSearch, RebuildsVolumesWithoutBootSectors) {
  const auto image = kTestImages / "lost-boot.img";
  ImageGuard guard({image});
  const auto result = RunCli({"drives", "--json", "--find-drives", image});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto drives = nlohmann::json::parse(result.Out);
  ASSERT_EQ(drives.size(), 2u) << "the offered range ends at sector 100000";
  EXPECT_EQ(drives[0]["name"], "DRIVE (without BootSec)");
  EXPECT_EQ(drives[0]["rebuilt"], true);
  EXPECT_EQ(drives[0]["fat_type"], 16);
  EXPECT_EQ(drives[1]["fat_type"], 32);
}

TEST(CliDriveSearch, ARangeMustBeTwoNumbers) {
  const auto result = RunCli({"drives", "--find-drives=abc", kTestImages / "lost-boot.img"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_THAT(result.Err, HasSubstr("give the sectors as FIRST-LAST"));
}

}  // namespace
}  // namespace vestrand::test
