// The bytes of one file, as a deleted file's read or a lost file's clusters hand them to the
// content checks and the carving: every format is tried on them, carved with the whole input and
// with half of it as the limit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/file_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  constexpr std::array kExtensions = {"JPG"sv, "PNG"sv, "GIF"sv, "ZIP"sv, "PDF"sv,
                                      "MP4"sv, "WAV"sv, "AVI"sv, "BMP"sv, "MP3"sv};
  vestrand::formats::SpanByteSource source(std::as_bytes(std::span(data, size)));
  for (const std::string_view extension : kExtensions) {
    const auto check = vestrand::formats::CheckContent(extension, source);
    if (check.State == vestrand::formats::CheckState::Broken && check.BrokenAt > size)
      __builtin_trap();
    for (const std::uint64_t limit : {std::uint64_t{size}, std::uint64_t{size / 2}}) {
      const auto length = vestrand::formats::CarvedLength(extension, source, limit);
      if (length && *length > limit) __builtin_trap();
    }
  }
  return 0;
}
