/*
 * Keeps the folders of a save as a list of levels, each naming its parent by index, with level 0
 * the target folder itself. Paths are rebuilt from these links on demand. One folder descriptor is
 * held open at a time, and a level's serial number tells whether it is the one open.
 */
#include "fat/target_tree.h"

#include <utility>

namespace vestrand::fat {

namespace fs = std::filesystem;

TargetTree::TargetTree(fs::path top) : top_(std::move(top)) {
  Level level;
  level.PathLength = top_.native().size();
  level.Made = true;
  level.Serial = nextSerial_++;
  levels_.push_back(std::move(level));
}

void TargetTree::KeepLevels(std::size_t count) {
  // Level 0 stays: a count of 0 changes nothing. Serials are not reused, so a new level at a
  // dropped index is not mistaken for the open folder.
  if (count >= 1 && count < levels_.size()) levels_.resize(count);
}

void TargetTree::AddFolder(std::size_t parent, std::string name) {
  Level level;
  // The 1 is for the slash: "docs" below "/mnt/out" gives 8 + 1 + 4 = 13, and PathOf puts the name
  // at 13 - 4 = 9.
  level.PathLength = levels_.at(parent).PathLength + 1 + name.size();
  level.Name = std::move(name);
  level.Parent = parent;
  level.Made = true;
  level.Serial = nextSerial_++;
  levels_.push_back(std::move(level));
}

void TargetTree::AddMissing() {
  Level level;
  level.Serial = nextSerial_++;
  levels_.push_back(std::move(level));
}

std::string TargetTree::PathOf(std::size_t level) const {
  // Filled from its end, name by name up the parents: a deep level costs one pass.
  std::string path(levels_.at(level).PathLength, '/');
  for (std::size_t at = level; at != 0; at = levels_.at(at).Parent) {
    const Level& here = levels_.at(at);
    path.replace(here.PathLength - here.Name.size(), here.Name.size(), here.Name);
  }
  path.replace(0, top_.native().size(), top_.native());
  return path;
}

// The reference is to the shared open_, so opening another level changes the folder behind
// references handed out earlier.
const TargetFolder& TargetTree::Open(std::size_t level) {
  const Level& wanted = levels_.at(level);
  if (openSerial_ == wanted.Serial) return open_;
  if (!wanted.Made) {
    open_ = {};
  } else if (level == 0) {
    open_ = TargetFolder::Open(top_);
  } else if (openSerial_ == levels_.at(wanted.Parent).Serial) {
    open_ = open_.OpenFolder(wanted.Name);
  } else {
    // Not below the open folder: from the top down, one name at a time.
    std::vector<std::size_t> chain;
    for (std::size_t at = level; at != 0; at = levels_.at(at).Parent)
      chain.push_back(at);
    TargetFolder folder = TargetFolder::Open(top_);
    for (auto at = chain.rbegin(); at != chain.rend() && folder.Ok(); ++at) {
      folder = folder.OpenFolder(levels_.at(*at).Name);
    }
    open_ = std::move(folder);
  }
  // Recorded after a failed open too: asking for the same level again returns the closed folder
  // without another try.
  openSerial_ = wanted.Serial;
  return open_;
}

}  // namespace vestrand::fat
