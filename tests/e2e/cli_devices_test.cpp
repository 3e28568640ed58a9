/*
 * Runs the devices command through RunCli and checks exit code, output and error text. The
 * CliDevices tests take sample images: two compare the JSON list or the readable table with known
 * values, one lists a read-only copy, and one lets the machine's own devices in. The parameterised
 * tests feed paths that cannot be opened as images and expect exit code 2 with a single error
 * line. A last test expects the same code for an unknown command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/process.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::kSamples;
const fs::path& kFloppy = test::kSampleFloppy;
const fs::path& kFat16 = test::kSampleFat16;
const fs::path& kDisk = test::kSampleDisk;

class CliDevices : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so the guard exists before the test body
  // starts and is destroyed after it ends.
  ImageGuard guard_{{kFloppy, kFat16, kDisk}};
};

TEST_F(CliDevices, ListsImagesInOrderWithTheirLayout) {
  const auto result = RunCli({"devices", "--json", "--images-only", kFloppy, kDisk, kFat16});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto devices = nlohmann::json::parse(result.Out);
  ASSERT_EQ(devices.size(), 3u);

  struct Expected {
    fs::path Path;
    std::string Name;
    std::uint64_t Sectors;
    bool Partitioned;
  };
  // Same order as the command's arguments, since entries are compared by position. The sizes count
  // 1,048,576 bytes as one MB: 2880 * 512 = 1,474,560 bytes, shown as 1.41 MB.
  const Expected expected[] = {
      {kFloppy, "disk image floppy-fat12.img   (1.41 MB)", 2880, false},
      {kDisk, "disk image disk-mbr.img   (100.00 MB)", 204800, true},
      {kFat16, "disk image volume-fat16.img   (32.00 MB)", 65536, false},
  };
  for (std::size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(expected[i].Path);
    EXPECT_EQ(devices[i]["index"], i + 1);
    EXPECT_EQ(devices[i]["name"], expected[i].Name);
    EXPECT_EQ(devices[i]["access"], "image");
    EXPECT_EQ(devices[i]["kind"], "image");
    EXPECT_EQ(devices[i]["size_in_sectors"], expected[i].Sectors);
    EXPECT_EQ(devices[i]["bytes_per_sector"], 512);
    EXPECT_EQ(devices[i]["has_partition_table"], expected[i].Partitioned);
    EXPECT_EQ(devices[i]["path"], expected[i].Path.string());
  }
}

TEST_F(CliDevices, PrintsATableForPeople) {
  const auto result = RunCli({"devices", "--images-only", kFloppy});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_THAT(result.Out, HasSubstr("disk image floppy-fat12.img   (1.41 MB)"));
  EXPECT_THAT(result.Out, HasSubstr("2880"));
  EXPECT_THAT(result.Out, HasSubstr(kFloppy.string()));
}

TEST_F(CliDevices, ReadsAReadOnlyImage) {
  const fs::path copy = fs::path(::testing::TempDir()) / "read-only-floppy.img";
  fs::copy_file(kFloppy, copy, fs::copy_options::overwrite_existing);
  // The default mode of fs::permissions replaces the old bits, so the copy ends up with read bits
  // alone.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ImageGuard copyGuard({copy});
  const auto result = RunCli({"devices", "--json", "--images-only", copy});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(nlohmann::json::parse(result.Out).at(0)["size_in_sectors"], 2880);
}

TEST_F(CliDevices, ListsTheMachineDevicesAsValidJson) {
  const auto result = RunCli({"devices", "--json", kFloppy});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto devices = nlohmann::json::parse(result.Out);
  // Calling back() on an empty array is undefined, so this has to stop the test first.
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices.back()["path"], kFloppy.string());  // images come after the machine's devices
}

// Label becomes the end of the test's name, so it must be unique and use letters, digits or
// underscores.
struct BadPath {
  const char* Label;
  fs::path Path;
  const char* Reason;
};

// gtest finds this by argument lookup and prints the path instead of the raw bytes of the struct.
void PrintTo(const BadPath& path, std::ostream* out) {
  *out << path.Path;
}

class CliDevicesBadPath : public ::testing::TestWithParam<BadPath> {};

TEST_P(CliDevicesBadPath, FailsWithOneLineNamingThePathAndReason) {
  const auto result = RunCli({"devices", "--images-only", GetParam().Path});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(result.Out.empty()) << result.Out;
  EXPECT_THAT(result.Err, HasSubstr("'" + GetParam().Path.string() + "'"));
  EXPECT_THAT(result.Err, HasSubstr(GetParam().Reason));
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
}

fs::path EmptyFile() {
  const fs::path path = fs::path(::testing::TempDir()) / "empty.img";
  // The temporary stream creates or truncates the file and closes it at once, leaving zero bytes.
  // With parentheses the line would declare a variable called path.
  std::ofstream{path};
  return path;
}

INSTANTIATE_TEST_SUITE_P(Paths, CliDevicesBadPath,
                         ::testing::Values(BadPath{"Missing", kSamples / "no-such.img",
                                                   "No such file or directory"},
                                           BadPath{"Folder", kSamples, "Is a directory"},
                                           BadPath{"Empty", EmptyFile(), "No data available"}),
                         [](const auto& test) { return std::string(test.param.Label); });

TEST(CliUsage, UnknownCommandIsBadInput) {
  const auto result = RunCli({"frobnicate"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_FALSE(result.Err.empty());
}

}  // namespace
}  // namespace vestrand::test
