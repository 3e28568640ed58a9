// The walks over each format's structure, shared by content verification and carving. A walk
// starts at the reader's first byte and goes record by record until the format's end, a record
// that fails, or the reader's End().
#pragma once

#include <cstdint>
#include <optional>

#include "formats/byte_reader.h"

namespace vestrand::formats {

// How much a walk checks. Structure: signatures, lengths, types and the values that place the
// records, enough to find where a file ends. Content: also every checksum over stored bytes, and
// the cross-references between records (as a zip's central directory names its local headers).
enum class Depth { Structure, Content };

// Where a walk ended. Complete: the structure is whole and ends before At. Otherwise At is the
// first byte whose structure fails, or the reader's End() when the bytes end before the structure
// does (CheckResult::BrokenAt says which byte of a failing structure that is).
struct Walk {
  bool Complete = false;
  std::uint64_t At = 0;

  [[nodiscard]] static Walk EndsAt(std::uint64_t end) { return {true, end}; }
  [[nodiscard]] static Walk BrokenAt(std::uint64_t at) { return {false, at}; }
  [[nodiscard]] static Walk Truncated(const ByteReader& reader) { return {false, reader.End()}; }
};

// Formats with an end marker: the walk is Complete at the end of the marker, whatever follows.
[[nodiscard]] Walk WalkJpeg(ByteReader& reader, Depth depth);
[[nodiscard]] Walk WalkPng(ByteReader& reader, Depth depth);
[[nodiscard]] Walk WalkGif(ByteReader& reader, Depth depth);
// Complete at the end of the end of central directory record and its comment.
[[nodiscard]] Walk WalkZip(ByteReader& reader, Depth depth);
// Complete at the end of the RIFF chunk (and the extension RIFF chunks of an AVI file that follow
// it), its pad byte included.
[[nodiscard]] Walk WalkRiff(ByteReader& reader, Depth depth);

// MP4 and MOV have no end marker. With Depth::Content the boxes must run to the reader's End(),
// every one whole; with Depth::Structure the walk ends before the first box that a movie file
// would not hold at its top level, and is Complete there when a movie was seen.
[[nodiscard]] Walk WalkIsoMedia(ByteReader& reader, Depth depth);

// PDF is checked from its end (the cross-reference tables name every object) and carved from its
// start (the last %%EOF that nothing continues).
[[nodiscard]] Walk CheckPdf(ByteReader& reader);
[[nodiscard]] std::optional<std::uint64_t> CarvePdf(ByteReader& reader);

// Carving only.
[[nodiscard]] std::optional<std::uint64_t> CarveBmp(ByteReader& reader);
[[nodiscard]] std::optional<std::uint64_t> CarveMpegAudio(ByteReader& reader);

// A four-character code of the kind chunk and box types are: printable ASCII.
[[nodiscard]] bool IsPrintableCode(ByteReader& reader, std::uint64_t offset);

}  // namespace vestrand::formats
