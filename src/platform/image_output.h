// The files a disk copy writes: the image and its map. Never the disk being copied.
//
// ImageOutputFile owns the descriptor of the image being written, a regular file opened for
// writing only (never through a symbolic link, never a device). Positions are written with
// pwrite, so a copy that goes on from a map fills in the gaps without touching what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/read_only_file.h"

namespace vestrand::platform {

class ImageOutputFile {
 public:
  enum class Mode {
    CreateNew,     // the file must not exist yet
    Replace,       // created, or emptied when it exists
    OpenExisting,  // the file must exist; its bytes are kept
  };

  ImageOutputFile() = default;
  ~ImageOutputFile();
  ImageOutputFile(ImageOutputFile&& other) noexcept;
  ImageOutputFile& operator=(ImageOutputFile&& other) noexcept;
  ImageOutputFile(const ImageOutputFile&) = delete;
  ImageOutputFile& operator=(const ImageOutputFile&) = delete;

  // Opens path for writing; closed with error set when that fails, or when the path names
  // something other than a regular file (EINVAL) or a symbolic link (ELOOP).
  [[nodiscard]] static ImageOutputFile Open(const std::filesystem::path& path, Mode mode,
                                            SystemError& error);

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // The file's size now.
  [[nodiscard]] std::optional<std::uint64_t> Size(SystemError& error) const;
  // Writes all of bytes at offset; false with error set when the file system refuses.
  [[nodiscard]] bool WriteAt(std::uint64_t offset, std::span<const std::byte> bytes,
                             SystemError& error) const;
  // Sets the file's size; bytes added read as zeros (without taking space).
  [[nodiscard]] bool Resize(std::uint64_t size, SystemError& error) const;
  // Waits until the data written so far is on the medium.
  [[nodiscard]] bool SyncData(SystemError& error) const;
  // Closes; false when the last of the data could not be written.
  [[nodiscard]] bool Close(SystemError& error);

 private:
  explicit ImageOutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Replaces the file at path with text, whole or not at all: the text goes into a new file beside
// it, reaches the medium, and then takes the name.
[[nodiscard]] bool ReplaceFileContents(const std::filesystem::path& path, std::string_view text,
                                       SystemError& error);

// The bytes a file takes on its medium (holes of a sparse file take none); 0 when it is not there.
[[nodiscard]] std::uint64_t AllocatedBytesOf(const std::filesystem::path& path);

// Reads a whole file of text; empty with error set when it cannot (ENOENT when it is not there).
[[nodiscard]] std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                                      SystemError& error);

}  // namespace vestrand::platform
