// Small stateless routines shared across the engine: text for FAT dates and numbers, UTF-8 and
// UTF-16 conversion for names read from disk, the wildcard match of the find command, path
// shortening for progress texts, byte comparisons for signature tests, and free-space queries.
// None of them keeps state between calls.
//
// Text is UTF-8 in std::string throughout. Where a routine measures or matches text it works on
// code points, never on bytes, so a name in any script counts and matches character by character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vestrand::disk {

// The character that stands in for anything that cannot be decoded.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// "DD.MM.YYYY hh:mm" from a FAT directory record's time and date words. Seconds are not shown and
// nothing is validated: an all-zero date gives "00.00.1980".
[[nodiscard]] std::string FormatDosDateTime(std::uint16_t time, std::uint16_t date);

// Decimal digits, no separators and no sign.
[[nodiscard]] std::string UIntToText(std::uint64_t value);

// Two upper-case hexadecimal digits.
[[nodiscard]] std::string HexByte(std::uint8_t value);

// Four upper-case hexadecimal digits, high byte first.
[[nodiscard]] std::string HexWord(std::uint16_t value);

// A long file name stored as UTF-16 code units, as UTF-8. Stops at the first 0 unit or at the end
// of chars. A surrogate pair becomes one character; a surrogate without its partner becomes U+FFFD.
[[nodiscard]] std::string WideCharsToString(std::span<const std::uint16_t> chars);

// Appends the UTF-8 form of one code point. A surrogate or a value beyond U+10FFFF is not a
// character and is written as U+FFFD, so the text stays valid UTF-8.
void AppendUtf8(std::string& text, char32_t codePoint);

// The code points of UTF-8 text. Every byte that does not begin a well-formed sequence (a stray
// continuation byte, an overlong form, an encoded surrogate, a value beyond U+10FFFF, a sequence
// cut short) becomes one U+FFFD, so nothing is silently dropped.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

// UTF-8 for a sequence of code points (see AppendUtf8 for values that are not characters).
[[nodiscard]] std::string EncodeUtf8(std::u32string_view codePoints);

// The text with its letters in one case, for comparing names the way FAT does (case-insensitive):
// Latin (ASCII, Latin-1 and Latin Extended-A), Greek and Cyrillic letters are folded.
[[nodiscard]] std::string FoldCase(std::string_view text);

// True when the whole name matches the mask. In the mask, oneChar stands for exactly one character
// and anyRun for any run of characters; everything else must equal the name's character, compared
// exactly when caseSensitive is set and otherwise with the letters a-z and A-Z taken as equal
// (other characters are compared exactly).
//
// An anyRun at the very end of the mask matches whatever remains, including nothing. An anyRun
// elsewhere in the mask must stand where the name still has a character left: "a*" matches "a", but
// "a**" and "a*?" do not, and "abc*d" does not match "abc". The matcher runs in time proportional
// to the product of the lengths, whatever the mask.
[[nodiscard]] bool MatchMask(std::string_view name, std::string_view mask, char32_t oneChar = U'?',
                             bool caseSensitive = false, char32_t anyRun = U'*');

// A path for a progress text, shortened by replacing a middle part with "...": the part up to and
// including the first separator stays, then "...", then the path from a later separator on. That
// separator is the leftmost one at which the shortened text fits in maxLength, or else the last one
// before the path's final character. Lengths count code points. A path with fewer than two
// separators (a separator as its last character does not count) is returned unchanged, as is a path
// whose length plus 5 does not exceed maxLength; a path just below that bound is still shortened,
// and the result can be longer than maxLength when no separator lies far enough to the right.
[[nodiscard]] std::string ShortenPath(std::string_view path, std::size_t maxLength,
                                      char32_t separator = U'/');

// True when bytes begins with the characters of s (compared byte for byte). An empty s always
// matches; bytes shorter than s never do.
[[nodiscard]] bool MatchesAt(std::span<const std::byte> bytes, std::string_view s);

// Reads one line of text from buffer at position and advances position past it and its line end.
// Characters are collected while the current byte is not CR, the byte after it is not LF and the
// end has not been reached; then, unless at the end, position skips two more bytes (the CR LF).
// Text with CR LF line ends thus comes back line by line; a line ended by LF alone loses its last
// character, and a lone CR also swallows the byte after it. The bytes come back as they stand (no
// decoding). Nothing past the end of buffer is read: a missing byte after the current one counts as
// not LF, and position never ends up beyond buffer.size().
[[nodiscard]] std::string ReadTextLine(std::span<const std::byte> buffer, std::size_t& position);
// The same line as a view into buffer's bytes, for callers that only look at it: nothing is
// copied or allocated.
[[nodiscard]] std::string_view ReadTextLineView(std::span<const std::byte> buffer,
                                                std::size_t& position);

// How many of the first min(a.size(), b.size()) positions hold different bytes.
[[nodiscard]] std::size_t CountDifferences(std::span<const std::byte> a,
                                           std::span<const std::byte> b);

// Whether the platform belongs to the NT family of raw-device access. Linux reads raw devices the
// way the NT family does (open and read a block device); the older DOS-based access paths through
// virtual device drivers and BIOS interrupts do not exist here, so the answer is always true.
[[nodiscard]] constexpr bool IsWindowsNT() {
  return true;
}

// Where free space must be asked for path: the path itself when it exists, otherwise its nearest
// existing ancestor folder (a target folder may not have been created yet). Relative paths are
// taken from the current folder. An empty path gives an empty result.
[[nodiscard]] std::filesystem::path RootOfPath(const std::filesystem::path& path);

// The bytes available to this user on the file system holding path (64-bit, not capped); 0 when the
// file system cannot be asked.
[[nodiscard]] std::uint64_t DiskFreeBytes(const std::filesystem::path& path);

}  // namespace vestrand::disk
