/*
 * Unit tests for a tree of folders and files: who frees the children, what a copy takes along,
 * when an item counts as deleted, and how display names, walks and paths come out. The concrete
 * items count themselves in liveItems, so a test can compare the number of live objects before and
 * after a step. Trees are either put together by hand or grow from DiskFolder, which fills itself
 * from a table when a walk asks it to read. The counter is shared by the tests, so those that
 * compare it rely on earlier items having been destroyed.
 */
#include "disk/model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vestrand::disk {
namespace {

// Minimal concrete items; every live one is counted so double frees and leaks show.
int liveItems = 0;

class Folder final : public TCustomDirectory {
 public:
  Folder() { ++liveItems; }
  ~Folder() override { --liveItems; }
};

class File final : public TCustomFile {
 public:
  File() { ++liveItems; }
  ~File() override { --liveItems; }
};

class Drive final : public TCustomDrive {
 public:
  explicit Drive(const EngineSettings& settings) : TCustomDrive(settings) {}
  bool ReadVolumeSectors(std::int64_t, std::uint16_t, std::span<std::byte>, bool) override {
    return false;
  }
  bool Open(bool) override { return false; }
};

template <typename Item>
Item& Add(TCustomDirectory& parent, const std::string& name, bool mark = false) {
  // Unset Items means the folder was not read yet, so the list has to exist before the first push;
  // later calls keep it.
  if (!parent.Items) parent.Items.emplace();
  auto item = std::make_unique<Item>();
  item->Name = name;
  item->DeletionMark = mark;
  // Copied at this moment, so the parent's Drive must be set before children are added.
  item->Drive = parent.Drive;
  item->Parent = &parent;
  // Taken before the move. The object stays put on the heap when its pointer moves, so the
  // reference outlives later growth of the list.
  auto& result = *item;
  parent.Items->push_back(std::move(item));
  return result;
}

// Builds four items: the outer folder, a subfolder with one file, and a file beside the subfolder.
// Parent and Drive are not assigned here.
std::unique_ptr<Folder> FolderWithChildren() {
  auto folder = std::make_unique<Folder>();
  folder->Items.emplace();
  auto sub = std::make_unique<Folder>();
  sub->Items.emplace();
  sub->Items->push_back(std::make_unique<File>());
  folder->Items->push_back(std::move(sub));
  folder->Items->push_back(std::make_unique<File>());
  return folder;
}

TEST(Model, ClearFreesTheChildrenAndLeavesAReadEmptyList) {
  auto folder = FolderWithChildren();
  ASSERT_EQ(liveItems, 4);
  EXPECT_TRUE(folder->HasSubfolderItems());
  folder->Clear();
  EXPECT_EQ(liveItems, 1);
  ASSERT_TRUE(folder->Items.has_value()) << "a cleared folder counts as read";
  EXPECT_TRUE(folder->Items->empty());
  EXPECT_FALSE(folder->HasSubfolderItems());
  folder.reset();
  EXPECT_EQ(liveItems, 0);
}

TEST(Model, AnUnreadFolderHasNoListAndClearsWithoutOne) {
  Folder folder;
  folder.Clear();
  EXPECT_FALSE(folder.Items.has_value());
  EXPECT_FALSE(folder.HasSubfolderItems());
}

TEST(Model, AFolderCopyReadsItsOwnItemsSoNothingIsFreedTwice) {
  {
    // The inner block destroys both folders before the last count is taken.
    auto original = FolderWithChildren();
    original->Name = "DOCS";
    original->Kind = item_kind::kDeleted;
    original->Condition = item_condition::kGood;
    original->Expanded = true;
    Folder copy;
    original->CopyTo(copy);
    EXPECT_EQ(copy.Name, "DOCS");
    EXPECT_EQ(copy.Kind, item_kind::kDeleted);
    EXPECT_EQ(copy.Condition, item_condition::kGood);
    EXPECT_TRUE(copy.IsDeleted());
    EXPECT_FALSE(copy.Items.has_value());
    EXPECT_FALSE(copy.Expanded);
    // Four originals plus the copy. Had the three items below the folder been cloned too, the
    // count would be 8.
    EXPECT_EQ(liveItems, 5);
  }
  EXPECT_EQ(liveItems, 0);
}

TEST(Model, TheDeletedBitIsWhatMarksAnItemDeleted) {
  File file;
  for (const auto& [kind, deleted] :
       {std::pair{item_kind::kPresent, false}, std::pair{item_kind::kDeleted, true},
        std::pair{item_kind::kLost, false}, std::pair<std::uint8_t, bool>{3, true}}) {
    file.Kind = kind;
    // A byte would be streamed as a character, hence the int.
    EXPECT_EQ(file.IsDeleted(), deleted) << int{kind};
  }
}

TEST(Model, OnlyADeletionMarkIsReplacedByTheDeletionText) {
  EngineSettings settings;
  Drive drive(settings);
  File file;
  file.Drive = &drive;
  file.Name = "ILE.TXT";
  file.DeletionMark = true;
  EXPECT_EQ(file.DisplayName(), "_ILE.TXT");
  // The drive was built before this change, yet the next DisplayName shows it, so the settings
  // must outlive the drive.
  settings.DeletedUseMultiByte = true;
  EXPECT_EQ(file.DisplayName(), "__ILE.TXT");
  settings.DeletedCharMultibyte.clear();
  EXPECT_EQ(file.DisplayName(), "ILE.TXT") << "an empty deletion text drops the mark";

  // FAT marks a deleted entry with a first byte of E5. DisplayName has to go by DeletionMark, not
  // by that byte, or this character would be cut apart.
  file.DeletionMark = false;
  file.Name = "\xe5\xa4\xa7.txt";  // a present name whose UTF-8 starts with byte E5
  EXPECT_EQ(file.DisplayName(), "\xe5\xa4\xa7.txt");

  file.DeletionMark = true;
  ASSERT_TRUE(file.Rename("FILE.TXT"));
  EXPECT_EQ(file.DisplayName(), "FILE.TXT") << "a new name is the whole name";
}

// A folder that reads its items from a made-up disk: each folder named by a number holds the
// folders its table lists, and one file.
class DiskFolder final : public TCustomDirectory {
 public:
  DiskFolder(int number, const std::map<int, std::vector<int>>& disk, int& reads)
      : number_(number), disk_(disk), reads_(reads) {
    Name = std::to_string(number);
  }
  void ReadItems(bool, bool) override {
    ++reads_;
    Items.emplace();
    for (const int child : disk_.at(number_)) {
      auto folder = std::make_unique<DiskFolder>(child, disk_, reads_);
      folder->Parent = this;
      Items->push_back(std::move(folder));
    }
    auto file = std::make_unique<File>();
    file->Name = "f" + Name;
    file->Parent = this;
    Items->push_back(std::move(file));
  }
  // Two objects with the same number report the same place, so the 1 found below 3 can be
  // recognised as the top folder although it is another object.
  std::optional<FolderPlace> PlaceOnDisk() const override {
    return FolderPlace{static_cast<std::uint64_t>(number_), 0};
  }

 private:
  int number_;
  // Children get the same table and the same counter, so both must outlive the whole tree, and
  // reads_ adds up the reads of all its folders.
  const std::map<int, std::vector<int>>& disk_;
  int& reads_;
};

TEST(Model, AWalkGoesDepthFirstAndLeavesUnreadFoldersUnread) {
  // 3 holds 1 again: a folder that is its own ancestor on the disk is listed, not gone into.
  const std::map<int, std::vector<int>> disk = {{1, {2, 3}}, {2, {}}, {3, {1}}};
  int reads = 0;
  DiskFolder top(1, disk, reads);
  std::vector<std::string> seen;
  EXPECT_TRUE(top.ForEachItem(
      [&](TCustomItem& item) {
        seen.push_back(item.Name);
        return true;
      },
      false, true, false));
  // Each folder is reported before its contents, and the top one is not reported itself. The inner
  // 1 is listed without being read, which leaves three reads: 1, 2 and 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "f2", "3", "1", "f3", "f1"}));
  EXPECT_EQ(reads, 3);
  EXPECT_FALSE(top.Items.has_value()) << "read only for the walk";

  seen.clear();
  EXPECT_FALSE(top.ForEachItem(
      [&](TCustomItem& item) {
        seen.push_back(item.Name);
        return item.Name != "f2";
      },
      false, true, false));
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "f2"})) << "false stops the whole walk";
  EXPECT_FALSE(top.Items.has_value());
}

TEST(Model, PathsJoinDisplayNamesBelowTheTopFolder) {
  EngineSettings settings;
  Drive drive(settings);
  Folder root;
  root.Name = "Deleted";
  root.Drive = &drive;
  auto& docs = Add<Folder>(root, "DOCS");
  auto& old = Add<Folder>(docs, "LD", true);
  auto& file = Add<File>(old, "RAFT.TXT", true);
  auto& top = Add<File>(root, "A.TXT");

  // The path stops below the given top folder and includes the folder asked about; with nullptr it
  // starts at the outermost name.
  EXPECT_EQ(old.GetPath(&root), "DOCS/_LD");
  EXPECT_EQ(old.GetPath(nullptr), "Deleted/DOCS/_LD");
  // For a file the result is the path of the folder that holds it, without the file's own name.
  EXPECT_EQ(file.GetPath(&root), "DOCS/_LD");
  EXPECT_EQ(file.GetPath(&docs), "_LD");
  EXPECT_EQ(top.GetPath(&root), "") << "a file right below the top folder";
  EXPECT_EQ(root.GetPath(&root), "");
}

}  // namespace
}  // namespace vestrand::disk
