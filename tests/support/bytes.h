// Byte buffers for tests: from text, from files, at random.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::test {

[[nodiscard]] inline std::vector<std::byte> BytesOf(std::string_view text) {
  std::vector<std::byte> bytes;
  bytes.reserve(text.size());
  for (const char c : text)
    bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

// A file's contents as text (any bytes); empty when it cannot be read.
[[nodiscard]] inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[nodiscard]] inline std::vector<std::byte> FileBytes(const std::filesystem::path& path) {
  return BytesOf(FileText(path));
}

// The same bytes for the same seed, every run.
[[nodiscard]] inline std::vector<std::byte> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<std::byte> bytes(size);
  for (auto& b : bytes)
    b = static_cast<std::byte>(generator() & 0xFF);
  return bytes;
}

}  // namespace vestrand::test
