#include "disk/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/helpers.h"

namespace vestrand::disk {

namespace {

// What iconv returns for a failed call (its documented (size_t)-1).
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// Room reserved per input byte: three bytes of UTF-8 cover a BMP character or a U+FFFD per byte,
// four cover the odd converter that yields two characters for a two-byte sequence. A converter that
// still needs more is given more.
constexpr std::size_t kOutputBytesPerInputByte = 4;
// Room for what a converter holds back while it waits for a possible combining mark.
constexpr std::size_t kFlushRoom = 16;

constexpr std::size_t kAsciiCount = 0x80;

iconv_t FailedHandle() {
  return reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
}

// Converter names for the code pages whose converters go by other names in some iconv
// implementations, most usual first. Every number is also tried as "CP<n>" and "IBM<n>", which is
// how the system names the single-byte DOS code pages.
struct KnownNames {
  std::uint32_t CodePage;
  std::array<std::string_view, 3> Names;  // unused places are empty
};
constexpr KnownNames kKnownNames[] = {
    {874, {"CP874", "WINDOWS-874", "TIS-620"}},
    // Shift-JIS as Windows extends it; the plain SHIFT_JIS converter puts the yen sign at 5Ch.
    {932, {"CP932", "WINDOWS-31J", "MS932"}},
    {936, {"CP936", "GBK", "MS936"}},
    {949, {"CP949", "UHC"}},
    {950, {"CP950", "BIG5"}},
};

std::vector<std::string> ConverterNames(std::uint32_t codePage) {
  std::vector<std::string> names;
  const auto* known = std::ranges::find(kKnownNames, codePage, &KnownNames::CodePage);
  if (known != std::end(kKnownNames)) {
    for (const std::string_view name : known->Names) {
      if (!name.empty()) names.emplace_back(name);
    }
  }
  const std::string number = std::to_string(codePage);
  names.push_back("CP" + number);
  names.push_back("IBM" + number);
  return names;
}

struct StepResult {
  bool Done = false;  // the converter took all the input it was given
  int Error = 0;      // errno of a failed step
};

// One converter call that writes straight into text, which is given room bytes of space beyond its
// current end and is then cut back to what was written. input and inputLeft are null for a flush.
StepResult ConvertInto(iconv_t converter, char** input, std::size_t* inputLeft, std::string& text,
                       std::size_t room) {
  const std::size_t used = text.size();
  text.resize(used + room);
  char* output = text.data() + used;
  std::size_t outputLeft = room;
  const std::size_t result = iconv(converter, input, inputLeft, &output, &outputLeft);
  const int error = errno;
  text.resize(used + room - outputLeft);
  return {result != kIconvFailed, result == kIconvFailed ? error : 0};
}

// Writes out whatever the converter still holds back and returns it to its initial state.
void Flush(iconv_t converter, std::string& text) {
  for (std::size_t room = kFlushRoom;; room *= 2) {
    const StepResult step = ConvertInto(converter, nullptr, nullptr, text, room);
    if (step.Done || step.Error != E2BIG) return;
  }
}

std::string ConvertWith(iconv_t converter, std::span<const std::byte> bytes) {
  std::string text;
  text.reserve(bytes.size() * kOutputBytesPerInputByte + kFlushRoom);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);

  // iconv's input parameter is not const-qualified, but it only reads through it.
  char* input = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inputLeft = bytes.size();
  std::size_t room = inputLeft * kOutputBytesPerInputByte;
  while (inputLeft > 0) {
    const StepResult step = ConvertInto(converter, &input, &inputLeft, text, room);
    if (step.Done) break;
    if (step.Error == E2BIG) {
      room = std::max(room, kFlushRoom) * 2;
      continue;
    }
    // EILSEQ, or EINVAL for a sequence cut short by the end: the byte at input cannot begin a
    // character. What the converter held back belongs before it.
    Flush(converter, text);
    AppendUtf8(text, kReplacementCharacter);
    ++input;
    --inputLeft;
    room = inputLeft * kOutputBytesPerInputByte;
  }
  Flush(converter, text);
  return text;
}

[[nodiscard]] bool IsAscii(std::byte byte) {
  return std::to_integer<unsigned>(byte) < kAsciiCount;
}

// ASCII as itself and every other byte as U+FFFD.
std::string DecodeAsciiOnly(std::span<const std::byte> bytes) {
  constexpr std::size_t kExtraPerReplacement = 2;  // one byte in, three bytes of U+FFFD out
  const auto replaced =
      static_cast<std::size_t>(std::ranges::count_if(bytes, std::not_fn(IsAscii)));
  std::string text;
  text.reserve(bytes.size() + kExtraPerReplacement * replaced);
  for (const std::byte byte : bytes) {
    if (IsAscii(byte)) {
      text.push_back(static_cast<char>(byte));
    } else {
      AppendUtf8(text, kReplacementCharacter);
    }
  }
  return text;
}

// Every DOS code page is ASCII in its lower half; a converter that decodes those bytes to anything
// else (an EBCDIC page, a variant that puts the yen sign at 5Ch) would garble ordinary names.
bool KeepsAscii(iconv_t converter) {
  std::array<std::byte, kAsciiCount> ascii{};
  for (std::size_t i = 0; i < ascii.size(); ++i)
    ascii[i] = static_cast<std::byte>(i);
  return ConvertWith(converter, ascii) == DecodeAsciiOnly(ascii);
}

template <typename Closer>
std::unique_ptr<void, Closer> OpenConverter(std::uint32_t codePage) {
  for (const std::string& name : ConverterNames(codePage)) {
    const iconv_t handle = iconv_open("UTF-8", name.c_str());
    if (handle == FailedHandle()) continue;
    std::unique_ptr<void, Closer> converter(handle);
    if (KeepsAscii(handle)) return converter;
  }
  return nullptr;
}

}  // namespace

void CodePageDecoder::ConverterCloser::operator()(void* converter) const noexcept {
  iconv_close(static_cast<iconv_t>(converter));
}

CodePageDecoder::CodePageDecoder(std::uint32_t codePage)
    : codePage_(codePage), converter_(OpenConverter<ConverterCloser>(codePage)) {}

CodePageDecoder::~CodePageDecoder() = default;
CodePageDecoder::CodePageDecoder(CodePageDecoder&& other) noexcept = default;
CodePageDecoder& CodePageDecoder::operator=(CodePageDecoder&& other) noexcept = default;

std::string CodePageDecoder::Decode(std::span<const std::byte> bytes) const {
  // Most short names are plain ASCII, which every supported code page keeps as it is.
  if (!converter_ || std::ranges::all_of(bytes, IsAscii)) return DecodeAsciiOnly(bytes);
  return ConvertWith(static_cast<iconv_t>(converter_.get()), bytes);
}

}  // namespace vestrand::disk
