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
#include "recovery/lost_data.h"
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

std::vector<fs::path> FilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  }
  return files;
}

// What went on one volume: its files below root, and the paths deleted and overwritten (from
// the image's lists, those below prefix).
struct Truth {
  fs::path Root;
  std::set<std::string> Deleted;
  std::set<std::string> Overwritten;
};

Truth TruthOf(const fs::path& image, const std::string& prefix = "") {
  Truth truth{image.string() + ".files/" + prefix, {}, {}};
  const auto below = [&](const std::set<std::string>& lines) {
    std::set<std::string> paths;
    for (const std::string& line : lines) {
      if (line.starts_with(prefix)) paths.insert(line.substr(prefix.size()));
    }
    return paths;
  };
  truth.Deleted = below(Lines(image.string() + ".deleted"));
  truth.Overwritten = below(Lines(image.string() + ".overwritten"));
  return truth;
}

// Every file that went on the volume is listed where it belongs, with its length and
// condition, and reads back byte for byte in the default reading mode; nothing else is listed.
void ExpectEveryFileBack(TExFATdrive& drive, const Truth& truth) {
  std::map<std::string, disk::TCustomFile*> present, gone;
  for (auto& [path, file] : test::FilesBelow(*drive.Root(), false))
    present[path] = file;
  for (auto& [path, file] : test::FilesBelow(*drive.Deleted(), true))
    gone[path] = file;

  std::size_t checked = 0;
  std::set<std::string> putOn;
  for (const fs::path& relative : FilesUnder(truth.Root)) {
    const std::string path = relative.string();
    putOn.insert(path);
    SCOPED_TRACE(path);
    const auto bytes = FileBytes(truth.Root / relative);
    const bool isDeleted = truth.Deleted.contains(path);
    auto& where = isDeleted ? gone : present;
    // A deleted file whose clusters a later file took may have lost its entries to it as well.
    if (truth.Overwritten.contains(path) && !where.contains(path)) continue;
    ASSERT_TRUE(where.contains(path)) << (isDeleted ? "missing under Deleted" : "missing in Root");
    disk::TCustomFile& file = *where[path];
    EXPECT_EQ(file.Length(), bytes.size());
    EXPECT_EQ(file.IsDeleted(), isDeleted);
    if (truth.Overwritten.contains(path)) {
      EXPECT_EQ(file.Condition, disk::item_condition::kPoor);
      continue;
    }
    if (isDeleted && !bytes.empty()) {
      EXPECT_EQ(file.Condition, disk::item_condition::kGood);
    }
    EXPECT_EQ(test::ReadStream(file, drive.DefaultReadingMode(file, isDeleted)), bytes);
    ++checked;
  }
  for (const auto* listing : {&present, &gone}) {
    for (const auto& [path, file] : *listing) {
      EXPECT_TRUE(putOn.contains(path)) << path << " is listed but never went on the volume";
    }
  }
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(drive.UnreadableDataSectors(), 0u);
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
  ExpectEveryFileBack(drive, TruthOf(image));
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

// Three partitions, the middle one without its boot sector: each opens at its first sector, the
// middle one from its backup region, and gives back its own files.
TEST(ExFatPartitions, EachVolumeOfTheDiskComesBackTheDamagedOneFromItsBackup) {
  EXFAT_IMAGE_OR_SKIP(image, "exfat-mbr.img");
  test::ImageGuard guard({image});
  const auto starts = Lines(image.string() + ".layout");
  ASSERT_EQ(starts.size(), 3u);
  int number = 0;
  for (const std::string& start :
       {std::string("2048"), std::string("63488"), std::string("124928")}) {
    ++number;
    SCOPED_TRACE(start);
    ASSERT_TRUE(starts.contains(start));
    test::ExFatEngine engine;
    TExFATdrive& drive = engine.OpenImageFile(image, 512, std::stoull(start));
    ASSERT_TRUE(engine.Opened);
    EXPECT_EQ(drive.UsesBackupBootRegion, number == 2);
    EXPECT_EQ(drive.Name, "PART" + std::to_string(number));
    ExpectEveryFileBack(drive, TruthOf(image, std::to_string(number) + "/"));
  }
}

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
  recovery::FindLostData(drive, 2, drive.DataClusters() + 1, engine.Progress());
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
