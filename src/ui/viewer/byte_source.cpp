/*
 * Delivers file bytes at any offset, either along a FAT chain or through a file stream.
 * OpenFileSource picks the source by the file's type; both kinds keep a current position and seek
 * only when a read does not continue from it. Reads loop until the request is filled or a call
 * yields nothing, so a short count means the end of the data or a failure.
 */
#include "ui/viewer/byte_source.h"

#include <algorithm>
#include <limits>

#include "fat/fat_items.h"

namespace vestrand::ui {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

}  // namespace

std::vector<std::byte> ReadFromStart(ByteSource& source, std::uint64_t limit) {
  // The buffer is sized by the smaller of size and limit, then cut to what arrived.
  std::vector<std::byte> bytes(static_cast<std::size_t>(std::min(source.Size(), limit)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t block = std::min(kReadBlock, bytes.size() - done);
    const std::size_t read = source.Read(done, std::span(bytes).subspan(done, block));
    // A source that delivers nothing would otherwise keep this loop running forever.
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

FatFileSource::FatFileSource(fat::TFATdrive& drive, std::uint8_t fatMode, std::uint32_t size,
                             std::uint32_t firstCluster)
    : drive_(drive), fatMode_(fatMode), size_(size) {
  drive_.InitReadPosition(firstCluster, size, position_);
  // The size is taken back from the prepared position, so Size and the bounds in Read agree with
  // it.
  size_ = position_.Size;
}

std::size_t FatFileSource::Read(std::uint64_t offset, std::span<std::byte> buffer) {
  if (offset >= size_ || drive_.Geometry().BytesPerCluster == 0) return 0;
  // The cast loses nothing: offset is below the 32-bit size_ here.
  const auto start = static_cast<std::uint32_t>(offset);
  // The seek keeps clusters it met along the chain: scrolling through a large file never walks
  // its chain from the first cluster again.
  if (position_.Offset != start && !drive_.SeekReadPosition(position_, start, fatMode_)) return 0;
  const std::size_t wanted = std::min<std::uint64_t>(buffer.size(), size_ - offset);
  std::size_t done = 0;
  while (done < wanted) {
    std::uint32_t got = 0;
    const auto count = static_cast<std::uint32_t>(wanted - done);
    // A sector that cannot be read comes as zeros and ends that call early: go on after it.
    if (!drive_.ReadFileData(position_, count, got, fatMode_, buffer.subspan(done)) || got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

StreamFileSource::StreamFileSource(std::unique_ptr<disk::TFileStream> stream)
    : stream_(std::move(stream)) {}

std::size_t StreamFileSource::Read(std::uint64_t offset, std::span<std::byte> buffer) {
  const std::uint64_t size = stream_->Size();
  if (offset >= size) return 0;
  const auto at = static_cast<std::int64_t>(offset);
  // Consecutive reads skip the seek; one that lands elsewhere counts as no data.
  if (stream_->Position() != at && stream_->Seek(at, disk::StreamOrigin::Begin) != at) return 0;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
  std::size_t done = 0;
  while (done < wanted) {
    const std::size_t got = stream_->Read(buffer.subspan(done, wanted - done));
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::unique_ptr<ByteSource> OpenFileSource(disk::TCustomFile& file, std::uint8_t mode) {
  // FAT files are read by first cluster and size directly, without opening a stream.
  if (auto* fatFile = dynamic_cast<fat::TFATFile*>(&file)) {
    return std::make_unique<FatFileSource>(fatFile->FatDrive(), mode, fatFile->Size,
                                           fatFile->FirstCluster);
  }
  auto stream = file.OpenStream(mode);
  if (!stream) return nullptr;
  return std::make_unique<StreamFileSource>(std::move(stream));
}

}  // namespace vestrand::ui
