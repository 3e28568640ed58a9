// save --manifest FILE: one JSON line per saved file, to check a recovery against later: where the
// file was on the disk and where it went, its size and SHA-256, the clusters read (runs of first
// and last cluster), the reading mode, its condition with the reason, and its content check (the
// clusters, reason and check for FAT files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "disk/model.h"

namespace vestrand::cli {

class SaveManifest {
 public:
  // Opens the file for writing (replacing it); null after printing why it cannot be used. A file
  // that is the examined image, or anything but a regular file, is never written.
  [[nodiscard]] static std::unique_ptr<SaveManifest> Open(const std::string& path,
                                                          const std::string& examined);

  // Adds the line of a file saved from below top as saved, read in mode.
  void Add(const disk::TCustomDirectory& top, disk::TCustomFile& file,
           const std::filesystem::path& saved, std::uint8_t mode);
  // Every line was written.
  [[nodiscard]] bool Close();

 private:
  explicit SaveManifest(const std::filesystem::path& path) : out_(path, std::ios::trunc) {}
  std::ofstream out_;
};

// Lower-case hexadecimal SHA-256 of a file's contents; empty when it cannot be read.
[[nodiscard]] std::string Sha256OfFile(const std::filesystem::path& path);

}  // namespace vestrand::cli
