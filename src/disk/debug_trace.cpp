#include "disk/debug_trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

#include "disk/helpers.h"

namespace vestrand::disk {

namespace {

constexpr std::uint8_t kDetailed = 3;
constexpr std::size_t kBytesPerLine = 16;

// Offsets are four hexadecimal digits; past 64 KiB they take as many digits as they need rather
// than wrapping around.
std::string OffsetText(std::size_t offset) {
  if (offset <= 0xFFFF) return HexWord(static_cast<std::uint16_t>(offset));
  return fmt::format("{:X}", offset);
}

// The text column shows control values up to 10 (line feed included) as dots, everything else as
// the character of that value; 128 to 255 are taken as Latin-1 so the line stays valid UTF-8.
void AppendDumpCharacter(std::string& line, std::uint8_t value) {
  if (value <= 10) {
    line += '.';
  } else {
    AppendUtf8(line, value);
  }
}

std::string DumpLine(std::span<const std::byte> data, std::size_t offset) {
  std::array<std::uint8_t, kBytesPerLine> bytes{};  // missing bytes at the end show as 00
  const std::size_t available =
      std::min(kBytesPerLine, data.size() - std::min(offset, data.size()));
  for (std::size_t i = 0; i < available; ++i)
    bytes[i] = std::to_integer<std::uint8_t>(data[offset + i]);

  std::string line = OffsetText(offset) + "h : ";
  for (const std::uint8_t value : bytes)
    line += ' ' + HexByte(value);
  line += "  :  ";
  for (const std::uint8_t value : bytes)
    AppendDumpCharacter(line, value);
  line += '\n';
  return line;
}

}  // namespace

DebugLog::DebugLog(TimeTextSource timeText)
    : timeText_(timeText ? std::move(timeText) : TimeTextSource(LocalTimeText)) {}

void DebugLog::AddLine(std::string line) {
  if (TimeStamp) line = timeText_() + " - " + line;
  lines_.push_back(std::move(line));
}

std::string DebugLog::LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%X", &local);
  return {text.data(), length};
}

void DebugTrace::DebugOut(std::string_view text, std::uint8_t level) {
  if (DebugLevel >= level) sink_.AddLine(std::string(text));
}

void DebugTrace::HexDump(std::span<const std::byte> data) {
  if (DebugLevel < kDetailed) return;  // every line below is detailed; skip building them
  DebugOut("Hexdump: ", kDetailed);
  std::size_t offset = 0;
  do {
    DebugOut(DumpLine(data, offset), kDetailed);
    offset += kBytesPerLine;
  } while (offset < data.size());
  DebugOut("", kDetailed);
}

}  // namespace vestrand::disk
