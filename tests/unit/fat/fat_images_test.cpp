// Images made by mkfs.fat and mtools: every file that went on comes back byte for byte, present
// files along their chains from Root, deleted ones as consecutive clusters from Deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;

using test::FileBytes;

// A file that does not exist gives an empty set, because the loop never runs, so an image without
// such a list counts as having no entries of that kind.
std::set<std::string> Lines(const fs::path& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// How a name that went on the volume is shown: as it was, or upper-cased when it fitted 8.3;
// a deleted short name with the deletion text in place of its first character.
bool Shows(const disk::TCustomItem& item, const std::string& original) {
  const std::string shown = Lower(item.DisplayName());
  if (shown == Lower(original)) return true;
  // A deleted "OLD.TXT" shown as "_LD.TXT" is compared as "_ld.txt" with "_" + "ld.txt". The empty
  // check comes first because substr(1) throws on an empty string.
  return item.DeletionMark && !original.empty() && shown == "_" + Lower(original.substr(1));
}

// Goes down one path component at a time and gives null where a name is missing or a file stands
// where a folder is needed. The item returned belongs to its folder's Items and lives no longer
// than they do.
disk::TCustomItem* Find(TFATDirectory& top, const fs::path& relative) {
  disk::TCustomItem* item = &top;
  // Decided once, by whether top is the drive's Deleted folder itself, and then used for each
  // folder read on the way down.
  const bool includeDeleted = &top == top.Drive->DeletedDir.get();
  for (const auto& part : relative) {
    auto* folder = dynamic_cast<TFATDirectory*>(item);
    if (folder == nullptr) return nullptr;
    // Items read by an earlier call are used again, so looking up many files does not read the
    // same folder each time.
    if (!folder->Items) folder->ReadItems(includeDeleted, true);
    const auto it = std::find_if(folder->Items->begin(), folder->Items->end(),
                                 [&](const auto& child) { return Shows(*child, part.string()); });
    if (it == folder->Items->end()) return nullptr;
    item = it->get();
  }
  return item;
}

class FatImages : public ::testing::TestWithParam<fs::path> {};

TEST_P(FatImages, EveryFileThatWentOnComesBackByteForByte) {
  const fs::path image = GetParam();
  const fs::path files = image.string() + ".files";
  const auto deleted = Lines(image.string() + ".deleted");
  const auto overwritten = Lines(image.string() + ".overwritten");
  test::ImageGuard guard({image});
  test::TestEngine engine;
  engine.OpenImageFile(image);
  ASSERT_EQ(engine.Drives().Count(), 1u);
  TFATdrive& drive = engine.Drive();

  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(files)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), files);
    SCOPED_TRACE(relative.string());
    // The lists are matched by relative path with forward slashes, whatever separator the platform
    // uses.
    const bool wasDeleted = deleted.contains(relative.generic_string());
    // The cast gives null both for a path that was not found and for a folder found in the file's
    // place.
    auto* file =
        dynamic_cast<TFATFile*>(Find(wasDeleted ? *drive.Deleted() : *drive.Root(), relative));
    ASSERT_NE(file, nullptr) << "not listed";
    EXPECT_EQ(file->IsDeleted(), wasDeleted);
    // An overwritten file must still be listed as deleted, but its clusters may hold other data,
    // so condition and contents are not compared.
    if (wasDeleted && overwritten.contains(relative.generic_string())) continue;
    if (wasDeleted) {
      EXPECT_EQ(file->Condition, disk::item_condition::kGood);
    }
    // Deleting a file frees its table entries, which leaves no chain to follow.
    const std::uint8_t mode = wasDeleted ? kConsecutiveClusters : drive.ChainMode();
    EXPECT_EQ(test::ReadAll(drive, *file, mode), FileBytes(entry.path()));
    ++checked;
  }
  // Without this, an empty folder of originals would pass; at least four files must have been
  // compared.
  EXPECT_GT(checked, 3u);
}

TEST_P(FatImages, PresentFilesAreNotListedUnderDeleted) {
  test::TestEngine engine;
  engine.OpenImageFile(GetParam());
  TFATdrive& drive = engine.Drive();
  drive.Deleted()->ForEachItem(
      [](disk::TCustomItem& item) {
        // Folders that are still present may appear under Deleted, since deleted files can lie
        // inside them, so the rule is checked for files alone.
        const bool isFile = dynamic_cast<TFATFile*>(&item) != nullptr;
        EXPECT_TRUE(!isFile || item.IsDeleted()) << item.DisplayName();
        return true;
      },
      true, true, true);
}

INSTANTIATE_TEST_SUITE_P(
    MadeByTheTools, FatImages,
    ::testing::Values(test::kTestImages / "fat12.img", test::kTestImages / "fat16.img",
                      test::kTestImages / "fat32.img", test::kTestImages / "fat16-4096.img",
                      test::kTestImages / "fat32-64spc.img", test::kTestImages / "fat16-64k.img",
                      test::kSampleFloppy, test::kSampleFat16),
    [](const auto& test) {
      // Test names may hold only letters, digits and underscores, and must be unique:
      // "fat16-4096.img" becomes "fat16_4096".
      std::string name = test.param.stem().string();
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
}  // namespace vestrand::fat
