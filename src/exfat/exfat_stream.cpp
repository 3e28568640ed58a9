/*
 * Delivers a file's bytes by walking its clusters and joining neighbouring ones into single device
 * reads. Read splits a request at the valid length: ReadValid fetches the part below it and the
 * rest becomes zeros. ReadValid finds each run with the cluster walk and hands it to ReadRun,
 * which falls back to single sectors when the run fails. The walk and the edge buffer are shared
 * by all reads of a stream, so calls on one stream must not overlap.
 */
#include "exfat/exfat_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vestrand::exfat {

TExFATStream::TExFATStream(TExFATdrive& drive, std::uint32_t firstCluster, std::uint64_t length,
                           std::uint64_t validLength, ClusterOrder order)
    : drive_(drive),
      walk_(drive, firstCluster, order),
      // No file holds more bytes than its volume's clusters: a larger length from a damaged or
      // crafted entry would only make up data.
      size_(std::min(length, std::uint64_t{drive.ClusterCount} * drive.Layout.BytesPerCluster)),
      validSize_(std::min(validLength, size_)) {}

// Any position is accepted, even a negative one or one past the end; Read then returns 0.
std::int64_t TExFATStream::Seek(std::int64_t offset, disk::StreamOrigin origin) {
  switch (origin) {
    case disk::StreamOrigin::Begin:
      position_ = offset;
      break;
    case disk::StreamOrigin::Current:
      position_ += offset;
      break;
    case disk::StreamOrigin::End:
      position_ = static_cast<std::int64_t>(size_) + offset;
      break;
  }
  return position_;
}

std::size_t TExFATStream::Read(std::span<std::byte> buffer) {
  if (position_ < 0 || static_cast<std::uint64_t>(position_) >= size_) return 0;
  const auto at = static_cast<std::uint64_t>(position_);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - at));
  // With size 1000 and valid length 600, reading 300 bytes at 500 takes 100 from the disk and adds
  // 200 zeros.
  const std::size_t valid =
      at < validSize_ ? static_cast<std::size_t>(std::min<std::uint64_t>(want, validSize_ - at))
                      : 0;
  ReadValid(at, buffer.first(valid));
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(valid),
            buffer.begin() + static_cast<std::ptrdiff_t>(want), std::byte{0});
  position_ += static_cast<std::int64_t>(want);
  return want;
}

void TExFATStream::ReadValid(std::uint64_t offset, std::span<std::byte> buffer) {
  const std::uint64_t clusterBytes = drive_.Layout.BytesPerCluster;
  const std::uint64_t sectorBytes = drive_.Layout.BytesPerSector;
  while (!buffer.empty()) {
    // The run search below may leave the walk on a cluster beyond the run, so each round sets it
    // again from the offset.
    walk_.MoveTo(offset / clusterBytes);
    const std::uint32_t first = walk_.Cluster();
    if (first == 0) {
      // The chain ended before the file did: nothing on the disk holds the rest.
      std::fill(buffer.begin(), buffer.end(), std::byte{0});
      drive_.CountUnreadable((buffer.size() + sectorBytes - 1) / sectorBytes);
      return;
    }
    // The run of clusters that follow one another on the disk, as far as this read goes.
    const std::uint64_t inCluster = offset % clusterBytes;
    std::uint64_t runBytes = clusterBytes - inCluster;
    for (std::uint32_t last = first; runBytes < buffer.size();) {
      walk_.Advance();
      // Compared in 64 bits, so the 0 that marks the end of a chain can never pass for the next
      // cluster.
      if (walk_.Cluster() != std::uint64_t{last} + 1) break;
      last = walk_.Cluster();
      runBytes += clusterBytes;
    }
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(runBytes, buffer.size()));
    const std::uint64_t firstSector = inCluster / sectorBytes;
    const std::uint64_t lead = inCluster % sectorBytes;
    // With 512-byte sectors and 4096-byte clusters, 100 bytes at offset 5000 start 904 bytes into
    // cluster index 1: first sector 1, lead 392, one sector to read.
    const std::uint64_t sectors = (lead + chunk + sectorBytes - 1) / sectorBytes;
    if (lead == 0 && chunk % sectorBytes == 0) {
      ReadRun(first, firstSector, sectors, buffer.first(chunk));
    } else {
      // The device reads whole sectors only, so an unaligned piece goes through edge_ and just the
      // wanted bytes are copied out.
      edge_.resize(sectors * sectorBytes);
      ReadRun(first, firstSector, sectors, edge_);
      std::memcpy(buffer.data(), edge_.data() + lead, chunk);
    }
    buffer = buffer.subspan(chunk);
    offset += chunk;
  }
}

void TExFATStream::ReadRun(std::uint32_t cluster, std::uint64_t sectorInCluster,
                           std::uint64_t sectors, std::span<std::byte> buffer) {
  if (drive_.ReadClusterSectors(cluster, sectorInCluster, sectors, buffer)) return;
  const std::size_t sectorBytes = drive_.Layout.BytesPerSector;
  // One bad sector fails the whole run, so each is tried alone and only the unreadable ones are
  // lost. The index may pass the cluster's end, as the run's clusters are adjacent.
  for (std::uint64_t n = 0; n < sectors; ++n) {
    const auto piece = buffer.subspan(n * sectorBytes, sectorBytes);
    if (!drive_.ReadClusterSectors(cluster, sectorInCluster + n, 1, piece)) {
      std::fill(piece.begin(), piece.end(), std::byte{0});
      drive_.CountUnreadable(1);
    }
  }
}

}  // namespace vestrand::exfat
