/*
 * Turns names read from a disk into file names for the target, with lengths counted in bytes.
 * Claim replaces unsafe characters before it shortens, because each U+FFFD takes three bytes where
 * one stood, and then numbers the name until it is new. ClaimFree also asks the target folder;
 * both record what they return in given_.
 */
#include "fat/save_names.h"

#include "disk/helpers.h"

namespace vestrand::fat {
namespace {

std::string Replacement(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    disk::AppendUtf8(text, disk::kReplacementCharacter);
  return text;
}

// The longest start of text of at most bytes bytes that ends between two UTF-8 characters.
std::string CutAtCharacter(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  // text is longer than bytes here, so text[end] exists. Cutting "aé" (3 bytes) to 2 meets a
  // continuation byte at index 2 and steps back to 1.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

// The extension with its dot ("." and up to 16 bytes after it), or nothing.
std::size_t ExtensionStart(const std::string& name) {
  constexpr std::size_t kLongestExtension = 16;
  const std::size_t dot = name.rfind('.');
  // Returning the size makes substr(dot) empty; the dot of ".profile" starts no extension.
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kLongestExtension + 1) {
    return name.size();
  }
  return dot;
}

}  // namespace

std::string SafeFileName(const std::string& name) {
  if (name.empty() || name == ".") return Replacement(1);
  if (name == "..") return Replacement(2);
  std::string safe;
  // Going byte by byte is enough: no multi-byte UTF-8 character contains "/" or NUL.
  for (const char c : name) {
    if (c == '/' || c == '\0') {
      safe += Replacement(1);
    } else {
      safe += c;
    }
  }
  return safe;
}

std::string FittedName(const std::string& name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return name;
  const std::size_t dot = ExtensionStart(name);
  const std::string extension = name.substr(dot);
  // Past this test the subtraction below cannot wrap.
  if (extension.size() >= maxBytes) return CutAtCharacter(name, maxBytes);
  return CutAtCharacter(name.substr(0, dot), maxBytes - extension.size()) + extension;
}

std::string NumberedName(const std::string& name, unsigned number, std::size_t maxBytes) {
  const std::size_t dot = ExtensionStart(name);
  const std::string suffix = " (" + std::to_string(number) + ")" + name.substr(dot);
  // The number survives shortening: " (2).TXT" takes 8 bytes, leaving 247 of 255 for the base.
  return FittedName(
      CutAtCharacter(name.substr(0, dot), maxBytes > suffix.size() ? maxBytes - suffix.size() : 0) +
          suffix,
      maxBytes);
}

std::string FolderNames::Claim(const std::string& displayName, bool& changed) {
  const std::string safe = FittedName(SafeFileName(displayName));
  std::string name = safe;
  // Numbering starts from safe each time, so a third "A.TXT" becomes "A (3).TXT", not "A (2)
  // (3).TXT".
  for (unsigned number = 2; !given_.insert(name).second; ++number) {
    name = NumberedName(safe, number);
  }
  changed = name != displayName;
  return name;
}

std::string FolderNames::ClaimFree(const std::string& name, const TargetFolder& folder) {
  for (unsigned number = 2;; ++number) {
    const std::string candidate = NumberedName(name, number);
    if (given_.contains(candidate)) continue;
    if (folder.TypeOf(candidate) != std::filesystem::file_type::not_found) continue;
    given_.insert(candidate);
    return candidate;
  }
}

}  // namespace vestrand::fat
