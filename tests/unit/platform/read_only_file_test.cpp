/*
 * Checks ReadOnlyFile against a real 1000-byte file that the fixture writes before each test and
 * removes afterwards. Each test opens a path for reading or for querying, then reads at offsets,
 * asks for the geometry or inspects the descriptor. Failures to open or query are reported through
 * the SystemError passed in.
 */
#include "platform/read_only_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;

class ReadOnlyFileTest : public ::testing::Test {
 protected:
  // path_ is initialised before this body runs, so the stream can already use it.
  ReadOnlyFileTest() {
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < 1000; ++i)
      out.put(static_cast<char>(i & 0xFF));
  }
  ~ReadOnlyFileTest() override { fs::remove(path_); }

  // A file of each test's own: ctest runs the tests of this suite side by side.
  const fs::path path_ =
      fs::path(::testing::TempDir()) /
      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bin");
};

TEST_F(ReadOnlyFileTest, ReadsAtAnOffsetAndStopsShortAtTheEnd) {
  SystemError error;
  const auto file = ReadOnlyFile::Open(path_, ReadOnlyFile::Purpose::Read, error);
  ASSERT_TRUE(file.IsOpen()) << error.Message();
  std::vector<std::byte> buffer(100);
  auto outcome = file.ReadAt(300, buffer);
  EXPECT_EQ(outcome.BytesRead, 100u);
  EXPECT_EQ(outcome.Error.Code, 0);
  // Byte i holds the low eight bits of i, so offset 300 holds 300 - 256 = 44.
  EXPECT_EQ(buffer[0], std::byte{300 & 0xFF});
  // Only 1000 - 950 = 50 bytes are left; a short read at the end is not an error.
  outcome = file.ReadAt(950, buffer);
  EXPECT_EQ(outcome.BytesRead, 50u);
  EXPECT_EQ(outcome.Error.Code, 0);
  outcome = file.ReadAt(5000, buffer);
  EXPECT_EQ(outcome.BytesRead, 0u);
}

TEST_F(ReadOnlyFileTest, AnImageFileHas512ByteSectors) {
  SystemError error;
  const auto file = ReadOnlyFile::Open(path_, ReadOnlyFile::Purpose::Query, error);
  const auto geometry = file.QueryGeometry(error);
  ASSERT_TRUE(geometry.has_value());
  // 1000 is no multiple of 512, and the size is not rounded to whole sectors.
  EXPECT_EQ(geometry->SizeInBytes, 1000u);
  EXPECT_EQ(geometry->LogicalSectorSize, 512u);
  EXPECT_FALSE(geometry->IsBlockDevice);
}

TEST_F(ReadOnlyFileTest, ReportsWhyAPathCannotBeUsed) {
  SystemError error;
  EXPECT_FALSE(
      ReadOnlyFile::Open(path_.string() + ".missing", ReadOnlyFile::Purpose::Read, error).IsOpen());
  EXPECT_EQ(error.Code, ENOENT);
  EXPECT_EQ(error.Message(), "No such file or directory");

  // Opening a folder for a query succeeds; it is QueryGeometry that turns it down.
  const auto folder = ReadOnlyFile::Open(::testing::TempDir(), ReadOnlyFile::Purpose::Query, error);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_FALSE(folder.QueryGeometry(error).has_value());
  EXPECT_EQ(error.Code, EISDIR);
}

TEST_F(ReadOnlyFileTest, NeverOpensForWriting) {
  SystemError error;
  const auto file = ReadOnlyFile::Open(path_, ReadOnlyFile::Purpose::Read, error);
  ASSERT_TRUE(file.IsOpen());
  // The descriptor's access mode, seen from outside the class through /proc.
  bool found = false;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The folder lists every descriptor of the process. A link that cannot be read gives an empty
    // path and is skipped too.
    if (fs::read_symlink(entry.path(), ec) != path_) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key;
    std::string flags;
    // Reads name and value pairs until "flags:", leaving its value in flags.
    while (info >> key >> flags && key != "flags:") {
    }
    // The kernel prints the flags in octal, and the lowest two bits are the access mode.
    EXPECT_EQ(std::stoi(flags, nullptr, 8) & 03, 0) << "O_RDONLY";
    found = true;
  }
  // Without this, a loop that matched no descriptor would pass unchecked.
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vestrand::platform
