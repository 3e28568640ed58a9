// The settings the engine reads while it works, as plain values. The program fills them from its
// stored options and may change them between operations.
#pragma once

#include <cstdint>
#include <string>

namespace vestrand::disk {

struct EngineSettings {
  // Text shown in place of the deletion mark at the start of a deleted short name.
  std::string DeletedCharAnsi = "_";
  std::string DeletedCharMultibyte = "__";
  bool DeletedUseMultiByte = false;
  // Size given to a lost file whose size no directory entry tells.
  std::int32_t LostDefaultSize = 4096;
  // The lost data scan also looks for files that no directory refers to.
  bool FindLostFiles = true;
  // Code page of short (8.3) names.
  std::uint32_t OemCodePage = 437;
  // Saved files get the modification time their directory entries hold.
  bool KeepModificationTime = true;
  // The sector read cache may be used (a device's own switch says when it is).
  bool EnableCache = false;

  [[nodiscard]] const std::string& DeletionText() const {
    return DeletedUseMultiByte ? DeletedCharMultibyte : DeletedCharAnsi;
  }
};

}  // namespace vestrand::disk
