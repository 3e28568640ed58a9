// ZIP, as written front to back: local records (a local header, the entry's data, and for entries
// written as a stream a data descriptor after the data), then the central directory (one header
// per entry, naming its local header's offset), then for large archives the ZIP64 end of central
// directory record and its locator, and last the end of central directory record with a comment.
// Office Open XML, OpenDocument, Java archives and EPUB books are ZIP files.
#include <cstdint>

#include "formats/walks.h"

namespace vestrand::formats {
namespace {

constexpr std::string_view kLocalSignature = "PK\x03\x04";
constexpr std::string_view kDescriptorSignature = "PK\x07\x08";
constexpr std::string_view kCentralSignature = "PK\x01\x02";
constexpr std::string_view kZip64EndSignature = "PK\x06\x06";
constexpr std::string_view kZip64LocatorSignature = "PK\x06\x07";
constexpr std::string_view kEndSignature = "PK\x05\x06";

// Local header fields.
constexpr std::uint64_t kLocalFlags = 6;
constexpr std::uint64_t kLocalMethod = 8;
constexpr std::uint64_t kLocalCrc = 14;
constexpr std::uint64_t kLocalCompressed = 18;
constexpr std::uint64_t kLocalUncompressed = 22;
constexpr std::uint64_t kLocalNameLength = 26;
constexpr std::uint64_t kLocalExtraLength = 28;
constexpr std::uint64_t kLocalHeaderSize = 30;

// Central directory header fields.
constexpr std::uint64_t kCentralMethod = 10;
constexpr std::uint64_t kCentralCrc = 16;
constexpr std::uint64_t kCentralCompressed = 20;
constexpr std::uint64_t kCentralUncompressed = 24;
constexpr std::uint64_t kCentralNameLength = 28;
constexpr std::uint64_t kCentralExtraLength = 30;
constexpr std::uint64_t kCentralCommentLength = 32;
constexpr std::uint64_t kCentralLocalOffset = 42;
constexpr std::uint64_t kCentralHeaderSize = 46;

// ZIP64 end of central directory record fields; its size field counts what follows it.
constexpr std::uint64_t kZip64EndSize = 4;
constexpr std::uint64_t kZip64EndFixed = 12;
constexpr std::uint64_t kZip64EndSmallestSize = 44;
constexpr std::uint64_t kZip64EndEntries = 32;
constexpr std::uint64_t kZip64EndDirectorySize = 40;
constexpr std::uint64_t kZip64EndDirectoryOffset = 48;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kZip64LocatorRecordOffset = 8;

// End of central directory record fields.
constexpr std::uint64_t kEndDisk = 4;
constexpr std::uint64_t kEndDirectoryDisk = 6;
constexpr std::uint64_t kEndDiskEntries = 8;
constexpr std::uint64_t kEndEntries = 10;
constexpr std::uint64_t kEndDirectorySize = 12;
constexpr std::uint64_t kEndDirectoryOffset = 16;
constexpr std::uint64_t kEndCommentLength = 20;
constexpr std::uint64_t kEndSize = 22;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFF;
constexpr std::uint16_t kAllOnes16 = 0xFFFF;

// The sizes and offset of an entry, 64-bit once the ZIP64 extra field has replaced the 32-bit
// fields that hold all ones.
struct EntrySizes {
  std::uint64_t Compressed = 0;
  std::uint64_t Uncompressed = 0;
  std::uint64_t LocalOffset = 0;
  bool HasZip64Extra = false;
};

// A size field of a data descriptor: 64-bit in the ZIP64 form, 32-bit otherwise.
[[nodiscard]] std::optional<std::uint64_t> SizeField(ByteReader& reader, std::uint64_t at,
                                                     bool wide) {
  if (wide) return reader.U64Le(at);
  return reader.U32Le(at);
}

// Walks the extra fields [at, at + length). The ZIP64 field lists, in this order, the uncompressed
// size, the compressed size and the local header offset, each only where the fixed field holds
// all ones. False when a field runs past the end or the ZIP64 field is too short.
[[nodiscard]] bool ReadExtraFields(ByteReader& reader, std::uint64_t at, std::uint64_t length,
                                   bool withOffset, EntrySizes& sizes) {
  const std::uint64_t end = at + length;
  while (end - at >= 4) {
    const auto id = reader.U16Le(at);
    const auto size = reader.U16Le(at + 2);
    if (!id || !size || end - at - 4 < *size) return false;
    if (*id == kZip64ExtraId) {
      sizes.HasZip64Extra = true;
      std::uint64_t field = at + 4;
      const std::uint64_t fieldEnd = field + *size;
      for (std::uint64_t* value : {&sizes.Uncompressed, &sizes.Compressed, &sizes.LocalOffset}) {
        if (value == &sizes.LocalOffset && !withOffset) break;
        if (*value != kAllOnes32) continue;
        if (fieldEnd - field < 8) return false;
        *value = reader.U64Le(field).value_or(0);
        field += 8;
      }
    }
    at += 4U + *size;
  }
  return true;
}

// The first data descriptor after the data starting at dataStart whose compressed size is the
// distance to it: the end of an entry written as a stream, whose local header has no sizes.
[[nodiscard]] std::optional<std::uint64_t> FindDescriptor(ByteReader& reader,
                                                          std::uint64_t dataStart, bool zip64) {
  for (std::uint64_t from = dataStart;;) {
    const auto at = reader.Find(kDescriptorSignature, from, reader.End());
    if (!at) return std::nullopt;
    const auto size = SizeField(reader, *at + 8, zip64);
    if (size && *size == *at - dataStart) return at;
    from = *at + 1;
  }
}

struct LocalHeader {
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t Crc = 0;
  std::uint16_t NameLength = 0;
  std::uint64_t DataStart = 0;
  EntrySizes Sizes;
  bool ExtraFieldsPass = false;
};

// The local header at at, its extra fields read; nullopt when the bytes end inside it.
[[nodiscard]] std::optional<LocalHeader> ReadLocalHeader(ByteReader& reader, std::uint64_t at) {
  if (!reader.Has(at, kLocalHeaderSize)) return std::nullopt;
  LocalHeader header;
  header.Flags = reader.U16Le(at + kLocalFlags).value_or(0);
  header.Method = reader.U16Le(at + kLocalMethod).value_or(0);
  header.Crc = reader.U32Le(at + kLocalCrc).value_or(0);
  header.NameLength = reader.U16Le(at + kLocalNameLength).value_or(0);
  const std::uint16_t extraLength = reader.U16Le(at + kLocalExtraLength).value_or(0);
  header.Sizes = {reader.U32Le(at + kLocalCompressed).value_or(0),
                  reader.U32Le(at + kLocalUncompressed).value_or(0)};
  header.DataStart = at + kLocalHeaderSize + header.NameLength + extraLength;
  if (!reader.Has(at, header.DataStart - at)) return std::nullopt;
  header.ExtraFieldsPass = ReadExtraFields(reader, at + kLocalHeaderSize + header.NameLength,
                                           extraLength, false, header.Sizes);
  return header;
}

// One local record at at: header, data and descriptor. Complete at the record's end.
[[nodiscard]] Walk WalkLocalRecord(ByteReader& reader, std::uint64_t at, Depth depth) {
  const auto header = ReadLocalHeader(reader, at);
  if (!header) return Walk::Truncated(reader);
  if (!header->ExtraFieldsPass) return Walk::BrokenAt(at);
  const std::uint16_t flags = header->Flags;
  const std::uint16_t method = header->Method;
  std::uint32_t crc = header->Crc;
  EntrySizes sizes = header->Sizes;
  const std::uint64_t dataStart = header->DataStart;

  const bool hasDescriptor = (flags & kFlagDescriptor) != 0;
  std::uint64_t dataEnd = 0;
  if (hasDescriptor && sizes.Compressed == 0) {
    const auto descriptor = FindDescriptor(reader, dataStart, sizes.HasZip64Extra);
    if (!descriptor) return Walk::Truncated(reader);
    dataEnd = *descriptor;
  } else {
    if (!reader.Has(dataStart, sizes.Compressed)) return Walk::Truncated(reader);
    dataEnd = dataStart + sizes.Compressed;
  }

  std::uint64_t recordEnd = dataEnd;
  if (hasDescriptor) {
    const std::uint64_t fields = dataEnd + (reader.Matches(dataEnd, kDescriptorSignature) ? 4 : 0);
    const std::uint64_t width = sizes.HasZip64Extra ? 8 : 4;
    if (!reader.Has(fields, 4 + 2 * width)) return Walk::Truncated(reader);
    crc = reader.U32Le(fields).value_or(0);
    sizes.Compressed = SizeField(reader, fields + 4, sizes.HasZip64Extra).value_or(0);
    sizes.Uncompressed = SizeField(reader, fields + 4 + width, sizes.HasZip64Extra).value_or(0);
    if (sizes.Compressed != dataEnd - dataStart) return Walk::BrokenAt(at);
    recordEnd = fields + 4 + 2 * width;
  }

  // Stored entries carry their bytes as they are, so their CRC can be checked without inflating.
  if (depth == Depth::Content && method == kMethodStored && (flags & kFlagEncrypted) == 0 &&
      (sizes.Uncompressed != sizes.Compressed ||
       reader.Crc32Of(dataStart, dataEnd - dataStart) != crc))
    return Walk::BrokenAt(at);
  return Walk::EndsAt(recordEnd);
}

// The central directory header at at names the local header at its offset: same name length and
// method, and (where the local header holds them) the same CRC and compressed size. localEnd is
// where the local records end. The fixed fields are compared before the header's names are known
// to be there, so that a garbled header shows as one rather than as a file cut short.
[[nodiscard]] bool AgreesWithLocalHeader(ByteReader& reader, std::uint64_t at,
                                         const EntrySizes& sizes, std::uint64_t localEnd) {
  if (sizes.LocalOffset >= localEnd || !reader.Matches(sizes.LocalOffset, kLocalSignature))
    return false;
  const auto local = ReadLocalHeader(reader, sizes.LocalOffset);
  if (!local || reader.U16Le(at + kCentralNameLength) != local->NameLength ||
      reader.U16Le(at + kCentralMethod) != local->Method)
    return false;
  if ((local->Flags & kFlagDescriptor) != 0) return true;
  return reader.U32Le(at + kCentralCrc) == local->Crc &&
         (sizes.Compressed == kAllOnes32 || sizes.Compressed == local->Sizes.Compressed);
}

struct Directory {
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  std::uint64_t Entries = 0;
};

// The central directory headers from directory.Start on; fills in its end and entry count.
[[nodiscard]] Walk WalkCentralDirectory(ByteReader& reader, Directory& directory, Depth depth) {
  std::uint64_t at = directory.Start;
  while (reader.Matches(at, kCentralSignature)) {
    if (!reader.Has(at, kCentralHeaderSize)) return Walk::Truncated(reader);
    const std::uint16_t nameLength = reader.U16Le(at + kCentralNameLength).value_or(0);
    const std::uint16_t extraLength = reader.U16Le(at + kCentralExtraLength).value_or(0);
    const std::uint16_t commentLength = reader.U16Le(at + kCentralCommentLength).value_or(0);
    EntrySizes sizes{reader.U32Le(at + kCentralCompressed).value_or(0),
                     reader.U32Le(at + kCentralUncompressed).value_or(0),
                     reader.U32Le(at + kCentralLocalOffset).value_or(0)};
    const bool checked = depth == Depth::Content && sizes.LocalOffset != kAllOnes32;
    if (checked && !AgreesWithLocalHeader(reader, at, sizes, directory.Start))
      return Walk::BrokenAt(at);
    const std::uint64_t size = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (!reader.Has(at, size)) return Walk::Truncated(reader);
    if (!ReadExtraFields(reader, at + kCentralHeaderSize + nameLength, extraLength, true, sizes))
      return Walk::BrokenAt(at);
    if (depth == Depth::Content && (!AgreesWithLocalHeader(reader, at, sizes, directory.Start) ||
                                    !reader.SameBytes(sizes.LocalOffset + kLocalHeaderSize,
                                                      at + kCentralHeaderSize, nameLength)))
      return Walk::BrokenAt(at);
    ++directory.Entries;
    at += size;
  }
  directory.End = at;
  return Walk::EndsAt(at);
}

// The ZIP64 end of central directory record and its locator at at, if there; Complete after them.
[[nodiscard]] Walk WalkZip64End(ByteReader& reader, std::uint64_t at, const Directory& directory) {
  if (!reader.Matches(at, kZip64EndSignature)) return Walk::EndsAt(at);
  const auto size = reader.U64Le(at + kZip64EndSize);
  if (!size) return Walk::Truncated(reader);
  if (*size < kZip64EndSmallestSize) return Walk::BrokenAt(at);
  if (!reader.Has(at, kZip64EndFixed) || !reader.Has(at + kZip64EndFixed, *size))
    return Walk::Truncated(reader);
  if (reader.U64Le(at + kZip64EndEntries) != directory.Entries ||
      reader.U64Le(at + kZip64EndDirectorySize) != directory.End - directory.Start ||
      reader.U64Le(at + kZip64EndDirectoryOffset) != directory.Start)
    return Walk::BrokenAt(at);
  const std::uint64_t locator = at + kZip64EndFixed + *size;
  if (!reader.Has(locator, kZip64LocatorSize)) return Walk::Truncated(reader);
  if (!reader.Matches(locator, kZip64LocatorSignature) ||
      reader.U64Le(locator + kZip64LocatorRecordOffset) != at)
    return Walk::BrokenAt(locator);
  return Walk::EndsAt(locator + kZip64LocatorSize);
}

// A 32-bit field of the end record agrees with the real value, or holds all ones because the
// ZIP64 record gives it.
[[nodiscard]] bool Agrees(std::optional<std::uint64_t> field, std::uint64_t value,
                          std::uint64_t allOnes, bool zip64) {
  return field && (*field == value || (zip64 && *field == allOnes));
}

// The end of central directory record at at; Complete after its comment.
[[nodiscard]] Walk WalkEnd(ByteReader& reader, std::uint64_t at, const Directory& directory,
                           bool zip64) {
  if (const auto bad = reader.Mismatch(at, kEndSignature))
    return *bad == reader.End() ? Walk::Truncated(reader) : Walk::BrokenAt(at);
  if (!reader.Has(at, kEndSize)) return Walk::Truncated(reader);
  const std::uint64_t entries16 = directory.Entries & kAllOnes16;
  if (reader.U16Le(at + kEndDisk) != 0 || reader.U16Le(at + kEndDirectoryDisk) != 0 ||
      !Agrees(reader.U16Le(at + kEndDiskEntries), entries16, kAllOnes16, zip64) ||
      !Agrees(reader.U16Le(at + kEndEntries), entries16, kAllOnes16, zip64) ||
      !Agrees(reader.U32Le(at + kEndDirectorySize), directory.End - directory.Start, kAllOnes32,
              zip64) ||
      !Agrees(reader.U32Le(at + kEndDirectoryOffset), directory.Start, kAllOnes32, zip64))
    return Walk::BrokenAt(at);
  const std::uint16_t commentLength = reader.U16Le(at + kEndCommentLength).value_or(0);
  if (!reader.Has(at, kEndSize + commentLength)) return Walk::Truncated(reader);
  return Walk::EndsAt(at + kEndSize + commentLength);
}

}  // namespace

Walk WalkZip(ByteReader& reader, Depth depth) {
  std::uint64_t at = 0;
  std::uint64_t localRecords = 0;
  while (reader.Matches(at, kLocalSignature)) {
    const Walk record = WalkLocalRecord(reader, at, depth);
    if (!record.Complete) return record;
    at = record.At;
    ++localRecords;
  }
  if (!reader.Has(at, 4)) return Walk::Truncated(reader);
  if (!reader.Matches(at, kCentralSignature) && !reader.Matches(at, kZip64EndSignature) &&
      !reader.Matches(at, kEndSignature))
    return Walk::BrokenAt(at);

  Directory directory{at};
  const Walk central = WalkCentralDirectory(reader, directory, depth);
  if (!central.Complete) return central;
  const bool zip64 = reader.Matches(directory.End, kZip64EndSignature);
  const Walk zip64End = WalkZip64End(reader, directory.End, directory);
  if (!zip64End.Complete) return zip64End;
  const Walk end = WalkEnd(reader, zip64End.At, directory, zip64);
  if (end.Complete && directory.Entries != localRecords) return Walk::BrokenAt(zip64End.At);
  return end;
}

}  // namespace vestrand::formats
