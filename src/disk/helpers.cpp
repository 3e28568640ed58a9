#include "disk/helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace vestrand::disk {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

constexpr bool IsSurrogate(char32_t unit) {
  return unit >= kFirstSurrogate && unit <= kLastSurrogate;
}
constexpr bool IsHighSurrogate(char32_t unit) {
  return unit >= kFirstSurrogate && unit < kFirstLowSurrogate;
}
constexpr bool IsLowSurrogate(char32_t unit) {
  return unit >= kFirstLowSurrogate && unit <= kLastSurrogate;
}

// The shape of a well-formed UTF-8 sequence, told by its lead byte: its length, the value bits the
// lead carries, and the range allowed for the second byte (narrower than 80h-BFh where that is what
// excludes overlong forms, surrogates and values beyond U+10FFFF).
struct SequenceShape {
  std::size_t Length = 0;  // 0: the byte cannot begin a sequence
  unsigned LeadBits = 0;
  unsigned SecondLow = 0x80;
  unsigned SecondHigh = 0xBF;
};

constexpr SequenceShape ShapeOf(unsigned lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1Fu};
  if (lead == 0xE0) return {3, lead & 0x0Fu, 0xA0, 0xBF};
  if (lead == 0xED) return {3, lead & 0x0Fu, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, lead & 0x0Fu};
  if (lead == 0xF0) return {4, lead & 0x07u, 0x90, 0xBF};
  if (lead == 0xF4) return {4, lead & 0x07u, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, lead & 0x07u};
  return {};
}

// Decodes the code point starting at text[position] and moves position past it. A byte that does
// not begin a well-formed sequence yields U+FFFD and only that one byte is consumed, so decoding
// resumes at the very next byte.
char32_t DecodeNext(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  const SequenceShape shape = ShapeOf(lead);
  if (shape.Length == 0 || text.size() - position < shape.Length) {
    ++position;
    return kReplacementCharacter;
  }
  unsigned value = shape.LeadBits;
  for (std::size_t i = 1; i < shape.Length; ++i) {
    const auto byte = static_cast<unsigned char>(text[position + i]);
    const unsigned low = i == 1 ? shape.SecondLow : 0x80u;
    const unsigned high = i == 1 ? shape.SecondHigh : 0xBFu;
    if (byte < low || byte > high) {
      ++position;
      return kReplacementCharacter;
    }
    value = (value << 6) | (byte & 0x3Fu);
  }
  position += shape.Length;
  return static_cast<char32_t>(value);
}

constexpr char32_t AsciiUpper(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c;
}

bool CharacterMatches(char32_t maskChar, char32_t nameChar, char32_t oneChar, bool caseSensitive) {
  if (maskChar == oneChar) return true;
  return caseSensitive ? maskChar == nameChar : AsciiUpper(maskChar) == AsciiUpper(nameChar);
}

// UTF-8 text split into code points, remembering where each one begins in the bytes, so a piece of
// the text can be cut out exactly as it stood.
struct IndexedText {
  std::u32string CodePoints;
  std::vector<std::size_t> Starts;
};

IndexedText IndexUtf8(std::string_view text) {
  IndexedText indexed;
  for (std::size_t position = 0; position < text.size();) {
    indexed.Starts.push_back(position);
    indexed.CodePoints.push_back(DecodeNext(text, position));
  }
  return indexed;
}

}  // namespace

std::string FormatDosDateTime(std::uint16_t time, std::uint16_t date) {
  const unsigned day = date & 0x1Fu;
  const unsigned month = (date >> 5) & 0x0Fu;
  const unsigned year = 1980u + (date >> 9);
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3Fu;
  return fmt::format("{:02}.{:02}.{:02} {:02}:{:02}", day, month, year, hour, minute);
}

std::string UIntToText(std::uint64_t value) {
  return std::to_string(value);
}

std::string HexByte(std::uint8_t value) {
  return fmt::format("{:02X}", value);
}

std::string HexWord(std::uint16_t value) {
  return fmt::format("{:04X}", value);
}

std::string WideCharsToString(std::span<const std::uint16_t> chars) {
  std::string text;
  for (std::size_t i = 0; i < chars.size() && chars[i] != 0; ++i) {
    const char32_t unit = chars[i];
    if (IsHighSurrogate(unit) && i + 1 < chars.size() && IsLowSurrogate(chars[i + 1])) {
      const char32_t low = chars[++i];
      AppendUtf8(text, kFirstSupplementary + ((unit - kFirstSurrogate) << 10) +
                           (low - kFirstLowSurrogate));
    } else {
      AppendUtf8(text, IsSurrogate(unit) ? kReplacementCharacter : unit);
    }
  }
  return text;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
  if (codePoint > kLastCodePoint || IsSurrogate(codePoint)) codePoint = kReplacementCharacter;
  const auto put = [&text](char32_t byte) { text.push_back(static_cast<char>(byte)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < kFirstSupplementary) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  return IndexUtf8(text).CodePoints;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string text;
  text.reserve(codePoints.size());
  for (const char32_t c : codePoints)
    AppendUtf8(text, c);
  return text;
}

namespace {

// The lower-case letter for an upper-case one of the scripts FoldCase knows; others unchanged.
char32_t LowerLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Cyrillic Ѐ to Џ
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // Latin Extended-A pairs: upper case even below Ĳ and from Ŋ on, odd between Ĺ and Ň.
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool upper = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
    if (upper && c != 0x178) return c + 1;
  }
  if (c == 0x178) return 0xFF;  // Ÿ
  return c;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::u32string chars = DecodeUtf8(text);
  for (char32_t& c : chars)
    c = LowerLetter(c);
  return EncodeUtf8(chars);
}

// Left to right with one saved position: the last anyRun passed and where in the name its run
// started. On a mismatch the run grows by one character and matching resumes after that anyRun.
// Retrying an earlier anyRun is never needed: a later one can absorb whatever the earlier one would
// have, so the work stays within name length x mask length.
bool MatchMask(std::string_view name, std::string_view mask, char32_t oneChar, bool caseSensitive,
               char32_t anyRun) {
  const std::u32string nameChars = DecodeUtf8(name);
  const std::u32string maskChars = DecodeUtf8(mask);
  const std::size_t nameLength = nameChars.size();
  const std::size_t maskLength = maskChars.size();
  constexpr std::size_t kNoRun = std::u32string::npos;

  std::size_t p = 0;  // next name character
  std::size_t m = 0;  // next mask character
  std::size_t runMask = kNoRun;
  std::size_t runStart = 0;
  while (true) {
    bool advanced = false;
    if (m < maskLength && maskChars[m] == anyRun) {
      if (m + 1 == maskLength) return true;  // a final anyRun takes the rest, even nothing
      // Any other anyRun needs a name character left where it stands.
      if (p < nameLength) {
        runMask = m;
        runStart = p;
        ++m;
        advanced = true;
      }
    } else if (m == maskLength) {
      if (p == nameLength) return true;
    } else if (p < nameLength &&
               CharacterMatches(maskChars[m], nameChars[p], oneChar, caseSensitive)) {
      ++p;
      ++m;
      advanced = true;
    }
    if (advanced) continue;
    // Mismatch: let the last anyRun take one more character, as long as one is left after it.
    if (runMask == kNoRun || runStart + 1 >= nameLength) return false;
    p = ++runStart;
    m = runMask + 1;
  }
}

std::string ShortenPath(std::string_view path, std::size_t maxLength, char32_t separator) {
  const IndexedText indexed = IndexUtf8(path);
  const std::u32string& chars = indexed.CodePoints;
  const std::size_t length = chars.size();
  const std::size_t first = chars.find(separator);
  if (first == std::u32string::npos) return std::string(path);

  // The shortened text is length - removed + 5 characters long: the first separator, "...", and
  // the rest from the chosen separator on. The final character is never taken as the cut.
  std::size_t removed = 0;
  std::size_t cut = 0;
  for (std::size_t i = first + 1; i + 1 < length && length - removed + 5 > maxLength; ++i) {
    if (chars[i] == separator) {
      removed = i - first + 1;
      cut = i;
    }
  }
  if (removed == 0) return std::string(path);
  std::string shortened(path.substr(0, indexed.Starts[first + 1]));
  shortened += "...";
  shortened += path.substr(indexed.Starts[cut]);
  return shortened;
}

bool MatchesAt(std::span<const std::byte> bytes, std::string_view s) {
  if (bytes.size() < s.size()) return false;
  return std::equal(s.begin(), s.end(), bytes.begin(),
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

std::string_view ReadTextLineView(std::span<const std::byte> buffer, std::size_t& position) {
  constexpr auto kCR = std::byte{0x0D};
  constexpr auto kLF = std::byte{0x0A};
  const std::size_t end = buffer.size();
  position = std::min(position, end);
  const auto nextIsLF = [&] { return position + 1 < end && buffer[position + 1] == kLF; };

  const std::size_t start = position;
  while (position < end && buffer[position] != kCR && !nextIsLF())
    ++position;
  const std::string_view line(reinterpret_cast<const char*>(buffer.data()) + start,
                              position - start);
  if (position < end) position = std::min(position + 2, end);
  return line;
}

std::string ReadTextLine(std::span<const std::byte> buffer, std::size_t& position) {
  return std::string(ReadTextLineView(buffer, position));
}

std::size_t CountDifferences(std::span<const std::byte> a, std::span<const std::byte> b) {
  const std::size_t count = std::min(a.size(), b.size());
  std::size_t differences = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) ++differences;
  }
  return differences;
}

std::filesystem::path RootOfPath(const std::filesystem::path& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path candidate = std::filesystem::absolute(path, error);
  if (error) return {};
  while (!std::filesystem::exists(candidate, error)) {
    std::filesystem::path parent = candidate.parent_path();
    if (parent == candidate) break;  // the root itself; nothing further up to try
    candidate = std::move(parent);
  }
  return candidate;
}

std::uint64_t DiskFreeBytes(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(path, error);
  if (error) return 0;
  return space.available;
}

}  // namespace vestrand::disk
