// --find-drives: the volumes of a disk whose partition table or boot sectors are gone, and the
// partition table script that --sfdisk prints for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each drive's first sector and size, as drives --json lists them.
std::vector<std::pair<std::int64_t, std::uint64_t>> Places(const nlohmann::json& drives) {
  std::vector<std::pair<std::int64_t, std::uint64_t>> places;
  for (const auto& drive : drives) {
    places.emplace_back(drive["base_sector"].get<std::int64_t>(),
                        drive["sector_count"].get<std::uint64_t>());
  }
  return places;
}

// Takes the first two numbers of each line as first sector and size, and ignores whatever follows
// them. Lines that do not start with two numbers, such as blank ones, are skipped, so a missing
// file gives an empty list.
std::vector<std::pair<std::int64_t, std::uint64_t>> LayoutPlaces(const fs::path& layout) {
  std::vector<std::pair<std::int64_t, std::uint64_t>> places;
  std::ifstream in(layout);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::pair<std::int64_t, std::uint64_t> place;
    if (fields >> place.first >> place.second) places.push_back(place);
  }
  return places;
}

TEST(CliDriveSearch, FindsTheVolumesOfAWipedTableAndNumbersThem) {
  const auto image = kTestImages / "lost-table.img";
  ImageGuard guard({image});
  // The baseline: without a search the command succeeds but lists nothing, so the drives found
  // below can only come from --find-drives.
  const auto none = RunCli({"drives", "--json", image});
  ASSERT_EQ(none.ExitCode, 0) << none.Err;
  EXPECT_TRUE(nlohmann::json::parse(none.Out).empty()) << "the table is gone";

  // Both ends of the range count, so this covers 204,800 sectors. The last expected volume ends
  // exactly there: 122880 + 81920 = 204800, which makes 204799 its last sector.
  const auto result = RunCli({"drives", "--json", "--find-drives=0-204799", image});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto drives = nlohmann::json::parse(result.Out);
  ASSERT_EQ(drives.size(), 3u);
  for (const auto& drive : drives) {
    EXPECT_EQ(drive["lost"], true);
    EXPECT_EQ(drive["rebuilt"], false);
  }
  // The sizes their boot sectors give.
  EXPECT_EQ(Places(drives), (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                                {2048, 16384}, {28672, 81920}, {122880, 81920}}));

  // The search option is repeated because drive 3 exists only in the list that the search builds.
  // It is the volume at sector 122880, the third one above.
  const auto cat = RunCli(
      {"cat", "--find-drives=0-204799", "--drive", "3", image, "Root/Notizen/logical-two.txt"});
  EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
  EXPECT_EQ(cat.Out, FileText(image.string() + ".files/7/Notizen/logical-two.txt"));
}

TEST(CliDriveSearch, WithoutARangeTheWholeDiskIsSearched) {
  // The third volume lies past sector 100,000, where the window's first offer ends.
  const auto image = kTestImages / "lost-boot.img";
  ImageGuard guard({image});
  const auto result = RunCli({"drives", "--json", "--find-drives", image});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto drives = nlohmann::json::parse(result.Out);
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0]["name"], "DRIVE (without BootSec)");
  EXPECT_EQ(drives[0]["rebuilt"], true);
  EXPECT_EQ(drives[0]["fat_type"], 16);
  EXPECT_EQ(drives[1]["fat_type"], 32);
  EXPECT_EQ(drives[2]["base_sector"], 190464);
  // The exact sizes are left open here, but a volume must not come back with a size of zero, even
  // when its boot sector had to be rebuilt.
  for (const auto& drive : drives)
    EXPECT_GT(drive["sector_count"].get<std::uint64_t>(), 0u);
}

TEST(CliDriveSearch, ARangeMustBeTwoNumbersInOrderInsideTheDisk) {
  const auto image = kTestImages / "lost-boot.img";  // 327,680 sectors
  ImageGuard guard({image});
  // Malformed text comes first, then a reversed range, then ranges that leave the disk. With
  // 327,680 sectors the last one is 327679, so 0-327680 is too long by a single sector.
  const struct {
    const char* Range;
    const char* Says;
  } cases[] = {
      {"abc", "give the sectors as FIRST-LAST, e.g. 0-327679"},
      {"100-", "give the sectors as FIRST-LAST"},
      {"-5", "give the sectors as FIRST-LAST"},
      {"1-2-3", "give the sectors as FIRST-LAST"},
      {"500-20", "the first sector is above the last"},
      {"0-327680", "has sectors 0 to 327679"},
      {"400000-500000", "has sectors 0 to 327679"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Range);
    // The range is joined to the option with an equals sign, so a value such as -5 reaches the
    // range check as part of the same argument.
    const auto result = RunCli({"drives", std::string("--find-drives=") + c.Range, image});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_THAT(result.Err, HasSubstr(c.Says));
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_TRUE(result.Out.empty()) << "nothing listed";
  }
  // First and last may be equal: a range of one sector at the very end of the disk is accepted,
  // and finding no volume there would not be an error.
  EXPECT_EQ(RunCli({"drives", "--find-drives=327679-327679", image}).ExitCode, 0)
      << "the last sector alone";
}

// The script --sfdisk prints, applied with sfdisk to a copy of the disk (never to the fixture),
// gives a partition table whose drives lie where the search found them.
TEST(CliDriveSearch, TheSfdiskScriptRestoresTheDriveList) {
  // Extended says whether the script must contain a type=5 entry, the MBR type of an extended
  // partition. The check works both ways, so the other cases fail if such an entry turns up.
  const struct {
    const char* Image;
    const char* Label;
    bool Extended;
  } cases[] = {
      {"three-a-all.img", "label: dos", false},     // every boot sector rebuilt
      {"three-b-middle.img", "label: dos", false},  // one rebuilt between two found
      {"six-lost.img", "label: dos", true},         // logical volumes in an extended partition
      {"gpt-lost-table.img", "label: gpt", false},  // the backup GPT header tells
  };
  const fs::path work = fs::path(::testing::TempDir()) / "sfdisk-restore";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Image);
    const fs::path image = kTestImages / c.Image;
    ImageGuard guard({image});
    const auto found = RunCli({"drives", "--json", "--find-drives", image});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    const auto places = Places(nlohmann::json::parse(found.Out));
    // Without this, a search that found nothing and a restored table with no drives would compare
    // as equal and the case would pass.
    ASSERT_FALSE(places.empty());

    const auto script = RunCli({"drives", "--find-drives", "--sfdisk", image});
    ASSERT_EQ(script.ExitCode, 0) << script.Err;
    EXPECT_THAT(script.Out, HasSubstr(c.Label));
    EXPECT_EQ(script.Out.find("type=5") != std::string::npos, c.Extended) << script.Out;

    // Every case starts with an empty folder, because copy_file without options fails when the
    // target exists. It also clears what a run stopped by an ASSERT left behind.
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path copy = work / "disk.img";
    const fs::path scriptFile = work / "table.sfdisk";
    fs::copy_file(image, copy);
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before sfdisk reads it.
    std::ofstream(scriptFile) << script.Out;
    // The second sh fills $0, so the copy is $1 and the script is $2. Passing the paths as
    // arguments keeps spaces in them harmless, and exec makes the exit code that of sfdisk itself.
    const auto applied = RunProcess({"sh", "-c", "exec sfdisk --quiet \"$1\" < \"$2\"", "sh",
                                     copy.string(), scriptFile.string()});
    ASSERT_EQ(applied.ExitCode, 0) << applied.Err << script.Out;

    // No --find-drives here: the drives must now come from the partition table just written, in
    // the same order and with the same sizes as the search gave.
    const auto restored = RunCli({"drives", "--json", copy});
    ASSERT_EQ(restored.ExitCode, 0) << restored.Err;
    EXPECT_EQ(Places(nlohmann::json::parse(restored.Out)), places) << script.Out;
  }
  fs::remove_all(work);
}

TEST(CliDriveSearch, SixVolumesOfAWipedTableAreFoundAtTheirPlaces) {
  const auto image = kTestImages / "six-lost.img";
  ImageGuard guard({image});
  const auto result = RunCli({"drives", "--json", "--find-drives", image});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  // The comparison covers order as well as values, so the layout file has to list the volumes in
  // the order in which the drives are listed.
  EXPECT_EQ(Places(nlohmann::json::parse(result.Out)), LayoutPlaces(image.string() + ".layout"));
}

// The two refusals have different exit codes: 2 when the arguments are wrong, 1 when the arguments
// are fine but the image yields no volume. In the second case no script header may reach the
// output, where it could be piped into sfdisk.
TEST(CliDriveSearch, TheSfdiskScriptIsForOneDiskWithVolumes) {
  const auto image = kTestImages / "three-a-all.img";
  ImageGuard guard({image, kTestImages / "six-lost.img"});
  const auto two = RunCli({"drives", "--sfdisk", image, kTestImages / "six-lost.img"});
  EXPECT_EQ(two.ExitCode, 2);
  EXPECT_THAT(two.Err, HasSubstr("name one disk or image"));
  const auto none = RunCli({"drives", "--sfdisk", image});
  EXPECT_EQ(none.ExitCode, 1) << "no table and no search: no volume";
  EXPECT_THAT(none.Err, HasSubstr("no FAT volume"));
  EXPECT_THAT(none.Out, Not(HasSubstr("label:")));
}

}  // namespace
}  // namespace vestrand::test
