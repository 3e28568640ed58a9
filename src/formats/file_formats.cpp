/*
 * Turns an extension into a format and runs that format's walk over a ByteReader, either to check
 * a whole file or to find where it ends. Both entry points share FormatOf and WalkOf; checking
 * asks for Depth::Content, carving for Depth::Structure. PDF has a separate function for each
 * task, while BMP and MPEG audio are only carved. A walk's At is taken as the end of the structure
 * when Complete is set, and as the first bad byte otherwise.
 */
#include "formats/file_formats.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "formats/byte_reader.h"
#include "formats/walks.h"

namespace vestrand::formats {
namespace {

using namespace std::string_view_literals;

enum class Format { Unknown, Jpeg, Png, Gif, Zip, Pdf, IsoMedia, Riff, Bmp, MpegAudio };

// Extensions as file type detection returns them and as files are named, upper case.
constexpr std::array<std::pair<std::string_view, Format>, 30> kExtensions = {{
    {"JPG"sv, Format::Jpeg},     {"JPEG"sv, Format::Jpeg},    {"JPE"sv, Format::Jpeg},
    {"JFIF"sv, Format::Jpeg},    {"PNG"sv, Format::Png},      {"GIF"sv, Format::Gif},
    {"ZIP"sv, Format::Zip},      {"DOCX"sv, Format::Zip},     {"XLSX"sv, Format::Zip},
    {"PPTX"sv, Format::Zip},     {"DOCM"sv, Format::Zip},     {"XLSM"sv, Format::Zip},
    {"PPTM"sv, Format::Zip},     {"ODT"sv, Format::Zip},      {"ODS"sv, Format::Zip},
    {"ODP"sv, Format::Zip},      {"JAR"sv, Format::Zip},      {"EPUB"sv, Format::Zip},
    {"PDF"sv, Format::Pdf},      {"MP4"sv, Format::IsoMedia}, {"MOV"sv, Format::IsoMedia},
    {"M4A"sv, Format::IsoMedia}, {"M4V"sv, Format::IsoMedia}, {"3GP"sv, Format::IsoMedia},
    {"WAV"sv, Format::Riff},     {"AVI"sv, Format::Riff},     {"RIFF"sv, Format::Riff},
    {"WEBP"sv, Format::Riff},    {"BMP"sv, Format::Bmp},      {"MP3"sv, Format::MpegAudio},
}};

[[nodiscard]] Format FormatOf(std::string_view extension) {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  constexpr std::size_t kLongest = 4;
  // No extension in the table is longer, so long names are turned away before being copied. A new,
  // longer entry needs kLongest raised, or it is never found.
  if (extension.size() > kLongest) return Format::Unknown;
  std::string upper(extension);
  // Changes ASCII letters only, whatever the locale: ".jpeg" has lost its dot by now and becomes
  // "JPEG".
  std::ranges::transform(upper, upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  const auto* found =
      std::ranges::find(kExtensions, upper, &std::pair<std::string_view, Format>::first);
  return found == kExtensions.end() ? Format::Unknown : found->second;
}

// The walk that checks or carves a format; nullopt for formats that are only carved.
[[nodiscard]] std::optional<Walk> WalkOf(Format format, ByteReader& reader, Depth depth) {
  switch (format) {
    case Format::Jpeg:
      return WalkJpeg(reader, depth);
    case Format::Png:
      return WalkPng(reader, depth);
    case Format::Gif:
      return WalkGif(reader, depth);
    case Format::Zip:
      return WalkZip(reader, depth);
    case Format::Riff:
      return WalkRiff(reader, depth);
    case Format::IsoMedia:
      return WalkIsoMedia(reader, depth);
    // PDF never gets its answer here: both callers branch to its own functions first.
    case Format::Pdf:
    case Format::Bmp:
    case Format::MpegAudio:
    case Format::Unknown:
      break;
  }
  return std::nullopt;
}

// Formats whose end is their sizes: nothing may follow the structure.
[[nodiscard]] bool EndsWithSource(Format format) {
  return format == Format::Zip || format == Format::Riff || format == Format::IsoMedia;
}

}  // namespace

CheckResult CheckContent(std::string_view extension, ByteSource& source) {
  const Format format = FormatOf(extension);
  // Returns NotChecked, the default state, before anything is read from the source.
  if (format == Format::Unknown || format == Format::Bmp || format == Format::MpegAudio) return {};
  ByteReader reader(source, source.Size());
  std::optional<Walk> walk;
  if (format == Format::Pdf) {
    walk = CheckPdf(reader);
  } else {
    walk = WalkOf(format, reader, Depth::Content);
  }
  if (!walk) return {};
  // A ZIP whose structure ends at 900 in a source of 1000 bytes becomes Broken at 900, the first
  // byte that does not belong to it.
  if (walk->Complete && EndsWithSource(format) && walk->At != reader.End())
    walk = Walk::BrokenAt(walk->At);
  if (walk->Complete) return {CheckState::Verified, 0};
  return {CheckState::Broken, walk->At};
}

std::optional<std::uint64_t> CarvedLength(std::string_view extension, ByteSource& source,
                                          std::uint64_t limit) {
  const Format format = FormatOf(extension);
  if (format == Format::Unknown) return std::nullopt;
  ByteReader reader(source, limit);
  switch (format) {
    case Format::Pdf:
      return CarvePdf(reader);
    case Format::Bmp:
      return CarveBmp(reader);
    case Format::MpegAudio:
      return CarveMpegAudio(reader);
    default:
      break;
  }
  const std::optional<Walk> walk = WalkOf(format, reader, Depth::Structure);
  // Bytes after the structure are expected when carving, so only an end past the readable range is
  // refused. End() is at most limit, which keeps the length within it.
  if (!walk || !walk->Complete || walk->At > reader.End()) return std::nullopt;
  return walk->At;
}

bool IsPrintableCode(ByteReader& reader, std::uint64_t offset) {
  const auto code = reader.Bytes(offset, 4);
  // The size is tested first because all_of is true for the empty span that a failed read gives.
  return code.size() == 4 && std::ranges::all_of(code, [](std::byte b) {
           const auto c = std::to_integer<unsigned>(b);
           return c >= 0x20 && c <= 0x7E;
         });
}

}  // namespace vestrand::formats
