// PDF: a "%PDF-" header line, objects ("N G obj" ... "endobj"), and at the end a cross-reference
// section that gives every object's byte offset, a trailer dictionary, "startxref" with the
// section's offset, and "%%EOF". An incremental update appends objects, a section whose trailer
// names the previous one (/Prev) and another %%EOF; a linearized file has a first %%EOF after the
// first page's part. Sections are either tables ("xref", subsections of 20-byte entries) or, from
// PDF 1.5 on, compressed cross-reference streams; a hybrid file's trailer also names a stream
// (/XRefStm).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::string_view kHeader = "%PDF-";
constexpr std::string_view kEndOfFile = "%%EOF";
constexpr std::string_view kStartXref = "startxref";
constexpr std::uint64_t kHeaderSearch = 1024;     // the header may follow a little junk
constexpr std::uint64_t kTailSearch = 1024;       // how far before the end %%EOF may stand
constexpr std::uint64_t kStartXrefSearch = 1024;  // how far before %%EOF startxref may stand
constexpr std::uint64_t kEndObjSearch = 1024;     // how far before the next object endobj may stand
constexpr std::size_t kLongestDictionary = 64 * 1024;
constexpr std::size_t kMostSections = 64;
constexpr std::size_t kMostObjects = 1 << 18;
constexpr int kLongestNumber = 19;
constexpr std::uint64_t kMostSpaceInHeader = 256;  // between the parts of "N G obj"

[[nodiscard]] bool IsSpace(std::uint8_t c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

[[nodiscard]] bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// The first byte at or after at that is not white space, looking at no more than most bytes.
[[nodiscard]] std::uint64_t SkipSpace(ByteReader& reader, std::uint64_t at,
                                      std::uint64_t most = UINT64_MAX) {
  for (const std::uint64_t start = at; at - start < most; ++at) {
    const auto c = reader.U8(at);
    if (!c || !IsSpace(*c)) break;
  }
  return at;
}

struct Number {
  std::uint64_t Value = 0;
  std::uint64_t End = 0;
};

// A run of decimal digits at at.
[[nodiscard]] std::optional<Number> ReadNumber(ByteReader& reader, std::uint64_t at) {
  Number number{0, at};
  for (int digits = 0;; ++digits) {
    const auto c = reader.U8(number.End);
    if (!c || !IsDigit(*c)) return digits == 0 ? std::nullopt : std::optional(number);
    if (digits == kLongestNumber) return std::nullopt;
    number.Value = number.Value * 10 + (*c - '0');
    ++number.End;
  }
}

struct ObjectId {
  std::uint64_t Number = 0;
  std::uint64_t Generation = 0;
  std::uint64_t End = 0;  // after "obj"
};

// "N G obj" at at (after any white space).
[[nodiscard]] std::optional<ObjectId> ReadObjectHeader(ByteReader& reader, std::uint64_t at) {
  const auto number = ReadNumber(reader, SkipSpace(reader, at, kMostSpaceInHeader));
  if (!number) return std::nullopt;
  const std::uint64_t generationAt = SkipSpace(reader, number->End, kMostSpaceInHeader);
  if (generationAt == number->End) return std::nullopt;
  const auto generation = ReadNumber(reader, generationAt);
  if (!generation) return std::nullopt;
  const std::uint64_t keyword = SkipSpace(reader, generation->End, kMostSpaceInHeader);
  if (keyword == generation->End || !reader.Matches(keyword, "obj")) return std::nullopt;
  return ObjectId{number->Value, generation->Value, keyword + 3};
}

// The keys of a trailer or cross-reference stream dictionary that chain the sections.
struct Trailer {
  std::optional<std::uint64_t> Previous;    // /Prev
  std::optional<std::uint64_t> XrefStream;  // /XRefStm
};

// The dictionary that begins at at ("<<"), read up to its closing ">>" with strings skipped.
[[nodiscard]] std::optional<Trailer> ReadTrailer(ByteReader& reader, std::uint64_t at) {
  const std::size_t length = static_cast<std::size_t>(
      std::min<std::uint64_t>(kLongestDictionary, reader.End() - std::min(at, reader.End())));
  const auto span = reader.Bytes(at, length);
  const std::string_view text(reinterpret_cast<const char*>(span.data()), span.size());
  if (!text.starts_with("<<")) return std::nullopt;
  Trailer trailer;
  // A key's value: the number after it.
  const auto valueAfter = [&](std::size_t keyEnd) -> std::optional<std::uint64_t> {
    std::size_t i = keyEnd;
    while (i < text.size() && IsSpace(static_cast<std::uint8_t>(text[i])))
      ++i;
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < text.size() && IsDigit(static_cast<std::uint8_t>(text[i])) &&
           i - first < kLongestNumber;
         ++i)
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return i == first ? std::nullopt : std::optional(value);
  };
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<<")) {
      ++depth;
      ++i;
    } else if (rest.starts_with(">>")) {
      if (--depth == 0) return trailer;
      ++i;
    } else if (rest.starts_with("(")) {  // a literal string: balanced parentheses, escapes
      int nesting = 0;
      for (; i < text.size(); ++i) {
        if (text[i] == '\\')
          ++i;
        else if (text[i] == '(')
          ++nesting;
        else if (text[i] == ')' && --nesting == 0)
          break;
      }
    } else if (rest.starts_with("<")) {  // a hexadecimal string
      const std::size_t close = text.find('>', i);
      if (close == std::string_view::npos) return std::nullopt;
      i = close;
    } else if (depth == 1 && rest.starts_with("/Prev") && !rest.starts_with("/PrevPage")) {
      trailer.Previous = valueAfter(i + 5);
    } else if (depth == 1 && rest.starts_with("/XRefStm")) {
      trailer.XrefStream = valueAfter(i + 8);
    }
  }
  return std::nullopt;
}

struct ObjectEntry {
  std::uint64_t Offset = 0;
  std::uint64_t Number = 0;
  std::uint64_t Generation = 0;
};

// What the cross-reference sections say: the objects at their offsets, and where the sections are.
struct CrossReferences {
  std::vector<ObjectEntry> Objects;
  std::vector<std::uint64_t> Sections;
};

// A cross-reference table at at ("xref", subsections, "trailer" and its dictionary). Adds its
// objects in use; answers the trailer, or nullopt when the table is not one.
[[nodiscard]] std::optional<Trailer> ReadXrefTable(ByteReader& reader, std::uint64_t at,
                                                   CrossReferences& references) {
  std::uint64_t next = SkipSpace(reader, at + 4);
  while (!reader.Matches(next, "trailer")) {
    const auto first = ReadNumber(reader, next);
    if (!first) return std::nullopt;
    const auto count = ReadNumber(reader, SkipSpace(reader, first->End));
    if (!count) return std::nullopt;
    next = SkipSpace(reader, count->End);
    for (std::uint64_t i = 0; i < count->Value; ++i) {
      const auto offset = ReadNumber(reader, next);
      if (!offset) return std::nullopt;
      const auto generation = ReadNumber(reader, SkipSpace(reader, offset->End));
      if (!generation) return std::nullopt;
      const std::uint64_t kind = SkipSpace(reader, generation->End);
      const bool inUse = reader.Matches(kind, "n");
      if (!inUse && !reader.Matches(kind, "f")) return std::nullopt;
      if (inUse && offset->Value != 0 && references.Objects.size() < kMostObjects)
        references.Objects.push_back({offset->Value, first->Value + i, generation->Value});
      next = SkipSpace(reader, kind + 1);
    }
  }
  return ReadTrailer(reader, SkipSpace(reader, next + 7));
}

// A cross-reference stream at at: an object whose dictionary names the previous section. Its
// entries are compressed; the object itself is listed.
[[nodiscard]] std::optional<Trailer> ReadXrefStream(ByteReader& reader, std::uint64_t at,
                                                    CrossReferences& references) {
  const auto object = ReadObjectHeader(reader, at);
  if (!object) return std::nullopt;
  if (references.Objects.size() < kMostObjects)
    references.Objects.push_back({at, object->Number, object->Generation});
  return ReadTrailer(reader, SkipSpace(reader, object->End));
}

// Follows the sections from the one at first; on failure, the byte where a section fails.
[[nodiscard]] std::optional<std::uint64_t> ReadCrossReferences(ByteReader& reader,
                                                               std::uint64_t first,
                                                               std::uint64_t referencedAt,
                                                               CrossReferences& references) {
  std::vector<std::uint64_t> pending{first};
  while (!pending.empty()) {
    const std::uint64_t at = pending.back();
    pending.pop_back();
    if (std::ranges::find(references.Sections, at) != references.Sections.end()) continue;
    if (references.Sections.size() == kMostSections) return at;
    if (at >= reader.End()) return referencedAt;
    references.Sections.push_back(at);
    const std::optional<Trailer> trailer = reader.Matches(at, "xref")
                                               ? ReadXrefTable(reader, at, references)
                                               : ReadXrefStream(reader, at, references);
    if (!trailer) return at;
    if (trailer->Previous) pending.push_back(*trailer->Previous);
    if (trailer->XrefStream) pending.push_back(*trailer->XrefStream);
    referencedAt = at;
  }
  return std::nullopt;
}

// Every object listed stands at its offset with its number, and "endobj" closes it before the next
// object or section begins (or before end). The first offset where that fails.
[[nodiscard]] std::optional<std::uint64_t> FirstBadObject(ByteReader& reader,
                                                          CrossReferences& references,
                                                          std::uint64_t end) {
  auto& objects = references.Objects;
  std::ranges::sort(objects, {}, &ObjectEntry::Offset);
  std::vector<std::uint64_t>& sections = references.Sections;
  std::ranges::sort(sections);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectEntry& object = objects[i];
    if (object.Offset >= end) return object.Offset;
    std::uint64_t next = i + 1 < objects.size() ? objects[i + 1].Offset : end;
    const auto section = std::ranges::upper_bound(sections, object.Offset);
    if (section != sections.end()) next = std::min(next, *section);
    const auto header = ReadObjectHeader(reader, object.Offset);
    if (!header || header->Number != object.Number || header->Generation != object.Generation ||
        !reader.FindLast(
            "endobj", std::max(header->End, next > kEndObjSearch ? next - kEndObjSearch : 0), next))
      return object.Offset;
  }
  return std::nullopt;
}

// The number after the last "startxref" before the %%EOF at eof.
[[nodiscard]] std::optional<Number> StartXref(ByteReader& reader, std::uint64_t eof) {
  const auto keyword =
      reader.FindLast(kStartXref, eof > kStartXrefSearch ? eof - kStartXrefSearch : 0, eof);
  if (!keyword) return std::nullopt;
  const auto offset = ReadNumber(reader, SkipSpace(reader, *keyword + kStartXref.size()));
  if (!offset) return std::nullopt;
  return Number{offset->Value, *keyword};
}

// A %%EOF followed by "endstream" lies inside a stream: it ends a file embedded in this one.
[[nodiscard]] bool IsInsideStream(ByteReader& reader, std::uint64_t eof);

// The last %%EOF in [from, to) that ends this file rather than one embedded in it.
[[nodiscard]] std::optional<std::uint64_t> LastEof(ByteReader& reader, std::uint64_t from,
                                                   std::uint64_t to) {
  while (const auto eof = reader.FindLast(kEndOfFile, from, to)) {
    if (!IsInsideStream(reader, *eof)) return eof;
    to = *eof;
  }
  return std::nullopt;
}

// The end of the line that %%EOF at eof ends.
[[nodiscard]] std::uint64_t EndOfEofLine(ByteReader& reader, std::uint64_t eof) {
  std::uint64_t end = eof + kEndOfFile.size();
  if (reader.Matches(end, "\r\n")) return end + 2;
  if (reader.Matches(end, "\r") || reader.Matches(end, "\n")) return end + 1;
  return end;
}

// After the line of a %%EOF: objects or a cross-reference table that carry the file on.
[[nodiscard]] bool IsContinued(ByteReader& reader, std::uint64_t lineEnd) {
  const std::uint64_t next = SkipSpace(reader, lineEnd, kMostSpaceInHeader);
  return reader.Matches(next, "xref") || ReadObjectHeader(reader, next).has_value();
}

bool IsInsideStream(ByteReader& reader, std::uint64_t eof) {
  const std::uint64_t end = eof + kEndOfFile.size();
  return reader.Matches(SkipSpace(reader, end, kMostSpaceInHeader), "endstream");
}

}  // namespace

Walk CheckPdf(ByteReader& reader) {
  if (!reader.Find(kHeader, 0, kHeaderSearch))
    return Walk::BrokenAt(reader.Mismatch(0, kHeader).value_or(0));
  const std::uint64_t end = reader.End();
  const auto eof = LastEof(reader, end > kTailSearch ? end - kTailSearch : 0, end);
  if (!eof) return Walk::Truncated(reader);
  // An update, or the rest of a linearized file, that begins after it and never ends.
  if (IsContinued(reader, EndOfEofLine(reader, *eof))) return Walk::Truncated(reader);
  const auto startXref = StartXref(reader, *eof);
  if (!startXref) return Walk::BrokenAt(*eof);

  CrossReferences references;
  const auto badSection = ReadCrossReferences(reader, startXref->Value, startXref->End, references);
  const auto badObject = FirstBadObject(reader, references, *eof);
  if (badSection || badObject)
    return Walk::BrokenAt(std::min(badSection.value_or(end), badObject.value_or(end)));
  return Walk::EndsAt(EndOfEofLine(reader, *eof));
}

std::optional<std::uint64_t> CarvePdf(ByteReader& reader) {
  if (!reader.Matches(0, kHeader)) return std::nullopt;
  std::optional<std::uint64_t> length;
  for (std::uint64_t from = 0;;) {
    const auto eof = reader.Find(kEndOfFile, from, reader.End());
    if (!eof) return length;
    const std::uint64_t lineEnd = EndOfEofLine(reader, *eof);
    from = lineEnd;
    if (IsInsideStream(reader, *eof)) continue;
    if (StartXref(reader, *eof)) length = lineEnd;
    if (!IsContinued(reader, lineEnd)) return length;
  }
}

}  // namespace vestrand::formats
