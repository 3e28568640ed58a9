/*
 * Serves small field reads and long scans through one window that holds a single contiguous
 * stretch of the source. Reads go through Load, which keeps the window if it already covers the
 * range and otherwise refills it from the asked offset; Loaded then views the result. A refill
 * overwrites the buffer, so a span from an earlier call must not be used after the next one. When
 * the source answers short, Load lowers end_, and later bounds checks on this reader use the
 * smaller end.
 */
#include "formats/byte_reader.h"

#include <algorithm>
#include <array>

#include "disk/crc32.h"
#include "disk/little_endian.h"

namespace vestrand::formats {
namespace {

// Headers and lengths are read with this much after them, so that a walk from record to record
// over small records reads the source in pieces of a useful size.
constexpr std::size_t kReadAhead = 8 * 1024;

[[nodiscard]] std::string_view AsChars(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

ByteReader::ByteReader(ByteSource& source, std::uint64_t limit)
    : source_(source),
      end_(std::min(limit, source.Size())),
      window_(std::make_unique_for_overwrite<std::byte[]>(kWindowSize)) {}

bool ByteReader::Load(std::uint64_t offset, std::size_t count, std::size_t readAhead) {
  // Has guarantees that end_ - offset is at least count, so the subtraction below cannot wrap and
  // want never falls under count.
  if (count > kWindowSize || !Has(offset, count)) return false;
  // Compares distances, not sums, so that huge offsets cannot overflow. With a window of 8192
  // bytes at 1000, 4 bytes at 9188 are a hit (8188 in, 4 left), while 4 bytes at 9189 cause a
  // refill from 9189.
  if (offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
      count <= windowLength_ - (offset - windowStart_))
    return true;
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>({std::max(count, readAhead), kWindowSize, end_ - offset}));
  const std::size_t got = source_.ReadAt(offset, std::span(window_.get(), want));
  windowStart_ = offset;
  windowLength_ = std::min(got, want);
  // A short answer before the end is where the source stops being readable: the file ends there.
  if (windowLength_ < want) end_ = offset + windowLength_;
  // Can be true even though end_ has just moved: if 4 bytes were needed and 100 of 8192 arrived,
  // the request is met and only later reads meet the new end.
  return count <= windowLength_;
}

// Does no checking: the range must already lie in the window, through a successful Load or the
// caller's own test.
std::span<const std::byte> ByteReader::Loaded(std::uint64_t offset, std::size_t count) const {
  return std::span(window_.get() + (offset - windowStart_), count);
}

// A count of 0 gives an empty span too, so emptiness means failure only for larger counts.
std::span<const std::byte> ByteReader::Bytes(std::uint64_t offset, std::size_t count) {
  if (!Load(offset, count, kReadAhead)) return {};
  return Loaded(offset, count);
}

std::optional<std::uint8_t> ByteReader::U8(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 1);
  if (bytes.empty()) return std::nullopt;
  return disk::Load8(bytes, 0);
}

std::optional<std::uint16_t> ByteReader::U16Le(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 2);
  if (bytes.empty()) return std::nullopt;
  return disk::Load16(bytes, 0);
}

std::optional<std::uint32_t> ByteReader::U32Le(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 4);
  if (bytes.empty()) return std::nullopt;
  return disk::Load32(bytes, 0);
}

std::optional<std::uint64_t> ByteReader::U64Le(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 8);
  if (bytes.empty()) return std::nullopt;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return disk::Load32(bytes, 0) | std::uint64_t{disk::Load32(bytes, 4)} << 32;
}

std::optional<std::uint16_t> ByteReader::U16Be(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 2);
  if (bytes.empty()) return std::nullopt;
  return static_cast<std::uint16_t>(disk::Load8(bytes, 0) << 8 | disk::Load8(bytes, 1));
}

std::optional<std::uint32_t> ByteReader::U32Be(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 4);
  if (bytes.empty()) return std::nullopt;
  // Each byte pushes the earlier ones up by eight bits: 00 00 01 02 becomes 0x0102, or 258.
  std::uint32_t value = 0;
  for (const std::byte b : bytes)
    value = value << 8 | std::to_integer<std::uint32_t>(b);
  return value;
}

std::optional<std::uint64_t> ByteReader::U64Be(std::uint64_t offset) {
  const auto bytes = Bytes(offset, 8);
  if (bytes.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const std::byte b : bytes)
    value = value << 8 | std::to_integer<std::uint64_t>(b);
  return value;
}

bool ByteReader::Matches(std::uint64_t offset, std::string_view text) {
  const auto bytes = Bytes(offset, text.size());
  return bytes.size() == text.size() && AsChars(bytes) == text;
}

// Goes byte by byte so that a text cut off by the end still reports a difference that lies before
// the cut.
std::optional<std::uint64_t> ByteReader::Mismatch(std::uint64_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = U8(offset + i);
    // The offset may already lie past end_, and the answer must not point before it.
    if (!b) return std::max(end_, offset);
    if (static_cast<char>(*b) != text[i]) return offset + i;
  }
  return std::nullopt;
}

bool ByteReader::SameBytes(std::uint64_t a, std::uint64_t b, std::uint64_t count) {
  if (!Has(a, count) || !Has(b, count)) return false;
  std::array<std::byte, 256> piece{};
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), count - done));
    const auto first = Bytes(a + done, n);
    if (first.size() != n) return false;
    // Copied out because reading the second stretch may refill the window and overwrite the first.
    std::copy(first.begin(), first.end(), piece.begin());
    const auto second = Bytes(b + done, n);
    if (second.size() != n || !std::equal(second.begin(), second.end(), piece.begin()))
      return false;
    done += n;
  }
  return true;
}

std::optional<std::uint64_t> ByteReader::Find(std::string_view text, std::uint64_t from,
                                              std::uint64_t to) {
  // Holding text to half a window leaves each full window room to advance past the overlap kept
  // between pieces.
  if (text.empty() || text.size() > kWindowSize / 2) return std::nullopt;
  // The bound is worked out anew on each pass because Load may lower end_.
  for (std::uint64_t start = from;
       start < std::min(to, end_) && std::min(to, end_) - start >= text.size();) {
    // What the window already holds from start on is searched before anything is read again, so
    // that a walk that searches on from each match reads every byte once.
    const std::uint64_t windowEnd = windowStart_ + windowLength_;
    if (start < windowStart_ || start >= windowEnd || windowEnd - start < text.size()) {
      const std::size_t length = static_cast<std::size_t>(
          std::min<std::uint64_t>(kWindowSize, std::min(to, end_) - start));
      if (!Load(start, length, length)) continue;  // the source ended early: End() moved
    }
    // The window may reach past to, so the search is cut there and a match that runs over the
    // bound is not reported.
    const std::uint64_t stop = std::min({windowStart_ + windowLength_, to, end_});
    const std::size_t at =
        AsChars(Loaded(start, static_cast<std::size_t>(stop - start))).find(text);
    if (at != std::string_view::npos && stop - start - at >= text.size()) return start + at;
    if (stop >= std::min(to, end_)) break;
    // Steps back by one byte less than the text, so a match across the seam is found: with 4 bytes
    // of text and a stop at 131072, the next search starts at 131069.
    start = stop - (text.size() - 1);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ByteReader::FindLast(std::string_view text, std::uint64_t from,
                                                  std::uint64_t to) {
  to = std::min(to, end_);
  if (text.empty() || text.size() > kWindowSize / 2) return std::nullopt;
  while (to > from && to - from >= text.size()) {
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, to - from));
    const std::uint64_t start = to - length;
    if (!Load(start, length, length)) {
      // The failed Load found an earlier end, so the search restarts from there.
      if (end_ < to) {
        to = end_;
        continue;
      }
      return std::nullopt;
    }
    const std::size_t at = AsChars(Loaded(start, length)).rfind(text);
    if (at != std::string_view::npos) return start + at;
    if (start == from) break;
    // Keeps enough overlap for a match that begins before start and runs across it: with start
    // 1000 and 5 bytes of text, to becomes 1004, which still admits a match at 999.
    to = start + text.size() - 1;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ByteReader::Crc32Of(std::uint64_t offset, std::uint64_t count) {
  if (!Has(offset, count)) return std::nullopt;
  std::uint32_t crc = 0;
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, count - done));
    if (!Load(offset + done, length, length)) return std::nullopt;
    // The running value is passed back in, so the pieces give the checksum of the whole stretch; a
    // count of 0 gives 0.
    crc = disk::Crc32(Loaded(offset + done, length), crc);
    done += length;
  }
  return crc;
}

}  // namespace vestrand::formats
