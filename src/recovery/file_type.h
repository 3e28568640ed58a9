// Recognises the type of a file from the bytes of one of its clusters. The lost data scan asks this
// for every cluster no folder reaches, and names a recognised cluster's lost file with the type.
//
// Detection is an ordered list of signature tests and the first match decides: fixed byte
// signatures near the start of the cluster, a search for an upper-case HTML tag, a look at the
// first lines for a drawing exchange (DXF) or rich-text (RTF) file, and last a walk over MPEG audio
// frames through the whole cluster (and a little past it, to see that they form a stream).
// Detection names the type only; it never works out a length.
//
// The bytes come from a disk that may be damaged or crafted, so every test stays inside the
// buffer, whatever its length: a buffer too short for a signature simply does not match it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vestrand::recovery {

// How a type was recognised. Header: the cluster is the first cluster of a file of that type.
// Content: the cluster holds the type's data (MPEG audio frames), so any cluster of the file
// matches and a run of adjacent matching clusters is one file.
enum class MatchKind : std::uint8_t { Header = 1, Content = 2 };

// Extension is upper case without a dot: "JPG", "DOC", "XLS", "BMP", "TIF", "PNG", "CDR", "WAV",
// "AVI", "RIFF", "EXE", "DBF", "HLP", "TAR", "LZH", "ZIP", "ARJ", "RAR", "PDF", "MID", "GIF",
// "MOV", "MP4", "HTML", "DXF", "RTF" or "MP3". Only "MP3" is a Content match.
struct FileType {
  std::string Extension;
  MatchKind Kind;

  bool operator==(const FileType&) const = default;
};

// The buffer followed by the bytes after it on the disk (a few KiB), read only when a test needs
// to look past the buffer's end.
using FollowingBytes = std::function<std::vector<std::byte>()>;

// The type of a file whose first cluster (or any cluster, for content matches) is buffer; empty
// when nothing is recognised. MPEG audio needs a run of frames of one stream; in a cluster too
// small to hold them the run is followed into the bytes after it, when there is a way to read them.
[[nodiscard]] std::optional<FileType> DetectFileType(std::span<const std::byte> buffer,
                                                     const FollowingBytes& following = {});

}  // namespace vestrand::recovery
