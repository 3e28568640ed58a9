// The bytes of one file, wherever they lie. The file system layers implement this over a file's
// clusters (live, deleted or lost), so the format checks read a file the way it would be saved,
// without knowing where its bytes come from; tests use the span-backed source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vestrand::formats {

class ByteSource {
 public:
  ByteSource() = default;
  virtual ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Copies the file's bytes from offset on into out and answers how many were copied: out.size(),
  // or fewer only where the file ends (none at or past Size()). A source that cannot read a byte
  // before Size() answers short there, and the checks take the file as ending at that byte.
  [[nodiscard]] virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> out) = 0;
  // The file's length in bytes.
  [[nodiscard]] virtual std::uint64_t Size() const = 0;
};

// A file held in memory. The bytes are the caller's and must outlive the source.
class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}

  [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> out) override;
  [[nodiscard]] std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace vestrand::formats
