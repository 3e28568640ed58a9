// Byte buffers from text, for tests.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vestrand::test {

[[nodiscard]] inline std::vector<std::byte> BytesOf(std::string_view text) {
  std::vector<std::byte> bytes;
  bytes.reserve(text.size());
  for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

}  // namespace vestrand::test
