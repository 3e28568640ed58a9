// Saving: files and folders land byte for byte in the target folder, with the questions, the
// free-space test, cancel and unsafe names handled as a user in trouble needs.
#include "fat/saving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "support/bytes.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;
using test::FatImage;
using test::FatLayout;
using test::NamedRecords;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using test::RandomBytes;
const auto Contents = test::FileBytes;

// Every file below a folder, by its path relative to it.
std::map<std::string, std::vector<std::byte>> Tree(const fs::path& root) {
  // Sorted by path, which lets a test compare the paths with a list written in that order.
  std::map<std::string, std::vector<std::byte>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Folders leave no entry, so an empty result means that no file was written, not that the
    // target has no folders.
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_string()] = Contents(entry.path());
  }
  return files;
}

// A view that cancels once the bar passes a percentage.
class CancellingView final : public disk::ProgressView {
 public:
  explicit CancellingView(int atPercent) : atPercent_(atPercent) {}
  // Not owned, and null until a test sets it: the dialog is constructed from the view, so the view
  // has to exist first. While it is null the view cancels nothing.
  disk::TStatusDialog* Dialog = nullptr;
  void ShowTexts(const std::string&, const std::string& line1, const std::string&,
                 const std::string&, const std::string&) override {
    Lines.push_back(line1);
  }
  void ShowBar(bool, int percent) override {
    if (percent >= atPercent_ && Dialog != nullptr) Dialog->Cancel();
  }
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}
  std::vector<std::string> Lines;

 private:
  int atPercent_;
};

// A volume with a few files and folders, present and deleted; 2 KiB clusters. The big file spans
// several of the blocks a save copies at a time.
struct SampleVolume {
  // 4 sectors of 512 bytes make the 2 KiB cluster, and 5000 clusters give about 10 MB of data.
  // That count lies in the range of FAT16, which starts at 4085 clusters, so the layout agrees
  // with its 16 bits.
  FatImage Image{[] {
    FatLayout layout;
    layout.Bits = 16;
    layout.ClusterCount = 5000;
    layout.SectorsPerCluster = 4;
    return layout;
  }()};
  // Exactly 1536 clusters, 1000 to 2535.
  std::vector<std::byte> Big = RandomBytes(3 << 20, 1);
  // One byte more than 32 clusters, so the 33rd holds a single byte of the file and a save has to
  // cut at the size, not at the cluster. It fills clusters 300 to 332.
  std::vector<std::byte> Small = RandomBytes(65537, 2);
  // Clusters 400 to 402. The different seeds keep the three contents apart, so a file saved with
  // the wrong data is noticed.
  std::vector<std::byte> Gone = RandomBytes(5000, 3);

  // Data, chains and directory records are written separately, and a test that adds entries has to
  // keep them consistent itself. Clusters 300 to 332, 400 to 402, 500 and 1000 to 2535 are taken;
  // new folders need others.
  SampleVolume() {
    Image.WriteAcross(Clusters(1000, Big.size()), Big);
    Image.Chain(Clusters(1000, Big.size()));
    Image.WriteAcross(Clusters(300, Small.size()), Small);
    Image.Chain(Clusters(300, Small.size()));
    Image.WriteAcross(Clusters(400, Gone.size()), Gone);  // deleted: no chain
    // Cluster 0 as the place of the records means the root folder.
    Image.AppendRecords(0, {ShortRecord(File("BIG", "BIN", 1000, Big.size())),
                            ShortRecord(File("SMALL", "BIN", 300, Small.size())),
                            ShortRecord(File("EMPTY", "TXT", 0, 0))});
    Image.AppendRecords(0, {ShortRecord({ShortName("DOCS"), test::kAttrDirectory, 500, 0})});
    Image.Chain({500});
    // The folder's own cluster, then its parent's; the parent is the root and is written as 0.
    Image.AppendRecords(500, test::DotRecords(500, 0));
    // Deleting overwrites the first byte of a short name, so this file comes back as _ONE.BIN.
    Image.AppendRecords(500, test::Deleted({ShortRecord(File("GONE", "BIN", 400, Gone.size()))}));
    // Shares cluster 300 with SMALL.BIN, so its content is expected to equal Small.
    Image.AppendRecords(500, {ShortRecord(File("KEPT", "BIN", 300, Small.size()))});
  }

  // The consecutive clusters a file of this size takes, rounded up to whole ones: 5000 bytes from
  // 400 on give 7047 / 2048 = 3, so 400, 401 and 402. No bytes give an empty list.
  static std::vector<std::uint32_t> Clusters(std::uint32_t first, std::size_t bytes) {
    std::vector<std::uint32_t> clusters((bytes + 2047) / 2048);
    std::iota(clusters.begin(), clusters.end(), first);
    return clusters;
  }
  // Describes a file without writing its data or chain. The size is narrowed to the 32 bits that a
  // directory record has for it, and it need not match the clusters really chained, which several
  // tests use.
  static ShortEntry File(std::string base, std::string extension, std::uint32_t cluster,
                         std::size_t size) {
    return {ShortName(base, extension), test::kAttrArchive, cluster,
            static_cast<std::uint32_t>(size)};
  }
};

class SavingTest : public ::testing::Test {
 protected:
  SavingTest() {
    // A folder for each test, so that tests running side by side do not meet. What an interrupted
    // run left behind is removed first, as it would raise questions about existing files.
    target_ =
        fs::path(::testing::TempDir()) /
        ("save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(target_);
    // The name of a parameterized test contains a slash, so more than one level may have to be
    // made.
    fs::create_directories(target_);
  }
  ~SavingTest() override { fs::remove_all(target_); }

  TFATdrive& Open(const std::vector<std::byte>& image) {
    engine_.OpenImage(image);
    return engine_.Drive();
  }

  // Runs one save into the target folder with the fixture's dialog. Without the modification time
  // option, files keep the time of their writing. The volume decides what the save learns about
  // free space and the target, by default enough room.
  SaveReport Save(TFATdrive& drive, std::vector<disk::TCustomItem*> items, bool deletedMode,
                  std::uint8_t fatMode, TargetVolume volume = Roomy()) {
    // Connected here rather than in the constructor; before this the view has no dialog to cancel.
    view_.Dialog = &progress_;
    SaveOperation save(drive, {target_, fatMode, deletedMode, false}, progress_, std::move(volume));
    return save.SaveSelected(items);
  }

  static TargetVolume Roomy() { return test::TargetWithRoom(); }

  test::TestEngine engine_;
  fs::path target_;
  // Above 100 percent, so the bar of an ordinary save does not reach it and nothing is cancelled.
  CancellingView view_{101};
  test::ManualClock clock_;
  // Has to stay below view_ and clock_: members are constructed in the order of their declaration,
  // and this one takes both.
  disk::TStatusDialog progress_{view_, clock_};
};

TEST_F(SavingTest, FilesAndFoldersAreSavedByteForByte) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  const SaveReport report =
      Save(drive,
           {test::ItemAt(*drive.Root(), "BIG.BIN"), test::ItemAt(*drive.Root(), "EMPTY.TXT"),
            test::ItemAt(*drive.Root(), "DOCS")},
           false, drive.ChainMode());
  EXPECT_TRUE(report.Complete());
  // BIG.BIN, EMPTY.TXT and DOCS/KEPT.BIN. The deleted GONE.BIN in the same folder is not among
  // them, as the save runs in the mode for present files.
  EXPECT_EQ(report.FilesSaved, 3u);
  const auto saved = Tree(target_);
  EXPECT_THAT(saved, ::testing::SizeIs(3));
  EXPECT_EQ(saved.at("BIG.BIN"), volume.Big);
  EXPECT_TRUE(saved.at("EMPTY.TXT").empty());
  EXPECT_EQ(saved.at("DOCS/KEPT.BIN"), volume.Small);
}

TEST_F(SavingTest, UnderDeletedOnlyDeletedFilesAreSavedInTheirFolders) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  // DOCS itself is present and is listed under the deleted items for what it contains. GONE.BIN
  // has no chain left, hence the reading of consecutive clusters from its first one.
  const SaveReport report =
      Save(drive, {test::ItemAt(*drive.Deleted(), "DOCS")}, true, kConsecutiveClusters);
  EXPECT_TRUE(report.Complete());
  const auto saved = Tree(target_);
  ASSERT_THAT(saved, ::testing::SizeIs(1));
  EXPECT_EQ(saved.at("DOCS/_ONE.BIN"), volume.Gone);
}

// Two deleted files whose first cluster a live file now holds: read around the owners, the
// archive is left out (the bytes there start no archive: they are the live file's), the text
// file, whose format tells nothing, is saved; read as consecutive clusters, as the user may ask,
// both are saved.
TEST_F(SavingTest, ADeletedFileWhoseStartAnotherFileHoldsIsLeftOutWhereItsFormatSaysSo) {
  SampleVolume volume;
  // Cluster 300 is the start of SMALL.BIN, so both deleted entries point at data that a live chain
  // owns.
  volume.Image.AppendRecords(
      0, test::Deleted({ShortRecord(SampleVolume::File("OLD", "ZIP", 300, 4096)),
                        ShortRecord(SampleVolume::File("OLD", "TXT", 300, 4096))}));
  struct Case {
    std::uint8_t Mode;
    std::vector<std::string> Saved;
    std::uint64_t LeftOut;
  };
  // Each case opens the image again and expects the names in the sorted order of Tree.
  for (const Case& c : {Case{kOwnedClusters, {"_LD.TXT"}, 1},
                        Case{kConsecutiveClusters, {"_LD.TXT", "_LD.ZIP"}, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    TFATdrive& drive = Open(volume.Image.Image());
    const SaveReport report =
        Save(drive,
             {test::ItemAt(*drive.Deleted(), "_LD.ZIP"), test::ItemAt(*drive.Deleted(), "_LD.TXT")},
             true, c.Mode);
    // A file left out is counted as overwritten and by itself makes the report incomplete.
    EXPECT_EQ(report.FilesOverwritten, c.LeftOut);
    EXPECT_EQ(report.Complete(), c.LeftOut == 0);
    std::vector<std::string> saved;
    for (const auto& [path, bytes] : Tree(target_))
      saved.push_back(path);
    EXPECT_EQ(saved, c.Saved);
    // Emptied between the cases; otherwise the second save would find _LD.TXT from the first and
    // ask about it.
    fs::remove_all(target_);
    fs::create_directories(target_);
  }
}

TEST_F(SavingTest, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  (void)drive;
  struct Case {
    std::vector<disk::ReplaceAnswer> Answers;
    std::size_t Questions;
    std::vector<bool> Replaced;
  };
  using A = disk::ReplaceAnswer;
  // The flags follow the order BIG, SMALL, EMPTY. In the last case No keeps BIG.BIN, then All
  // replaces SMALL.BIN and also EMPTY.TXT, for which no third question comes.
  const Case cases[] = {
      {{A::No, A::Yes, A::No}, 3, {false, true, false}},
      {{A::All}, 1, {true, true, true}},  // All at the first: no more questions
      {{A::No, A::All}, 2, {false, true, true}},
  };
  for (const Case& c : cases) {
    // Writing all three again resets what the case before replaced, since opening the stream
    // truncates a file.
    for (const char* name : {"BIG.BIN", "SMALL.BIN", "EMPTY.TXT"}) {
      std::ofstream(target_ / name) << "old";
    }
    // A new engine for each case, so that the questions are counted from zero and no answer is
    // carried over.
    test::TestEngine engine;
    engine.OpenImage(volume.Image.Image());
    TFATdrive& fresh = engine.Drive();
    for (const auto answer : c.Answers)
      engine.Prompts.Reply(answer);
    view_.Dialog = &progress_;
    SaveOperation save(fresh, {target_, fresh.ChainMode(), false, false}, progress_, Roomy());
    const SaveReport report = save.SaveSelected({test::ItemAt(*fresh.Root(), "BIG.BIN"),
                                                 test::ItemAt(*fresh.Root(), "SMALL.BIN"),
                                                 test::ItemAt(*fresh.Root(), "EMPTY.TXT")});
    EXPECT_EQ(engine.Prompts.Questions().size(), c.Questions);
    EXPECT_TRUE(engine.Prompts.AllAnswersUsed());
    std::size_t kept = 0;
    const char* names[] = {"BIG.BIN", "SMALL.BIN", "EMPTY.TXT"};
    for (std::size_t i = 0; i < 3; ++i) {
      // EMPTY.TXT is replaced by a file without bytes, so the test is whether the old text is
      // gone, not whether there is content.
      const bool isOld = Contents(target_ / names[i]) == test::BytesOf("old");
      EXPECT_EQ(!isOld, c.Replaced[i]) << names[i];
      kept += isOld ? 1 : 0;
    }
    EXPECT_EQ(report.ItemsKept, kept);
  }
}

TEST_F(SavingTest, AnExistingFolderIsSavedIntoAndItsAnswerSaysWhetherItsFilesAreReplaced) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  fs::create_directories(target_ / "DOCS");
  std::ofstream(target_ / "DOCS" / "KEPT.BIN") << "old";
  struct Case {
    std::vector<disk::ReplaceAnswer> Answers;  // the folder, then each file asked about
    bool Replaced;
  };
  // No for the folder still saves into it, but then asks about KEPT.BIN, and the second No keeps
  // that file. Yes for the folder covers its files without another question. The order matters:
  // the first case leaves the old file in place for the second.
  const Case cases[] = {{{disk::ReplaceAnswer::No, disk::ReplaceAnswer::No}, false},
                        {{disk::ReplaceAnswer::Yes}, true}};
  for (const Case& c : cases) {
    for (const auto answer : c.Answers)
      engine_.Prompts.Reply(answer);
    const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "DOCS")}, false, 1);
    EXPECT_EQ(Contents(target_ / "DOCS" / "KEPT.BIN") == volume.Small, c.Replaced);
    EXPECT_EQ(report.ItemsKept, c.Replaced ? 0u : 1u);
    EXPECT_TRUE(engine_.Prompts.AllAnswersUsed());
  }
  // Two questions from the first case and one from the second, as both use the same engine.
  ASSERT_EQ(engine_.Prompts.Questions().size(), 3u);
  EXPECT_EQ(engine_.Prompts.Questions()[0].Id, disk::TextId::FolderExists);
  EXPECT_EQ(engine_.Prompts.Questions()[0].Text,
            "文件夹已经存在 'DOCS'\r\r如果文件夹中存在相同文件, 是否替换?");
  EXPECT_EQ(engine_.Prompts.Questions()[1].Id, disk::TextId::FileExists);
}

TEST_F(SavingTest, AFileThatDoesNotFitEndsTheSaveUnlessTheTargetIsOnTheNetwork) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  // The order decides the result: EMPTY.TXT fits, BIG.BIN with 3 MiB does not, and SMALL.BIN,
  // which would fit, comes after the file that ends the save.
  const auto items = std::vector<disk::TCustomItem*>{test::ItemAt(*drive.Root(), "EMPTY.TXT"),
                                                     test::ItemAt(*drive.Root(), "BIG.BIN"),
                                                     test::ItemAt(*drive.Root(), "SMALL.BIN")};
  // A target with 1 MiB free that differs between the two saves just in whether it is on the
  // network.
  const auto tight = [](bool network) {
    return TargetVolume{[](const fs::path&) { return std::uint64_t{1} << 20; },
                        [network](const fs::path&) { return network; },
                        {}};
  };
  // The question whether to start at all comes before the first file, so its answer has to be
  // queued now.
  engine_.Prompts.Agree(true);  // save as many as fit
  SaveReport report = Save(drive, items, false, 1, tight(false));
  EXPECT_TRUE(report.OutOfSpace);
  EXPECT_THAT(Tree(target_), ::testing::SizeIs(1)) << "the empty file before it only";
  EXPECT_TRUE(engine_.Prompts.AllAnswersUsed());
  ASSERT_EQ(engine_.Prompts.Shown().size(), 1u);
  EXPECT_EQ(engine_.Prompts.Shown()[0].Id, disk::TextId::NotEnoughSpace);
  EXPECT_THAT(engine_.Prompts.Shown()[0].Text,
              ::testing::StartsWith("不能保存文件 BIG.BIN. 没有足够空间在 "));

  // EMPTY.TXT is still there from the first save, so the second one asks about replacing it.
  engine_.Prompts.Reply(disk::ReplaceAnswer::All);
  // For a network target the reported free space does not stop the save, so all three files arrive
  // although the number is the same.
  report = Save(drive, items, false, 1, tight(true));
  EXPECT_TRUE(report.Complete());
  EXPECT_THAT(Tree(target_), ::testing::SizeIs(3));
}

TEST_F(SavingTest, ASaveThatCannotAllFitAsksBeforeItWritesAnything) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  const TargetVolume tight = test::TargetWithRoom(std::uint64_t{1} << 20);
  // Refusing at the question ends the save before its first file.
  engine_.Prompts.Agree(false);
  const SaveReport report = Save(
      drive, {test::ItemAt(*drive.Root(), "SMALL.BIN"), test::ItemAt(*drive.Root(), "BIG.BIN")},
      false, 1, tight);
  EXPECT_TRUE(report.OutOfSpace);
  EXPECT_EQ(report.FilesSaved, 0u);
  EXPECT_TRUE(Tree(target_).empty()) << "SMALL.BIN would fit, but nothing is written";
  ASSERT_EQ(engine_.Prompts.Questions().size(), 1u);
  const disk::Message& question = engine_.Prompts.Questions()[0];
  EXPECT_EQ(question.Id, disk::TextId::TargetTooSmall);
  // The question counts what the files take on the target, in blocks of 4096 bytes. The 3145728
  // bytes of Big are already whole blocks, the 65537 of Small become 69632, and the sum shown is
  // 3215360.
  const auto inBlocks = [](std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
  EXPECT_THAT(question.Text, ::testing::HasSubstr(std::to_string(inBlocks(volume.Big.size()) +
                                                                 inBlocks(volume.Small.size()))));
  EXPECT_THAT(question.Text, ::testing::HasSubstr(std::to_string(1 << 20)));
}

TEST_F(SavingTest, ASaveNeverWritesMoreThanTheVolumeHolds) {
  // Five entries that all claim the 3 MiB of one file: together more than the volume's 10 MB.
  SampleVolume volume;
  // The entries all start at cluster 1000 and share the chain of BIG.BIN, so the volume holds the
  // bytes once while the files claim them five times.
  for (const char* name : {"COPY1", "COPY2", "COPY3", "COPY4", "COPY5"}) {
    volume.Image.AppendRecords(
        0, {ShortRecord(SampleVolume::File(name, "BIN", 1000, volume.Big.size()))});
  }
  TFATdrive& drive = Open(volume.Image.Image());
  std::vector<disk::TCustomItem*> copies;
  for (const char* name : {"COPY1.BIN", "COPY2.BIN", "COPY3.BIN", "COPY4.BIN", "COPY5.BIN"}) {
    copies.push_back(test::ItemAt(*drive.Root(), name));
  }
  const SaveReport report = Save(drive, copies, false, 1);
  EXPECT_TRUE(report.BeyondTheDisk);
  // Three copies make 9437184 bytes, below the 10240000 that 5000 clusters hold; a fourth would
  // bring the sum to 12582912.
  EXPECT_EQ(report.FilesSaved, 3u);
  std::uintmax_t written = 0;
  for (const auto& entry : fs::directory_iterator(target_))
    written += entry.file_size();
  EXPECT_LE(written, drive.DataBytes());
  ASSERT_EQ(engine_.Prompts.Shown().size(), 1u);
  EXPECT_EQ(engine_.Prompts.Shown()[0].Id, disk::TextId::BeyondTheDisk);
}

TEST_F(SavingTest, CancelStopsTheSaveAndRemovesThePartialFile) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  // BIG.BIN is most of the bytes to save, so 30 percent is passed while it is being copied. The
  // fixture's own view does not cancel, hence a second view and dialog.
  CancellingView view(30);
  disk::TStatusDialog progress(view, clock_);
  view.Dialog = &progress;
  // Moves the test's clock on by 10 with each round of message processing, so that time passes for
  // the dialog without any waiting.
  progress.ProcessMessages = [this] { clock_.Advance(10); };
  SaveOperation save(drive, {target_, drive.ChainMode(), false, false}, progress, Roomy());
  const SaveReport report = save.SaveSelected(
      {test::ItemAt(*drive.Root(), "BIG.BIN"), test::ItemAt(*drive.Root(), "SMALL.BIN")});
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(report.FilesSaved, 0u);
  // A file cut off by cancel counts neither as saved nor as failed.
  EXPECT_EQ(report.FilesFailed, 0u);
  EXPECT_TRUE(Tree(target_).empty()) << "the partial BIG.BIN is gone, SMALL.BIN never started";
}

TEST_F(SavingTest, NamesFromTheDiskNeverLeaveTheTargetFolder) {
  SampleVolume volume;
  // The long names carry the dangerous characters; the short names beside them are harmless.
  volume.Image.AppendRecords(
      0, NamedRecords(u"../escape.txt", SampleVolume::File("ESCAPE", "TXT", 300, 10)));
  volume.Image.AppendRecords(0, NamedRecords(u"a/b", SampleVolume::File("AB", "", 300, 10)));
  volume.Image.AppendRecords(0, NamedRecords(u"..", SampleVolume::File("DOTDOT", "", 300, 10)));
  TFATdrive& drive = Open(volume.Image.Image());
  std::vector<disk::TCustomItem*> items;
  (void)test::NamesIn(*drive.Root(), false);
  for (const auto& item : *drive.Root()->Items) {
    // Picks the three crafted entries by the names read from the disk. The count checked below
    // makes sure that none was lost before the save.
    if (item->Name.find('/') != std::string::npos || item->Name == "..")
      items.push_back(item.get());
  }
  ASSERT_EQ(items.size(), 3u);
  const SaveReport report = Save(drive, items, false, 1);
  EXPECT_EQ(report.FilesSaved, 3u);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(target_))
    names.insert(entry.path().filename());
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  // A slash becomes U+FFFD, which turns "../escape.txt" into one plain name whose dots no longer
  // lead anywhere. In ".." both dots are replaced, as that name alone would mean the parent
  // folder.
  EXPECT_THAT(names, UnorderedElementsAre(".." + replacement + "escape.txt",
                                          "a" + replacement + "b", replacement + replacement));
  EXPECT_FALSE(fs::exists(target_.parent_path() / "escape.txt"));
}

TEST_F(SavingTest, ItemsThatWouldShareANameInOneSaveGetDistinctNames) {
  // Two deleted files whose names differed only in their lost first letter.
  SampleVolume volume;
  // Sizes of 10 and 20 bytes tell the two apart once their names are the same.
  volume.Image.AppendRecords(
      0, test::Deleted({ShortRecord(SampleVolume::File("FOO", "TXT", 300, 10)),
                        ShortRecord(SampleVolume::File("BOO", "TXT", 301, 20))}));
  TFATdrive& drive = Open(volume.Image.Image());
  std::vector<disk::TCustomItem*> both;
  drive.Deleted()->ReadItems(true, true);
  // Both items show the same name, so they are collected by walking the list instead of being
  // looked up by name.
  for (const auto& item : *drive.Deleted()->Items) {
    if (item->DisplayName() == "_OO.TXT") both.push_back(item.get());
  }
  ASSERT_EQ(both.size(), 2u);
  const SaveReport report = Save(drive, both, true, kConsecutiveClusters);
  EXPECT_EQ(report.FilesSaved, 2u);
  // The first keeps its name and the second gets the number, which is the one change counted.
  EXPECT_EQ(report.NamesChanged, 1u);
  EXPECT_EQ(Contents(target_ / "_OO.TXT").size(), 10u);
  EXPECT_EQ(Contents(target_ / "_OO (2).TXT").size(), 20u);
}

TEST_F(SavingTest, RenameKeepsWhatExistsAndSavesBesideIt) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  std::ofstream(target_ / "SMALL.BIN") << "old";
  engine_.Prompts.Reply(disk::ReplaceAnswer::Rename);
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "SMALL.BIN")}, false, 1);
  // Saving under another name at the user's wish still counts as a complete save.
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(Contents(target_ / "SMALL.BIN"), test::BytesOf("old"));
  EXPECT_EQ(Contents(target_ / "SMALL (2).BIN"), volume.Small);
}

TEST_F(SavingTest, AFolderReachedByManyRoutesIsSavedOnce) {
  // A folder whose 40 entries all lead to one folder (a crafted disk, or a damaged one).
  SampleVolume volume;
  volume.Image.AppendRecords(0, {ShortRecord({ShortName("MANY"), test::kAttrDirectory, 600, 0})});
  volume.Image.Chain({600, 601});
  volume.Image.AppendRecords(600, test::DotRecords(600, 0));
  // TO0 to TO39 are different entries that all name cluster 700 as their folder.
  for (int i = 0; i < 40; ++i) {
    volume.Image.AppendRecords(
        600, {ShortRecord({ShortName("TO" + std::to_string(i)), test::kAttrDirectory, 700, 0})});
  }
  volume.Image.Chain({700});
  volume.Image.AppendRecords(700, test::DotRecords(700, 600));
  volume.Image.AppendRecords(700, {ShortRecord(SampleVolume::File("ONCE", "BIN", 300, 100))});
  TFATdrive& drive = Open(volume.Image.Image());
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "MANY")}, false, 1);
  EXPECT_EQ(report.FilesSaved, 1u);
  // The first of the 40 routes saves the folder, and the other 39 are counted instead of writing
  // ONCE.BIN again.
  EXPECT_EQ(report.FoldersMetAgain, 39u);
  // The route that wins is the first in the order of the records.
  EXPECT_TRUE(fs::exists(target_ / "MANY/TO0/ONCE.BIN"));
}

TEST_F(SavingTest, FoldersNestedDeeperThanTheTargetTakesAreSavedAtItsTop) {
  SampleVolume volume;
  constexpr std::uint32_t kDepth = 1500;  // "LEVELnnnn/" is 10 bytes: 15000 bytes of path
  // Cluster 0 is the root; from then on each folder is written into the one made in the round
  // before.
  std::uint32_t parent = 0;
  for (std::uint32_t level = 0; level < kDepth; ++level) {
    // Clusters 3000 to 4499, which lie above those of the sample files and within the 5000 of the
    // volume.
    const std::uint32_t cluster = 3000 + level;
    // The names run from L0 to L1499. With a slash after each the nested path would be 7890 bytes
    // long, nearly twice what Linux takes in one path.
    volume.Image.AppendRecords(
        parent,
        {ShortRecord({ShortName("L" + std::to_string(level)), test::kAttrDirectory, cluster, 0})});
    volume.Image.Chain({cluster});
    volume.Image.AppendRecords(cluster, test::DotRecords(cluster, parent));
    parent = cluster;
  }
  volume.Image.AppendRecords(parent, {ShortRecord(SampleVolume::File("DEEP", "BIN", 300, 100))});
  TFATdrive& drive = Open(volume.Image.Image());
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "L0")}, false, 1);
  EXPECT_EQ(report.FilesSaved, 1u);
  // The exact number depends on the length of the target folder's own path, so the test asks just
  // for more than none.
  EXPECT_GT(report.FoldersMovedUp, 0u);
  EXPECT_EQ(report.FilesFailed, 0u);
  for (const auto& entry : fs::recursive_directory_iterator(target_)) {
    // Linux limits a path to 4096 bytes including the closing zero, so 4095 is the longest that
    // can be used.
    EXPECT_LT(entry.path().native().size(), 4096u);
  }
}

TEST_F(SavingTest, NothingIsSavedOntoTheDiskBeingExaminedUnlessTheUserInsists) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  TargetVolume onDisk = Roomy();
  // Returning a text means that the target is on the examined disk and says why. The rest of the
  // volume stays roomy, so free space plays no part.
  onDisk.OnExaminedDisk = [](const std::string&, const fs::path&) {
    return std::optional<std::string>("the folder's file system lives on it");
  };
  // Not made by the test, so that its absence after the refusal shows that the save created
  // nothing.
  const fs::path inside = target_ / "rescued";
  const auto save = [&] {
    SaveOperation operation(drive, {inside, 1, false, false}, progress_, onDisk);
    return operation.SaveSelected({test::ItemAt(*drive.Root(), "SMALL.BIN")});
  };
  engine_.Prompts.Agree(false);
  // The refusal has to come first, as the agreed save creates the folder.
  EXPECT_TRUE(save().OnExaminedDisk);
  EXPECT_FALSE(fs::exists(inside)) << "not even the target folder is made";
  engine_.Prompts.Agree(true);
  EXPECT_TRUE(save().Complete());
  EXPECT_EQ(Contents(inside / "SMALL.BIN"), volume.Small);
  EXPECT_EQ(engine_.Prompts.Questions().front().Id, disk::TextId::TargetOnExaminedDisk);
}

TEST_F(SavingTest, ALinkInTheTargetIsNotFollowed) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  // Beside the target folder, so the fixture does not remove it; the test does so at its end.
  const fs::path outside = target_.string() + "-outside.bin";
  std::ofstream(outside) << "keep me";
  fs::create_symlink(outside, target_ / "SMALL.BIN");
  // Agreeing to replace does not allow writing through the link: the save fails for this file and
  // the text outside stays as it was.
  engine_.Prompts.Reply(disk::ReplaceAnswer::Yes);
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "SMALL.BIN")}, false, 1);
  EXPECT_EQ(report.FilesFailed, 1u);
  EXPECT_EQ(Contents(outside), test::BytesOf("keep me"));
  ASSERT_EQ(engine_.Prompts.Shown().size(), 1u);
  EXPECT_EQ(engine_.Prompts.Shown()[0].Id, disk::TextId::CannotWriteTarget);
  fs::remove(outside);
}

TEST_F(SavingTest, AFolderLinkInTheTargetIsNotSavedInto) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  const fs::path outside = target_.string() + "-outside";
  fs::create_directories(outside);
  // The link stands where the save would put its own folder. No answer is queued, as the save
  // refuses the link with a message and does not ask whether to save into it.
  fs::create_directory_symlink(outside, target_ / "DOCS");
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "DOCS")}, false, 1);
  // The folder counts as one failure, and KEPT.BIN inside it is not written anywhere else.
  EXPECT_EQ(report.FilesFailed, 1u);
  EXPECT_TRUE(fs::is_empty(outside));
  ASSERT_EQ(engine_.Prompts.Shown().size(), 1u);
  EXPECT_EQ(engine_.Prompts.Shown()[0].Id, disk::TextId::CannotCreateFolder);
  fs::remove_all(outside);
}

TEST_F(SavingTest, ATargetThatCannotBeMadeFailsEachFileWithoutAQuestion) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  const fs::path blocked = target_;
  fs::remove_all(target_);
  // A regular file now has the path of the target folder, so the folder cannot be created. The
  // fixture's clean-up removes a file at that path as well.
  std::ofstream(blocked) << "a file where the folder should be";
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "SMALL.BIN")}, false, 1);
  EXPECT_EQ(report.FilesFailed, 1u);
  EXPECT_TRUE(engine_.Prompts.Questions().empty());
  ASSERT_EQ(engine_.Prompts.Shown().size(), 1u);
  EXPECT_EQ(engine_.Prompts.Shown()[0].Id, disk::TextId::CannotWriteTarget);
}

TEST_F(SavingTest, AbortAtAReadErrorStopsTheSaveAndRemovesThePartialFile) {
  SampleVolume volume;
  test::MemoryDisk& disk = engine_.OpenImage(volume.Image.Image());
  TFATdrive& drive = engine_.Drive();
  // The offset in bytes divided by 512 gives the first sector of the cluster, and one more the
  // second. The save has thus begun with SMALL.BIN when the read fails.
  disk.BadSectors = {volume.Image.ClusterOffset(300) / 512 + 1};
  engine_.Prompts.Answer(disk::ReadErrorAnswer::Abort);
  const SaveReport report = Save(
      drive, {test::ItemAt(*drive.Root(), "SMALL.BIN"), test::ItemAt(*drive.Root(), "EMPTY.TXT")},
      false, 1);
  EXPECT_TRUE(report.Aborted);
  EXPECT_FALSE(report.Complete());
  EXPECT_EQ(report.FilesSaved, 0u);
  // The file given up by Abort is not a failure in the count; the report says Aborted instead, and
  // no message follows the user's own decision.
  EXPECT_EQ(report.FilesFailed, 0u);
  EXPECT_TRUE(Tree(target_).empty()) << "the partial file is gone and nothing follows it";
  EXPECT_TRUE(engine_.Prompts.AllAnswersUsed());
  EXPECT_THAT(engine_.Prompts.Shown(), ::testing::IsEmpty());
}

TEST_F(SavingTest, UnreadableSectorsAreSavedAsZerosAndReported) {
  SampleVolume volume;
  test::MemoryDisk& disk = engine_.OpenImage(volume.Image.Image());
  TFATdrive& drive = engine_.Drive();
  disk.BadSectors = {volume.Image.ClusterOffset(300) / 512 + 1};
  // One answer is enough for the single bad sector.
  engine_.Prompts.Answer(disk::ReadErrorAnswer::Ignore);
  const SaveReport report = Save(drive, {test::ItemAt(*drive.Root(), "SMALL.BIN")}, false, 1);
  EXPECT_EQ(report.UnreadableSectors, 1u);
  // The file is written in full length, but the sector filled with zeros keeps the report from
  // being complete.
  EXPECT_FALSE(report.Complete());
  auto expected = volume.Small;
  // The bad sector is the second of the file, so bytes 512 to 1023 become zero and the data on
  // both sides has to be right.
  std::fill_n(expected.begin() + 512, 512, std::byte{0});
  EXPECT_EQ(Contents(target_ / "SMALL.BIN"), expected);
}

TEST_F(SavingTest, SavedFilesCanKeepTheirModificationTime) {
  SampleVolume volume;
  TFATdrive& drive = Open(volume.Image.Image());
  view_.Dialog = &progress_;
  // The last option asks for the modification time of the directory record; the other saves here
  // pass false.
  SaveOperation save(drive, {target_, 1, false, true}, progress_, Roomy());
  ASSERT_TRUE(save.SaveSelected({test::ItemAt(*drive.Root(), "SMALL.BIN")}).Complete());
  const auto written = fs::last_write_time(target_ / "SMALL.BIN");
  const auto seconds =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  // FAT stamps carry no time zone and are taken as local time, so the comparison has to be made in
  // local time too, or it would depend on where the test runs.
  localtime_r(&seconds, &local);
  EXPECT_EQ(local.tm_year + 1900, 2003);
  EXPECT_EQ(local.tm_mon + 1, 3);
  EXPECT_EQ(local.tm_mday, 5);
  EXPECT_EQ(local.tm_hour, 14);
}

// Images made by the tools: everything deleted with mdel and mdeltree comes back.
class SavingImagesTest : public SavingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SavingImagesTest, EveryDeletedFileComesBack) {
  const fs::path image = test::kTestImages / GetParam();
  test::ImageGuard guard({image});
  engine_.OpenImageFile(image);
  // Contents are compared without names, because deleting loses the first letter of a short name.
  // Files with equal bytes may occur more than once.
  std::multiset<std::vector<std::byte>> expected;
  std::ifstream deleted(image.string() + ".deleted");
  std::set<std::string> overwritten;
  // Lists the deleted files whose data is no longer whole on the image. Without such a file the
  // stream yields no lines and nothing is excluded.
  std::ifstream lost(image.string() + ".overwritten");
  for (std::string line; std::getline(lost, line);)
    overwritten.insert(line);
  for (std::string line; std::getline(deleted, line);) {
    if (!line.empty() && !overwritten.contains(line)) {
      // The original content lies in a folder beside the image, under the path that the list
      // gives.
      expected.insert(Contents(image.string() + ".files/" + line));
    }
  }
  // Without this a missing list would leave nothing to look for, and the test would pass
  // unnoticed.
  ASSERT_FALSE(expected.empty());
  std::multiset<std::vector<std::byte>> saved;
  for (std::size_t i = 0; i < engine_.Drives().Count(); ++i) {
    TFATdrive& drive = engine_.Drive(i);
    // The root of the deleted items is handed over as one item, so the whole tree below it is
    // saved. The chains are gone, so clusters are read consecutively.
    const SaveReport report = Save(drive, {drive.Deleted()}, true, kConsecutiveClusters);
    EXPECT_EQ(report.FilesFailed, 0u);
    for (const auto& [path, bytes] : Tree(target_))
      saved.insert(bytes);
    // An image can hold several volumes with files of the same name, so the target is emptied
    // before the next one is saved.
    fs::remove_all(target_);
    fs::create_directories(target_);
  }
  // Deleted files whose clusters were taken again come back with other data: at least every
  // file that can come back does.
  for (const auto& bytes : expected)
    EXPECT_TRUE(saved.contains(bytes));
}

INSTANTIATE_TEST_SUITE_P(MadeByTheTools, SavingImagesTest,
                         ::testing::Values("fat12.img", "fat16.img", "fat32.img", "fat16-4096.img",
                                           "gpt.img", "gpt-4096.img", "mbr-mixed.img"),
                         [](const auto& test) {
                           // Test names may hold letters, digits and underscores, so the ending is
                           // cut off and hyphens are replaced: "fat16-4096.img" becomes
                           // "fat16_4096". Images that differ just in their ending would get the
                           // same name, which GoogleTest rejects.
                           std::string name = test.param;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace vestrand::fat
