// Finding by name: the mask rules, which items of Deleted, Lost and Root become hits in Searched,
// deleted and Unicode names, walks over looping folders, and what a cancel keeps.
#include "fat/find_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "support/engine_fixture.h"
#include "support/fake_clock.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;
using test::DotRecords;
using test::FatImage;
using test::FatLayout;
using test::NamedRecords;
using test::ShortEntry;
using test::ShortName;
using test::ShortRecord;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr std::uint8_t kDir = test::kAttrDirectory;

TEST(FindMaskTest, ATypedMaskBecomesThePatternOfTheSearch) {
  struct Case {
    const char* Typed;
    const char* Pattern;
  };
  const Case cases[] = {
      {"", "*"},                     // everything
      {"note", "*note*"},            // no dot: every name that contains it
      {"A?C", "*A?C*"},              //
      {"日記", "*日記*"},            // Unicode text is wrapped the same way
      {"note.txt", "note.txt"},      // a dot anywhere: used as it stands
      {"*.*", "*.*"},                //
      {".hidden", ".hidden"},        //
      {"*NOTE*.TXT", "*NOTE*.TXT"},  //
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormaliseFindMask(c.Typed), c.Pattern) << c.Typed;
}

TEST(FindMaskTest, PatternsMatchWholeNamesWithWildcardsAndAsciiCaseFolding) {
  struct Case {
    const char* Name;
    const char* Pattern;
    bool Matches;
  };
  const Case cases[] = {
      {"MYNOTES.TXT", "*NOTE*.TXT", true},
      {"note.txt", "*NOTE*.TXT", true},
      {"MYNOTES.TXT", "note.txt", false},
      {"MYNOTES.TXT", "*note*", true},
      {"README", "*.*", false},  // no dot in the name
      {"A", "A*", true},
      {"A", "A**", false},  // a star inside the mask needs a character left
      {"", "", true},
      {"A", "", false},
      {"Report.DOC", "r?port.*", true},
      {"Report.DOC", "*.txt", false},
      {"abc", "abc*d", false},
      // "?" stands for one character, however many bytes it takes in UTF-8.
      {"AéC", "A?C", true},
      {"A日C", "A?C", true},
      {"A日C", "A??C", false},
      // Only a-z and A-Z are taken as equal; other letters compare exactly.
      {"Größe.txt", "*GRÖSSE*", false},
      {"Größe.txt", "*größe*", true},
      {"Ärger.txt", "*ärger*", false},
      {"中文文件.txt", "*文件*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesFindPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;
  }
}

// Records what the search shows and counts the message loops it asks for; can cancel the search
// at a given hit.
class RecordingView final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string&, const std::string&) override {
    Caption = caption;
    Scanning = line1;
    HitsText = line2;
  }
  void ShowBar(bool, int) override {}
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}

  std::string Caption;
  std::string Scanning;
  std::string HitsText;
};

FatLayout Fat16() {
  FatLayout layout;
  layout.Bits = 16;
  layout.ClusterCount = 5000;
  layout.SectorsPerCluster = 1;
  return layout;
}

ShortEntry File(std::string base, std::string extension, std::uint32_t cluster) {
  return {ShortName(base, extension), test::kAttrArchive, cluster, 10};
}

ShortEntry Folder(std::string base, std::uint32_t cluster) {
  return {ShortName(base), kDir, cluster, 0};
}

// A sub-folder at cluster, with its dot records, entered in parent.
void AddFolder(FatImage& image, std::uint32_t parent, std::vector<test::Record> entry,
               std::uint32_t cluster, bool deleted = false) {
  if (deleted) entry = test::Deleted(std::move(entry));
  image.AppendRecords(parent, entry);
  image.AppendRecords(cluster, DotRecords(cluster, parent));
  if (!deleted) image.Chain({cluster});
}

class FindFilesTest : public ::testing::Test {
 protected:
  TFATdrive& Open(const FatImage& image) {
    engine_.OpenImage(image.Image());
    return engine_.Drive();
  }

  // The search with the hits' names as the sink saw them.
  FindReport Find(TFATdrive& drive, std::string_view typed) {
    sunk_.clear();
    return FindFiles(drive, NormaliseFindMask(typed), status_,
                     [this](const std::string& name, disk::TCustomItem& copy) {
                       sunk_.push_back(name);
                       EXPECT_EQ(copy.DisplayName(), name);
                       if (cancelAtHit_ != 0 && sunk_.size() == cancelAtHit_) status_.Cancel();
                     });
  }

  static std::vector<std::string> SearchedNames(TFATdrive& drive) {
    std::vector<std::string> names;
    for (const auto& item : *drive.Searched()->Items)
      names.push_back(item->DisplayName());
    return names;
  }

  // Root: DOCS/ (MYNOTES.TXT, deleted "notes-old.txt", PLAN.DOC), README.TXT, deleted NOTE.TXT,
  // deleted folder OLDNOTES/ (a present-looking NOTE2.TXT inside: DOS deletes only the folder's
  // own record); Lost gets LOSTNOTE.TXT and a lost folder from the test.
  FatImage SampleImage() {
    FatImage image(Fat16());
    AddFolder(image, 0, {ShortRecord(Folder("DOCS", 10))}, 10);
    image.AppendRecords(10, {ShortRecord(File("MYNOTES", "TXT", 20))});
    image.AppendRecords(10,
                        test::Deleted(NamedRecords(u"notes-old.txt", File("NOTES-~1", "TXT", 21))));
    image.AppendRecords(10, {ShortRecord(File("PLAN", "DOC", 22))});
    image.AppendRecords(0, {ShortRecord(File("README", "TXT", 23))});
    image.AppendRecords(0, test::Deleted({ShortRecord(File("NOTE", "TXT", 24))}));
    AddFolder(image, 0, {ShortRecord(Folder("OLDNOTES", 30))}, 30, true);
    image.AppendRecords(30, {ShortRecord(File("NOTE2", "TXT", 25))});
    image.Chain({20});
    image.Chain({22});
    image.Chain({23});
    return image;
  }

  static void AddLostItems(TFATdrive& drive) {
    auto file = std::make_unique<TFATFile>();
    file->Name = "LOSTNOTE.TXT";
    file->Drive = &drive;
    file->Kind = disk::item_kind::kLost;
    file->Parent = drive.Lost();
    file->FirstCluster = 40;
    drive.Lost()->Items->push_back(std::move(file));
    auto folder = std::make_unique<TFATDirectory>();
    folder->Name = "FOLDER.LST";
    folder->Drive = &drive;
    folder->Kind = disk::item_kind::kLost;
    folder->Parent = drive.Lost();
    folder->FirstCluster = 10;  // the records of DOCS
    drive.Lost()->Items->push_back(std::move(folder));
  }

  test::TestEngine engine_;
  RecordingView view_;
  test::ManualClock clock_{1000};
  disk::TStatusDialog status_{view_, clock_};
  std::vector<std::string> sunk_;
  std::size_t cancelAtHit_ = 0;
};

TEST_F(FindFilesTest, FindsDeletedItemsUnderDeletedAndEverythingUnderLostAndRoot) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  AddLostItems(drive);

  const FindReport report = Find(drive, "note");

  // Deleted first (DOCS is present: searched into, not a hit; the present NOTE2.TXT inside the
  // deleted folder is not listed there), then Lost (the lost folder holds the records of DOCS, so
  // MYNOTES.TXT and, as a lost folder lists its deleted entries too, notes-old.txt are met there
  // again), then Root (where the deleted folder is not listed).
  // The deleted NOTE.TXT shows as _OTE.TXT, which does not contain "note".
  const std::vector<std::string> expected = {"notes-old.txt", "_LDNOTES",      "LOSTNOTE.TXT",
                                             "MYNOTES.TXT",   "notes-old.txt", "MYNOTES.TXT"};
  EXPECT_THAT(sunk_, ElementsAreArray(expected));
  EXPECT_THAT(SearchedNames(drive), ElementsAreArray(expected));
  EXPECT_EQ(report.Hits, expected.size());
  EXPECT_FALSE(report.Cancelled);
  EXPECT_EQ(view_.Caption, "Find");
  EXPECT_EQ(view_.HitsText, "6");

  for (const auto& hit : *drive.Searched()->Items) {
    EXPECT_EQ(hit->Parent, drive.Searched()) << hit->DisplayName();
    EXPECT_EQ(hit->Drive, &drive);
  }
  const auto& hits = *drive.Searched()->Items;
  ASSERT_EQ(hits.size(), expected.size());
  EXPECT_EQ(hits[0]->Kind, disk::item_kind::kDeleted);
  EXPECT_EQ(hits[2]->Kind, disk::item_kind::kLost);
  EXPECT_EQ(hits[4]->Kind, disk::item_kind::kDeleted);
  EXPECT_EQ(hits[5]->Kind, disk::item_kind::kPresent);
  EXPECT_EQ(static_cast<TFATFile&>(*hits[5]).FirstCluster, 20U);
  EXPECT_EQ(static_cast<TFATFile&>(*hits[5]).Size, 10U);
}

TEST_F(FindFilesTest, AFolderHitIsACopyThatReadsItsOwnItemsAgain) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);

  (void)Find(drive, "docs");
  ASSERT_THAT(SearchedNames(drive), ElementsAre("DOCS"));  // from Root only: present
  auto& copy = static_cast<TFATDirectory&>(*drive.Searched()->Items->front());
  EXPECT_FALSE(copy.Items.has_value());
  EXPECT_FALSE(copy.Expanded);
  EXPECT_EQ(copy.FirstCluster, 10U);
  EXPECT_THAT(test::NamesIn(copy, false), ElementsAre("MYNOTES.TXT", "PLAN.DOC"));

  // Renaming the copy leaves the folder it was found in as it was.
  EXPECT_TRUE(copy.Rename("RENAMED"));
  EXPECT_THAT(test::NamesIn(*drive.Root(), false), ElementsAre("DOCS", "README.TXT"));
}

TEST_F(FindFilesTest, FoldersReadOnlyForTheSearchAreReleasedAndFoldersShownAreKept) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  (void)test::NamesIn(*drive.Root(), false);  // the browser showed Root

  (void)Find(drive, "");

  ASSERT_TRUE(drive.Root()->Items.has_value());
  EXPECT_EQ(drive.Root()->Items->size(), 2U);
  auto& docs = static_cast<TFATDirectory&>(*drive.Root()->Items->front());
  EXPECT_FALSE(docs.Items.has_value()) << "read for the walk only";
  EXPECT_FALSE(drive.Deleted()->Items.has_value());
}

TEST_F(FindFilesTest, AnEmptyMaskFindsDeletedItemsUnderDeletedAndEveryItemElsewhere) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);

  (void)Find(drive, "");

  EXPECT_THAT(sunk_, ElementsAre(
                         // Deleted
                         "notes-old.txt", "_OTE.TXT", "_LDNOTES",
                         // Root
                         "DOCS", "MYNOTES.TXT", "PLAN.DOC", "README.TXT"));
}

TEST_F(FindFilesTest, ANewSearchEmptiesSearchedFirst) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  (void)Find(drive, "");
  drive.Searched()->Expanded = true;

  (void)Find(drive, "plan");

  EXPECT_THAT(SearchedNames(drive), ElementsAre("PLAN.DOC"));
  EXPECT_FALSE(drive.Searched()->Expanded);
}

TEST_F(FindFilesTest, DeletedNamesAreSearchedAsTheyAreShown) {
  struct Case {
    const char* Typed;
    bool MultiByte;
    std::vector<std::string> Hits;
  };
  const std::vector<Case> cases = {
      {"_OTE", false, {"_OTE.TXT"}},
      {"__OTE", true, {"__OTE.TXT"}},
      {"_OTE.TXT", true, {}},  // the shown name begins with two underscores
      {"?OTE.TXT", false, {"_OTE.TXT"}},
      {"NOTE.TXT", false, {}},  // the first character is gone
  };
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  for (const Case& c : cases) {
    engine_.Engine().ChangeSettings(
        [&c](disk::EngineSettings& settings) { settings.DeletedUseMultiByte = c.MultiByte; });
    (void)Find(drive, c.Typed);
    EXPECT_THAT(sunk_, ElementsAreArray(c.Hits)) << c.Typed;
  }
}

TEST_F(FindFilesTest, UnicodeNamesMatchCharacterByCharacter) {
  FatImage image(Fat16());
  image.AppendRecords(0, NamedRecords(u"Größe.txt", File("GRE", "TXT", 20)));
  image.AppendRecords(0, NamedRecords(u"私の日記.txt", File("~1", "TXT", 21)));
  image.AppendRecords(0, test::Deleted(NamedRecords(u"日記メモ.txt", File("~2", "TXT", 22))));
  image.Chain({20});
  image.Chain({21});
  TFATdrive& drive = Open(image);

  struct Case {
    const char* Typed;
    std::vector<std::string> Hits;
  };
  const std::vector<Case> cases = {
      {"日記", {"日記メモ.txt", "私の日記.txt"}},
      {"?の日記.txt", {"私の日記.txt"}},
      {"größe", {"Größe.txt"}},
      {"GRÖSSE", {}},
      {"GRößE", {"Größe.txt"}},
      {"gr??e.TXT", {"Größe.txt"}},
  };
  for (const Case& c : cases) {
    (void)Find(drive, c.Typed);
    EXPECT_THAT(sunk_, ElementsAreArray(c.Hits)) << c.Typed;
  }
}

TEST_F(FindFilesTest, LoopingFoldersEndTheWalk) {
  FatLayout layout;
  layout.Bits = 32;
  layout.ClusterCount = 70000;
  layout.SectorsPerCluster = 1;
  FatImage image(layout);
  const std::uint32_t root = image.RootFolder();
  // A folder whose chain loops back to its first cluster, holding entries that lead to itself,
  // to its parent folder and to the root.
  image.AppendRecords(root, {ShortRecord(Folder("LOOP", 10))});
  image.AppendRecords(10, DotRecords(10, 0));
  image.AppendRecords(10, {ShortRecord(Folder("SELF", 10))});
  image.AppendRecords(10, {ShortRecord(Folder("TOROOT", root))});
  image.AppendRecords(10, {ShortRecord(Folder("INNER", 11))});
  image.AppendRecords(11, DotRecords(11, 10));
  image.AppendRecords(11, {ShortRecord(Folder("UP", 10))});
  image.AppendRecords(11, {ShortRecord(File("DEEP", "TXT", 12))});
  image.SetEntry(10, 10);
  image.Chain({11});
  image.Chain({12});
  TFATdrive& drive = Open(image);

  const FindReport report = Find(drive, "");

  // Every folder record is met, none is gone into twice along one path, and the file below the
  // loops is found once.
  EXPECT_FALSE(report.Cancelled);
  EXPECT_EQ(std::count(sunk_.begin(), sunk_.end(), "DEEP.TXT"), 1);
  for (const char* name : {"LOOP", "SELF", "TOROOT", "INNER", "UP"}) {
    const auto met = std::count(sunk_.begin(), sunk_.end(), name);
    EXPECT_GE(met, 1) << name;
    EXPECT_LE(met, 2) << name;
  }
}

TEST_F(FindFilesTest, ACancelKeepsTheHitsAndLetsLaterTopFoldersShowOneItemEach) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  AddLostItems(drive);
  cancelAtHit_ = 2;

  const FindReport report = Find(drive, "");

  // Two hits under Deleted, then the first item of Lost and of Root, which match too.
  EXPECT_THAT(sunk_, ElementsAre("notes-old.txt", "_OTE.TXT", "LOSTNOTE.TXT", "DOCS"));
  EXPECT_THAT(SearchedNames(drive), ElementsAreArray(sunk_));
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(report.Hits, 4U);
  EXPECT_FALSE(drive.Root()->Items.has_value());
}

TEST_F(FindFilesTest, MessagesAreHandledAfterEveryFolderAndEveryHitOnly) {
  FatImage image = SampleImage();
  TFATdrive& drive = Open(image);
  std::vector<std::string> seenAtMessages;
  status_.ProcessMessages = [&] { seenAtMessages.push_back(view_.Scanning); };

  (void)Find(drive, "*.doc");

  // Deleted: DOCS, OLDNOTES (no file hits there); Root: DOCS, PLAN.DOC (a hit).
  EXPECT_THAT(seenAtMessages,
              ElementsAre("Deleted/DOCS", "Deleted/_LDNOTES", "Root/DOCS", "Root/DOCS"));
  EXPECT_EQ(view_.Scanning, "Root");  // README.TXT was the last item
}

TEST_F(FindFilesTest, ScanningShowsTheFolderPathShortened) {
  FatImage image(Fat16());
  std::uint32_t parent = 0;
  for (std::uint32_t level = 0; level < 6; ++level) {
    const std::uint32_t cluster = 10 + level;
    AddFolder(image, parent, {ShortRecord(Folder("LEVEL" + std::to_string(level), cluster))},
              cluster);
    parent = cluster;
  }
  TFATdrive& drive = Open(image);
  std::vector<std::string> lines;
  status_.ProcessMessages = [&] { lines.push_back(view_.Scanning); };

  (void)Find(drive, "nothing");

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Deleted/LEVEL0");
  EXPECT_EQ(lines.back(), "Root/.../LEVEL3/LEVEL4/LEVEL5");
}

// The sample floppy made with mtools: every .txt file that went on it is found, the deleted ones
// under Deleted and the present ones under Root. Names are compared as the drive shows them: mtools
// keeps a lower-case 8.3 name as a short name only (shown in upper case), and a deleted short name
// shows the deletion text in place of its first character.
TEST_F(FindFilesTest, FindsTheFilesOfTheSampleFloppy) {
  test::ImageGuard guard({test::kSampleFloppy});
  engine_.OpenImageFile(test::kSampleFloppy);
  TFATdrive& drive = engine_.Drive();

  std::set<std::string> deletedPaths;
  std::ifstream list(test::kSampleFloppy.string() + ".deleted");
  for (std::string line; std::getline(list, line);)
    deletedPaths.insert(line);
  struct Expected {
    std::string Shown;  // a pattern of the name as shown
    bool Deleted;
  };
  std::vector<Expected> expected;
  const fs::path files = test::kSampleFloppy.string() + ".files";
  for (const auto& entry : fs::recursive_directory_iterator(files)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !MatchesFindPattern(name, "*.txt")) continue;
    const bool deleted = deletedPaths.contains(fs::relative(entry.path(), files).string());
    // Only ASCII names are kept as short names, so dropping the first byte drops one character.
    expected.push_back({deleted ? "?" + name.substr(1) : name, deleted});
  }
  ASSERT_GE(expected.size(), 3U);

  (void)Find(drive, "*.txt");

  const auto& hits = *drive.Searched()->Items;
  ASSERT_EQ(hits.size(), expected.size());
  std::vector<bool> used(hits.size(), false);
  for (const Expected& want : expected) {
    bool found = false;
    for (std::size_t i = 0; i < hits.size() && !found; ++i) {
      if (used[i] || hits[i]->IsDeleted() != want.Deleted) continue;
      found = used[i] = MatchesFindPattern(hits[i]->DisplayName(), want.Shown);
    }
    EXPECT_TRUE(found) << want.Shown;
  }
}

}  // namespace
}  // namespace vestrand::fat
