// Where the hex dump and the text view take their bytes from: a size and reads at any offset, so
// a view asks only for the bytes it shows and a file of gigabytes is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "disk/file_stream.h"
#include "disk/model.h"
#include "fat/fat_drive.h"

namespace vestrand::ui {

class ByteSource {
 public:
  ByteSource() = default;
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  [[nodiscard]] virtual std::uint64_t Size() const = 0;
  // Copies the bytes from offset on into buffer; the count copied, fewer than asked at the end of
  // the data or where the data cannot be read, 0 at or beyond the end.
  [[nodiscard]] virtual std::size_t Read(std::uint64_t offset, std::span<std::byte> buffer) = 0;
};

// The first limit bytes of source (fewer where it ends or cannot be read), read in blocks.
[[nodiscard]] std::vector<std::byte> ReadFromStart(ByteSource& source, std::uint64_t limit);

// The data of one FAT file, read as the file stream reads it: along the chain in FAT copy fatMode,
// or as consecutive clusters when fatMode 0. Refers to the drive without owning it.
//
// A read at any offset delivers what a reader from the file's start gets there: the read position
// seeks to it along the same steps a sequential read takes (fat::ClusterChain), and where the
// chain ends before the offset there is no data to show.
class FatFileSource final : public ByteSource {
 public:
  FatFileSource(fat::TFATdrive& drive, std::uint8_t fatMode, std::uint32_t size,
                std::uint32_t firstCluster);

  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  [[nodiscard]] std::size_t Read(std::uint64_t offset, std::span<std::byte> buffer) override;

 private:
  fat::TFATdrive& drive_;
  std::uint8_t fatMode_;
  std::uint32_t size_;
  fat::TReadPosition position_;  // keeps what seeks learnt of the chain
};

// The data of a file of any file system through its stream (see disk::TCustomFile::OpenStream).
// A read at any offset seeks there first. Owns the stream, which refers to the drive.
class StreamFileSource final : public ByteSource {
 public:
  explicit StreamFileSource(std::unique_ptr<disk::TFileStream> stream);

  [[nodiscard]] std::uint64_t Size() const override { return stream_->Size(); }
  [[nodiscard]] std::size_t Read(std::uint64_t offset, std::span<std::byte> buffer) override;

 private:
  std::unique_ptr<disk::TFileStream> stream_;
};

// The bytes of file read in mode: a FAT file along its chain in FAT copy mode (FatFileSource),
// any other file through its stream in its drive's reading mode. Null when the file has no data
// on a disk.
[[nodiscard]] std::unique_ptr<ByteSource> OpenFileSource(disk::TCustomFile& file,
                                                         std::uint8_t mode);

}  // namespace vestrand::ui
