// The folders one save makes in the target folder, as a stack that follows the walk over the
// disk's folders down and back up.
//
// Level 0 is the target folder itself; each level below it is a folder made inside a level above
// (the one just above, or the target's top when nesting made the path too long there). Each level
// keeps the names the save gave in it. The folder last asked for stays open, and a folder is
// opened from its parent's open folder, so going one level down costs one lookup of one name
// however deep the tree is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fat/save_names.h"
#include "fat/target_file.h"

namespace vestrand::fat {

class TargetTree {
 public:
  explicit TargetTree(std::filesystem::path top);

  // How many levels there are (the target's top counts).
  [[nodiscard]] std::size_t Levels() const { return levels_.size(); }
  // Drops the levels below the first count ones: the walk came back up.
  void KeepLevels(std::size_t count);
  // Adds a level below the others: the folder name, made inside level parent.
  void AddFolder(std::size_t parent, std::string name);
  // Adds a level for a folder that could not be made: nothing is saved into it.
  void AddMissing();

  // Whether the level's folder exists in the target.
  [[nodiscard]] bool Made(std::size_t level) const { return levels_.at(level).Made; }
  // The names given in the level's folder so far.
  [[nodiscard]] FolderNames& NamesAt(std::size_t level) { return levels_.at(level).Names; }
  // The length in bytes of the level's path.
  [[nodiscard]] std::size_t PathLength(std::size_t level) const {
    return levels_.at(level).PathLength;
  }
  // The level's path, for messages.
  [[nodiscard]] std::string PathOf(std::size_t level) const;
  // The level's folder, open (not Ok() when it cannot be opened). Valid until the next call.
  [[nodiscard]] const TargetFolder& Open(std::size_t level);

 private:
  struct Level {
    std::string Name;  // in its parent; empty for the top
    std::size_t Parent = 0;
    std::size_t PathLength = 0;
    bool Made = false;
    std::uint64_t Serial = 0;  // tells a level apart from the ones that held its place before
    FolderNames Names;
  };

  std::filesystem::path top_;
  std::vector<Level> levels_;
  std::uint64_t nextSerial_ = 0;
  TargetFolder open_;
  std::uint64_t openSerial_ = ~std::uint64_t{0};
};

}  // namespace vestrand::fat
