// What a file's own structure says about its bytes: whether they hold together as a file of their
// format (content verification), and where a file of a known format that starts at a given byte
// ends (true-length carving). A deleted file read from clusters that may have been reused, or a
// lost file found by its signature, has no other witness than its own bytes.
//
// Formats are named by extension, upper or lower case, with or without a leading dot: the ones
// file type detection returns ("JPG", "PNG", "ZIP", "PDF", "WAV", "AVI", "RIFF", "MOV", "MP3",
// "BMP", ...) and the usual file-name extensions of the same formats ("JPEG", "GIF", "MP4", "M4A",
// "DOCX", "XLSX", "PPTX", "ODT", ...).
//
// Both functions stream: they read the source in pieces of at most 128 KiB, hold no more than a
// fixed amount of memory whatever the input claims, never recurse on the input's structure, and
// read each byte of the source at most a few times. Crafted input (huge sizes, boxes that loop,
// lengths that point backwards) ends the walk; it never makes it run long or grow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/byte_source.h"

namespace vestrand::formats {

// NotChecked: the format is not one these checks know (or the extension names none).
// Verified: the bytes form a whole file of the format, from its signature to its end, and every
// checksum the format carries over its stored bytes matches.
// Broken: they do not; BrokenAt tells where.
enum class CheckState : std::uint8_t { NotChecked, Verified, Broken };

struct CheckResult {
  CheckState State = CheckState::NotChecked;
  // For Broken: the first byte whose structure fails. Every structure before it passed, so the
  // bytes before BrokenAt are, as far as the format can tell, those of a good file. It is the
  // first byte of the record (marker segment, chunk, box, header, object) that is wrong or does not
  // fit its place; for a stretch covered by a checksum that does not match, the first byte of that
  // stretch; for data the format does not check byte by byte (JPEG entropy-coded data, LZW data,
  // compressed streams), the first byte where a fault shows, which may lie after the fault itself;
  // and Size() when the bytes end before the structure does (a truncated file). 0 otherwise.
  std::uint64_t BrokenAt = 0;

  bool operator==(const CheckResult&) const = default;
};

// Checks the whole of source as a file of the extension's format:
//   JPEG  markers and segment lengths from SOI to EOI, the tables and headers of frames and scans,
//         and the entropy-coded data of every scan: marker stuffing and restart markers in order;
//   PNG   signature, chunk lengths and types, every chunk's CRC, IHDR first, IDAT, IEND;
//   GIF   header, screen descriptor and colour tables, extension and image blocks, the trailer;
//   ZIP and the formats built on it (Office Open XML, OpenDocument, Java archives, EPUB)
//         local headers and data descriptors, the central directory against the local headers, the
//         end of central directory record (and its ZIP64 form), and the CRC of every stored entry;
//   PDF   the header, the last %%EOF, startxref, the cross-reference tables and trailers along
//         their chain, and every object they list: its "N G obj" header at its offset and an
//         "endobj" before whatever follows it;
//   MP4, MOV and their kin: the box sizes from the first box to the end, and the boxes inside the
//         containers that hold a movie's structure;
//   RIFF (WAV, AVI, WebP): the RIFF size and the chunk walk inside it, lists included; AVI's
//         extension RIFF chunks that follow.
// Bytes after a format's end marker (JPEG EOI, PNG IEND, GIF trailer, PDF %%EOF) are allowed:
// cameras and editors append data there. ZIP, MP4 and RIFF have no end marker other than their
// sizes, so there the structure must end with the source.
[[nodiscard]] CheckResult CheckContent(std::string_view extension, ByteSource& source);

// The length that the format gives for a file starting at the source's first byte, never more
// than limit (nor the source's Size()): the end of JPEG EOI after a valid scan, PNG IEND, the GIF
// trailer, the BMP size field (checked against the header's picture size), the RIFF size (WAV,
// AVI, and AVI's extension chunks), the ZIP end of central directory record with its comment, the
// last PDF %%EOF that an update or a linearized part does not continue, the MP4 and MOV boxes while
// they are boxes that a movie has, and the MPEG audio frames (MP3) after an ID3v2 tag and before
// an ID3v1 tag. nullopt when the format cannot tell: an unknown format, a start that is not the
// format's, a structure that breaks or does not end within the limit. For PDF, ZIP files written
// as a stream and MPEG audio, the work grows with the length found; elsewhere it grows with the
// number of records.
[[nodiscard]] std::optional<std::uint64_t> CarvedLength(std::string_view extension,
                                                        ByteSource& source, std::uint64_t limit);

}  // namespace vestrand::formats
