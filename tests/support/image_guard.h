// Checks the promise that examined images are never written: the image's SHA-256 when the guard
// is created must equal its SHA-256 when the guard goes away.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vestrand::test {

// Lower-case hexadecimal SHA-256 of a file's contents; empty when it cannot be read.
[[nodiscard]] std::string Sha256OfFile(const std::filesystem::path& path);

class ImageGuard {
 public:
  explicit ImageGuard(std::vector<std::filesystem::path> images);
  ~ImageGuard();  // adds a test failure for every image whose contents changed
  ImageGuard(const ImageGuard&) = delete;
  ImageGuard& operator=(const ImageGuard&) = delete;

 private:
  std::vector<std::filesystem::path> images_;
  std::vector<std::string> hashes_;
};

}  // namespace vestrand::test
