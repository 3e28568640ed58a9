// Images made by mkfs.exfat with files written and deleted through exfat-fuse: every file that
// went on comes back byte for byte, present files from Root as their entries record them,
// deleted ones from Deleted in the default reading mode, with whole names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "exfat/exfat_items.h"
#include "support/bytes.h"
#include "support/exfat_engine.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"

namespace vestrand::exfat {
namespace {

namespace fs = std::filesystem;

using test::FileBytes;

std::set<std::string> Lines(const fs::path& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

// The image, or a skip with the reason the fixture script gave for not making it.
fs::path ImageOrSkip(const std::string& name) {
  const fs::path unavailable = test::kExFatImages / "unavailable";
  if (fs::exists(unavailable)) return {};
  return test::kExFatImages / name;
}

#define EXFAT_IMAGE_OR_SKIP(var, name)                                  \
  const fs::path var = ImageOrSkip(name);                               \
  if (var.empty()) {                                                    \
    GTEST_SKIP() << test::FileText(test::kExFatImages / "unavailable"); \
  }

std::vector<fs::path> FilesPutOn(const fs::path& image) {
  std::vector<fs::path> files;
  const fs::path root = image.string() + ".files";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  }
  return files;
}

struct ImageCase {
  const char* Name;
  std::uint32_t SectorBytes;  // of the volume
  bool FromBackup;
  const char* Label;
};

class ExFatImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ExFatImages, EveryFileComesBackByteForByte) {
  const ImageCase& c = GetParam();
  EXFAT_IMAGE_OR_SKIP(image, c.Name);
  test::ImageGuard guard({image});
  test::ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImageFile(image);
  ASSERT_TRUE(engine.Opened);
  EXPECT_EQ(drive.Layout.BytesPerSector, c.SectorBytes);
  EXPECT_EQ(drive.UsesBackupBootRegion, c.FromBackup);
  EXPECT_EQ(drive.Name, c.Label);
  EXPECT_TRUE(drive.HasBitmap());
  EXPECT_TRUE(drive.Upcase().FromVolume()) << "mkfs.exfat's up-case table and its checksum";

  const auto deleted = Lines(image.string() + ".deleted");
  const auto overwritten = Lines(image.string() + ".overwritten");
  std::map<std::string, disk::TCustomFile*> present, gone;
  for (auto& [path, file] : test::FilesBelow(*drive.Root(), false))
    present[path] = file;
  for (auto& [path, file] : test::FilesBelow(*drive.Deleted(), true))
    gone[path] = file;

  std::size_t checked = 0;
  for (const fs::path& relative : FilesPutOn(image)) {
    const std::string path = relative.string();
    SCOPED_TRACE(path);
    const auto truth = FileBytes(image.string() + ".files/" + path);
    const bool isDeleted = deleted.contains(path);
    auto& where = isDeleted ? gone : present;
    // A deleted file whose clusters a later file took may have lost its entries to it as well.
    if (overwritten.contains(path) && !where.contains(path)) continue;
    ASSERT_TRUE(where.contains(path)) << (isDeleted ? "missing under Deleted" : "missing in Root");
    disk::TCustomFile& file = *where[path];
    EXPECT_EQ(file.Length(), truth.size());
    EXPECT_EQ(file.IsDeleted(), isDeleted);
    if (overwritten.contains(path)) {
      EXPECT_EQ(file.Condition, disk::item_condition::kPoor);
      continue;
    }
    if (isDeleted && !truth.empty()) {
      EXPECT_EQ(file.Condition, disk::item_condition::kGood);
    }
    EXPECT_EQ(test::ReadStream(file, drive.DefaultReadingMode(file, isDeleted)), truth);
    ++checked;
  }
  std::set<std::string> putOn;
  for (const fs::path& relative : FilesPutOn(image))
    putOn.insert(relative.string());
  for (const auto* listing : {&present, &gone}) {
    for (const auto& [path, file] : *listing) {
      EXPECT_TRUE(putOn.contains(path)) << path << " is listed but never went on the volume";
    }
  }
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(drive.UnreadableDataSectors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExFatImages,
                         ::testing::Values(ImageCase{"exfat-card.img", 512, false, "CARD"},
                                           ImageCase{"exfat-4096.img", 4096, false, "SECTORS4K"},
                                           ImageCase{"exfat-backup.img", 512, true, "BACKUP"}),
                         [](const ::testing::TestParamInfo<ImageCase>& image) {
                           std::string name = image.param.Name;
                           std::erase_if(name, [](char ch) { return ch == '-' || ch == '.'; });
                           return name;
                         });

// The card's messy parts are what the script says they are, and come back right.
TEST(ExFatCard, AFragmentedDeletedFileAndAFolderThatGrewApart) {
  EXFAT_IMAGE_OR_SKIP(image, "exfat-card.img");
  test::ImageGuard guard({image});
  test::ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImageFile(image);

  for (const std::string& path : Lines(image.string() + ".fragmented")) {
    SCOPED_TRACE(path);
    auto* file = test::ExFileAt(*drive.Deleted(), path);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->NoFatChain) << "the driver wrote it as a chain";
    const auto truth = FileBytes(image.string() + ".files/" + path);
    EXPECT_NE(test::ReadStream(*file, reading_mode::kConsecutive), truth)
        << "a live file lies in the way of consecutive clusters";
    EXPECT_EQ(test::ReadStream(*file, reading_mode::kSkipInUse), truth);
  }

  auto* growing = test::ExFolderAt(*drive.Root(), "Growing");
  ASSERT_NE(growing, nullptr);
  EXPECT_FALSE(growing->NoFatChain);
  DirectoryReader reader = FolderReader(drive, growing->Place());
  while (reader.Peek() != nullptr)
    reader.Skip(100);
  ASSERT_EQ(reader.Clusters().size(), 2u);
  EXPECT_NE(reader.Clusters()[1], reader.Clusters()[0] + 1) << "its second cluster lies apart";
  growing->ReadItems(false, true);
  EXPECT_EQ(growing->Items->size(), 61u);

  // The volume's up-case table compares names as the volume does.
  EXPECT_TRUE(drive.Upcase().SameName(u"größe.TXT", u"GRÖSSE.txt") == false);
  EXPECT_TRUE(drive.Upcase().SameName(u"größe.txt", u"GRÖßE.TXT"));
}

TEST(ExFatQuickFormat, LostDataBringsBackTheFilesOfTheOldFolders) {
  EXFAT_IMAGE_OR_SKIP(image, "exfat-quick.img");
  test::ImageGuard guard({image});
  test::ExFatEngine engine;
  TExFATdrive& drive = engine.OpenImageFile(image);
  ASSERT_TRUE(engine.Opened);
  EXPECT_TRUE(test::FilesBelow(*drive.Root(), true).empty()) << "the new root is empty";
  drive.FindLostData(2, drive.DataClusters() + 1, engine.Progress());
  std::multimap<std::string, disk::TCustomFile*> found;
  for (auto& [path, file] : test::FilesBelow(*drive.Lost(), false)) {
    found.emplace(fs::path(path).filename().string(), file);
  }
  for (const std::string& path : Lines(image.string() + ".lost")) {
    SCOPED_TRACE(path);
    const auto truth = FileBytes(image.string() + ".files/" + path);
    const auto [first, last] = found.equal_range(fs::path(path).filename().string());
    bool same = false;
    for (auto it = first; it != last && !same; ++it) {
      same = test::ReadStream(*it->second, drive.DefaultReadingMode(*it->second, false)) == truth;
    }
    EXPECT_TRUE(same) << "not found under Lost with its bytes";
  }
}

}  // namespace
}  // namespace vestrand::exfat
