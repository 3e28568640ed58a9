// A file being saved into the target folder: created (or truncated) for writing, never through a
// symbolic link, and removed again when the save does not complete.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace vestrand::fat {

class TargetFile {
 public:
  // Creates or truncates path; Ok() tells whether that worked.
  explicit TargetFile(std::filesystem::path path);
  ~TargetFile();  // closes without removing
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  [[nodiscard]] bool Ok() const { return fd_ >= 0 && !failed_; }
  // Writes all of bytes; false (and Ok() false from then on) when the file system refuses.
  bool Write(std::span<const std::byte> bytes);
  // Closes the file; false when the last of the data could not be written.
  bool Close();
  // Closes and deletes the file, if this object created it.
  void Remove();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool opened_ = false;
  bool failed_ = false;
};

}  // namespace vestrand::fat
