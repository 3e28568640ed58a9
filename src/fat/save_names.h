// The names saved files and folders get in the target folder.
//
// A name from the disk becomes a file name that stays one entry inside its folder, fits the
// target's limit of 255 bytes a name, and differs from every other name the same save gives in
// the same folder (two deleted files that both show as "_OO.TXT" become "_OO.TXT" and
// "_OO (2).TXT"). What had to change is counted for the save's report.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "fat/target_file.h"

namespace vestrand::fat {

// A name from the disk as a file name: "/" and NUL become U+FFFD, and "", "." and ".." are
// replaced, so the name always stays one entry inside its folder.
[[nodiscard]] std::string SafeFileName(const std::string& name);

// The name cut to at most maxBytes bytes of UTF-8 (whole characters), keeping its extension
// where there is room for it; the name itself when it fits.
[[nodiscard]] std::string FittedName(const std::string& name, std::size_t maxBytes = 255);

// "name (n).ext" (or "name (n)" without an extension), fitted to maxBytes.
[[nodiscard]] std::string NumberedName(const std::string& name, unsigned number,
                                       std::size_t maxBytes = 255);

// The names one save has given in one target folder.
class FolderNames {
 public:
  // The file name for an item shown as displayName: safe, fitted, and not given before in this
  // folder by this save. changed tells whether it differs from displayName.
  [[nodiscard]] std::string Claim(const std::string& displayName, bool& changed);
  // A name like name that neither this save has given nor exists in folder on the target.
  [[nodiscard]] std::string ClaimFree(const std::string& name, const TargetFolder& folder);

 private:
  std::set<std::string> given_;
};

}  // namespace vestrand::fat
