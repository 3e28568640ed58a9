// Lost data of an earlier layout: volumes formatted again with another cluster size or FAT type.
// The old geometry is inferred from folder starts at any sector, its folders come back under
// Lost with their names, and their files are read in the old geometry, within the device.
#include "recovery/old_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fat/fat_items.h"
#include "fat/saving.h"
#include "recovery/lost_data.h"
#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"
#include "support/silent_progress.h"

namespace vestrand::recovery {

using namespace fat;

namespace {

namespace fs = std::filesystem;
using test::DotRecords;
using test::FatImage;
using test::FatLayout;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> TopNames(const TFATDirectory& folder) {
  std::vector<std::string> names;
  for (const auto& item : *folder.Items)
    names.push_back(item->Name);
  return names;
}

// The folders at the top of Lost (files found by their signatures in data no folder lists are
// left out: random data carries a weak signature now and then).
std::vector<std::string> TopFolderNames(const TFATDirectory& folder) {
  std::vector<std::string> names;
  for (const auto& item : *folder.Items) {
    if (dynamic_cast<const TFATDirectory*>(item.get()) != nullptr) names.push_back(item->Name);
  }
  return names;
}

TFATDirectory* OldLayoutFolder(TFATdrive& drive, const std::string& name) {
  for (const auto& item : *drive.Lost()->Items) {
    if (item->Name == name) return dynamic_cast<TFATDirectory*>(item.get());
  }
  return nullptr;
}

TEST(OldLayoutInference, StartsThatAgreeFixALayoutAndUnrelatedStartsAreNotMixedIn) {
  const DataLayout current{100, 8};
  const DataLayout a{2080, 1};
  const DataLayout b{356, 4};
  const auto at = [](const DataLayout& layout, std::uint32_t cluster) {
    return OldFolderStart{layout.SectorOf(cluster), cluster, 0};
  };
  struct Case {
    const char* Label;
    std::vector<OldFolderStart> Starts;
    std::vector<DataLayout> Expected;
  };
  const Case cases[] = {
      {"two starts fix a layout", {at(a, 5), at(a, 900)}, {a}},
      {"one start fixes nothing", {at(a, 5)}, {}},
      {"starts of the current layout are none", {at(current, 5), at(current, 9)}, {}},
      {"two unrelated layouts stay apart",
       {at(a, 5), at(b, 7), at(a, 40), at(b, 300), at(a, 41), at(b, 301)},
       {a, b}},
      {"a stray start joins no layout", {at(a, 5), at(a, 6), at(a, 70), {12345, 77, 0}}, {a}},
      {"a 64 KiB cluster is the largest", {at({300, 128}, 3), at({300, 128}, 9)}, {{300, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(InferOldLayouts(c.Starts, current, 512), c.Expected);
  }
  // 128 KiB clusters do not exist: the same starts fit no layout of a size FAT allows.
  EXPECT_THAT(InferOldLayouts(std::vector<OldFolderStart>{at({300, 256}, 3), at({300, 256}, 9)},
                              current, 512),
              IsEmpty());
}

// A FAT16 volume of 4 KiB clusters over the data of an earlier one with 512-byte clusters that
// started three sectors later: two old folders, one in the other, a photo, a letter, an entry
// whose cluster lies past the volume and one whose size runs past the device's end.
class OldLayoutOnBuiltImage : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kPhotoCluster = 60;
  static constexpr std::uint32_t kLetterCluster = 80;
  static constexpr std::uint32_t kTailCluster = 90;

  OldLayoutOnBuiltImage() : image_(Layout()) { old_ = {image_.FirstDataSector() + 3, 1}; }

  static FatLayout Layout() {
    FatLayout layout;
    layout.Bits = 16;
    layout.SectorsPerCluster = 8;
    layout.ClusterCount = 300;
    return layout;
  }

  void WriteOld(std::uint32_t cluster, std::span<const std::byte> bytes) {
    const auto at = static_cast<std::size_t>(old_.SectorOf(cluster)) * 512;
    std::copy(bytes.begin(), bytes.end(), image_.Bytes().begin() + static_cast<std::ptrdiff_t>(at));
  }
  void WriteOldRecords(std::uint32_t cluster, const std::vector<test::Record>& records) {
    std::vector<std::byte> bytes;
    for (const auto& record : records)
      bytes.insert(bytes.end(), record.begin(), record.end());
    WriteOld(cluster, bytes);
  }

  // The old folders; photoSignature: the photo starts as a JPEG does.
  void Build(bool photoSignature) {
    auto top = DotRecords(50, 0);
    for (const auto& r :
         test::NamedRecords(u"Urlaubsfoto am Strand.jpg",
                            {ShortName("URLAUB~1", "JPG"), test::kAttrArchive, kPhotoCluster,
                             static_cast<std::uint32_t>(photo_.size())})) {
      top.push_back(r);
    }
    top.push_back(ShortRecord({ShortName("BRIEFE"), test::kAttrDirectory, 70, 0}));
    top.push_back(ShortRecord({ShortName("FERN", "JPG"), test::kAttrArchive, 4'000'000, 1000}));
    top.push_back(
        ShortRecord({ShortName("ENDE", "BIN"), test::kAttrArchive, kTailCluster, 1'200'000}));
    WriteOldRecords(50, top);
    auto letters = DotRecords(70, 50);
    for (const auto& r :
         test::NamedRecords(u"Brief an Großmutter.txt",
                            {ShortName("BRIEFA~1", "TXT"), test::kAttrArchive, kLetterCluster,
                             static_cast<std::uint32_t>(letter_.size())})) {
      letters.push_back(r);
    }
    WriteOldRecords(70, letters);
    if (photoSignature) std::copy_n(test::BytesOf("\xFF\xD8\xFF\xE0").begin(), 4, photo_.begin());
    WriteOld(kPhotoCluster, photo_);
    WriteOld(kLetterCluster, letter_);
  }

  TFATdrive& Scan() {
    engine_.OpenImage(image_.Image());
    TFATdrive& drive = engine_.Drive();
    FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
    return drive;
  }

  FatImage image_;
  DataLayout old_;
  std::vector<std::byte> photo_ = std::vector<std::byte>(1300, std::byte{0x5A});
  std::vector<std::byte> letter_ = test::BytesOf("Liebe Oma, viele Grüße vom Meer.\n");
  test::TestEngine engine_;
  test::SilentProgressView view_;
  test::SteppingClock clock_{1};
  disk::TStatusDialog progress_{view_, clock_};
};

TEST_F(OldLayoutOnBuiltImage, TheOldFoldersComeBackNamedAndTheirFilesReadInTheOldGeometry) {
  Build(true);
  TFATdrive& drive = Scan();
  ASSERT_THAT(TopNames(*drive.Lost()), ElementsAre("old layout (0.5 KiB clusters)"));
  TFATDirectory& old = *OldLayoutFolder(drive, "old layout (0.5 KiB clusters)");
  ASSERT_THAT(TopNames(old), ElementsAre("cluster 50"));
  auto& top = static_cast<TFATDirectory&>(*old.Items->front());
  // The entry whose cluster lies past the volume is turned away.
  EXPECT_THAT(test::NamesIn(top, false),
              ElementsAre("Urlaubsfoto am Strand.jpg", "BRIEFE", "ENDE.BIN"));
  TFATdrive& view = top.FatDrive();
  EXPECT_NE(&view, &drive);
  EXPECT_EQ(view.Geometry().BytesPerCluster, 512u);
  EXPECT_EQ(view.ClusterToSector(2), old_.DataStart);

  const TFATFile* photo = test::FileAt(top, "Urlaubsfoto am Strand.jpg");
  const TFATFile* letter = test::FileAt(top, "BRIEFE/Brief an Großmutter.txt");
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(letter, nullptr);
  // The old tables are gone: asking for a FAT copy reads consecutive clusters all the same.
  for (const std::uint8_t mode : {kConsecutiveClusters, std::uint8_t{1}}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(test::ReadAll(view, *photo, mode), photo_);
    EXPECT_EQ(test::ReadAll(view, *letter, mode), letter_);
  }
  // A size that runs past the device ends with the device: nothing is read beyond it.
  const TFATFile* tail = test::FileAt(top, "ENDE.BIN");
  ASSERT_NE(tail, nullptr);
  const std::uint64_t deviceEnd = image_.Image().size() / 512;
  const auto tailBytes = test::ReadAll(view, *tail, kConsecutiveClusters);
  EXPECT_EQ(tailBytes.size(),
            (deviceEnd - static_cast<std::uint64_t>(old_.SectorOf(kTailCluster))) * 512);
  EXPECT_EQ(view.UnreadableDataSectors(), 0u);
  EXPECT_THAT(engine_.Prompts.Asked(), IsEmpty());
}

TEST_F(OldLayoutOnBuiltImage, AGuessWhosePhotosLandOnOtherDataIsNoLayout) {
  Build(false);
  TFATdrive& drive = Scan();
  EXPECT_EQ(OldLayoutFolder(drive, "old layout (0.5 KiB clusters)"), nullptr);
  EXPECT_THAT(engine_.Prompts.Asked(), IsEmpty());
}

// Every file of a manifest list, by the path that must lead to it below a saved folder.
struct ExpectedFile {
  std::string Path;
  std::string Contents;
};

std::vector<ExpectedFile> ExpectedFiles(const fs::path& list, const fs::path& files) {
  std::vector<ExpectedFile> expected;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    expected.push_back({line, test::FileText(files / line)});
  }
  return expected;
}

// Saved files by their path below the folder.
std::map<std::string, std::string> SavedFiles(const fs::path& folder) {
  std::map<std::string, std::string> saved;
  if (!fs::exists(folder)) return saved;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      saved.emplace(fs::relative(entry.path(), folder).string(), test::FileText(entry.path()));
    }
  }
  return saved;
}

// Each expected file is saved byte for byte under its path: below the old root folder when its
// name survived, else below its top folder (whose record was in the root) with the top folder
// item's name in front.
void ExpectAllSaved(const std::map<std::string, std::string>& saved,
                    const std::vector<ExpectedFile>& expected, bool rootNamed) {
  for (const ExpectedFile& file : expected) {
    const auto slash = file.Path.find('/');
    if (!rootNamed && slash == std::string::npos) continue;  // its record was in the root
    const std::string suffix = "/" + (rootNamed ? file.Path : file.Path.substr(slash + 1));
    const auto found = std::find_if(saved.begin(), saved.end(), [&](const auto& entry) {
      return entry.first.ends_with(suffix) && entry.second == file.Contents;
    });
    EXPECT_NE(found, saved.end()) << file.Path;
  }
}

struct Reformat {
  const char* Image;
  const char* Folder;  // the name of the old layout's folder under Lost
  bool RootNamed;      // the old root folder survived the new format
};

class ReformattedImage : public ::testing::Test {
 protected:
  std::map<std::string, std::string> SaveLost(TFATdrive& drive, const std::string& name) {
    const fs::path target = fs::path(::testing::TempDir()) / ("old-layout-" + name);
    fs::remove_all(target);
    fs::create_directories(target);
    std::vector<disk::TCustomItem*> items;
    for (const auto& item : *drive.Lost()->Items)
      items.push_back(item.get());
    SaveOperation save(drive, {target, drive.ChainMode(), false, false}, progress_,
                       test::TargetWithRoom());
    const SaveReport report = save.SaveSelected(items);
    EXPECT_EQ(report.FilesFailed, 0u);
    auto saved = SavedFiles(target);
    fs::remove_all(target);
    return saved;
  }

  test::TestEngine engine_;
  test::SilentProgressView view_;
  test::SteppingClock clock_{1};
  disk::TStatusDialog progress_{view_, clock_};
};

class Reformatted : public ReformattedImage, public ::testing::WithParamInterface<Reformat> {};

TEST_P(Reformatted, TheOldTreeComesBackByNameByteForByteAndNothingElse) {
  const fs::path image = test::kReformatImages / GetParam().Image;
  test::ImageGuard guard({image});
  engine_.OpenImageFile(image);
  TFATdrive& drive = engine_.Drive();
  FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
  // Nothing of the old layout is read as lost data of the new one.
  EXPECT_THAT(TopFolderNames(*drive.Lost()), ElementsAre(GetParam().Folder));
  const auto saved = SaveLost(drive, GetParam().Image);
  const auto expected = ExpectedFiles(image.string() + ".lost", image.string() + ".files");
  ASSERT_GE(expected.size(), 60u);
  ExpectAllSaved(saved, expected, GetParam().RootNamed);
  // Every file saved holds the bytes of a file that went in, but for the three whose old
  // clusters were taken by other data: the file the new tables overwrote, the fragmented file
  // (its chain is gone) and the file deleted before it (listed as deleted in its folder). A
  // file found by its signature outside the old tree holds a stretch of a file that went in:
  // the random data of the files can start a cluster with a signature.
  std::vector<std::string> put;
  for (const auto& entry : fs::recursive_directory_iterator(image.string() + ".files")) {
    if (entry.is_regular_file()) put.push_back(test::FileText(entry.path()));
  }
  const std::set<std::string> overwritten{"vorher.bin", "zerstückelt.bin", "Loch.bin"};
  for (const auto& [path, contents] : saved) {
    const bool inOldTree = path.starts_with(GetParam().Folder);
    const bool fromAFileThatWentIn = std::any_of(put.begin(), put.end(), [&](const auto& file) {
      return inOldTree ? file == contents : file.find(contents) != std::string::npos;
    });
    EXPECT_TRUE(fromAFileThatWentIn || overwritten.contains(fs::path(path).filename().string()))
        << path << ": no file data is made up";
  }
  EXPECT_THAT(engine_.Prompts.Asked(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Images, Reformatted,
    ::testing::Values(Reformat{"reformat-512-4k.img", "old layout (0.5 KiB clusters)", true},
                      Reformat{"reformat-4k-32k.img", "old layout (4 KiB clusters)", true},
                      Reformat{"reformat-32k-4k.img", "old layout (32 KiB clusters)", false},
                      Reformat{"reformat-16-32.img", "old layout (2 KiB clusters)", false},
                      Reformat{"reformat-32-16.img", "old layout (0.5 KiB clusters)", true}),
    [](const auto& test) {
      std::string name = std::string(test.param.Image).substr(9);
      name = name.substr(0, name.find('.'));
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST_F(ReformattedImage, TwoUnrelatedOldLayoutsComeBackApart) {
  const fs::path image = test::kReformatImages / "two-layouts.img";
  test::ImageGuard guard({image});
  engine_.OpenImageFile(image);
  TFATdrive& drive = engine_.Drive();
  FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress_);
  const auto names = TopFolderNames(*drive.Lost());
  EXPECT_THAT(
      std::set<std::string>(names.begin(), names.end()),
      (std::set<std::string>{"old layout (0.5 KiB clusters)", "old layout (2 KiB clusters)"}));
  for (const auto& [folder, files] : {std::pair{"old layout (0.5 KiB clusters)", ""},
                                      std::pair{"old layout (2 KiB clusters)", "first-"}}) {
    SCOPED_TRACE(folder);
    const auto saved = SaveLost(drive, "two-" + std::string(files));
    std::map<std::string, std::string> inFolder;
    for (const auto& [path, contents] : saved) {
      if (path.starts_with(std::string(folder) + "/")) inFolder.emplace(path, contents);
    }
    const auto expected = ExpectedFiles(image.string() + "." + files + "lost",
                                        image.string() + "." + files + "files");
    ASSERT_GE(expected.size(), 60u);
    ExpectAllSaved(inFolder, expected, false);
  }
}

}  // namespace
}  // namespace vestrand::recovery
