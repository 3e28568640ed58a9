// The folders and files a save makes in the target folder.
//
// A TargetFolder is a folder of the target held open, so that names are made and looked up in it
// directly rather than by walking a path from the root each time (a tree thousands of folders
// deep would cost a walk of thousands of names for every entry). Names below the target folder
// itself are never followed through a symbolic link: a link planted under a name must not lead
// what is written out of the target.
//
// A TargetFile is a file being saved into such a folder: created (or truncated) for writing, and
// removed again when the save does not complete.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>

#include "platform/disk_access.h"

namespace vestrand::fat {

class TargetFolder {
 public:
  TargetFolder() = default;

  // The folder at path, as the user named it (a link there is followed); Ok() says whether it
  // could be opened.
  [[nodiscard]] static TargetFolder Open(const std::filesystem::path& path);
  // The folder name inside this one, never through a link.
  [[nodiscard]] TargetFolder OpenFolder(const std::string& name) const;

  [[nodiscard]] bool Ok() const { return fd_.IsOpen(); }
  [[nodiscard]] int Descriptor() const { return fd_.Get(); }
  // What the entry name in this folder is, links not followed; not_found when there is none.
  [[nodiscard]] std::filesystem::file_type TypeOf(const std::string& name) const;
  // Makes the folder name here; false when it cannot be made (something has that name, say).
  [[nodiscard]] bool MakeFolder(const std::string& name) const;
  // Gives the entry name the modification time; false when the file system refuses.
  bool SetModified(const std::string& name, std::time_t time) const;

 private:
  explicit TargetFolder(int fd) : fd_(fd) {}
  platform::UniqueDescriptor fd_;
};

class TargetFile {
 public:
  // Creates or truncates the file name in folder, which must outlive this object; Ok() tells
  // whether that worked.
  TargetFile(const TargetFolder& folder, std::string name);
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
  const TargetFolder& folder_;
  std::string name_;
  int fd_ = -1;
  bool opened_ = false;
  bool failed_ = false;
};

}  // namespace vestrand::fat
