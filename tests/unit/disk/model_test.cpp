#include "disk/model.h"

#include <gtest/gtest.h>

#include <memory>

namespace vestrand::disk {
namespace {

// Minimal concrete items; every live one is counted so double frees and leaks show.
int liveItems = 0;

class Folder final : public TCustomDirectory {
 public:
  Folder() { ++liveItems; }
  ~Folder() override { --liveItems; }
  std::string GetPath(const TCustomDirectory*) const override { return Name; }
  bool Rename(const std::string& newName) override {
    Name = newName;
    return true;
  }
};

class File final : public TCustomFile {
 public:
  File() { ++liveItems; }
  ~File() override { --liveItems; }
  std::string GetPath(const TCustomDirectory*) const override { return {}; }
  bool Rename(const std::string& newName) override {
    Name = newName;
    return true;
  }
};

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
    EXPECT_EQ(liveItems, 5);
  }
  EXPECT_EQ(liveItems, 0);
}

TEST(Model, TheDeletedBitIsWhatMarksAnItemDeleted) {
  File file;
  for (const auto& [kind, deleted] : {std::pair{item_kind::kPresent, false},
                                     std::pair{item_kind::kDeleted, true},
                                     std::pair{item_kind::kLost, false},
                                     std::pair<std::uint8_t, bool>{3, true}}) {
    file.Kind = kind;
    EXPECT_EQ(file.IsDeleted(), deleted) << int{kind};
  }
}

}  // namespace
}  // namespace vestrand::disk
