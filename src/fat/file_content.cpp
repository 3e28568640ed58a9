// Reading file data: along a chain in a FAT copy, or as consecutive clusters.
//
// Whole sectors go straight from the device into the caller's buffer, in runs as long as the
// clusters stay contiguous; the pieces of sectors at either end pass through the one-sector data
// cache. The bytes delivered are those of a sector-by-sector read, including its rules: a link
// that is free, bad or outside the data clusters ends the data, as does an end-of-chain mark or
// the volume's last cluster, and what the size claims beyond that is missing, never made up.
#include "fat/file_content.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "disk/device.h"

namespace vestrand::fat {

bool TFATdrive::InitReadPosition(std::uint32_t firstCluster, std::uint32_t size,
                                 TReadPosition& position) {
  position = TReadPosition{};
  position.FirstCluster = firstCluster;
  position.Cluster = firstCluster;
  position.Size = ReadableSize(size);
  if (!IsDataCluster(firstCluster)) position.End = ChainEnd::OutsideVolume;
  return true;
}

ClusterStep TFATdrive::NextReadCluster(std::uint32_t cluster, std::uint8_t fatMode) {
  return ClusterChain(*this, fatMode).Step(cluster);
}

std::uint32_t TFATdrive::ReadWholeSectors(TReadPosition& position, std::uint32_t sectorIndex,
                                          std::uint32_t want, const ClusterChain& chain,
                                          std::span<std::byte> buffer, bool& failed) {
  // Plan the run: whole sectors from here while the clusters stay contiguous on disk.
  const TReadPosition start = position;
  const std::int64_t firstSector = ClusterToSector(position.Cluster) + sectorIndex;
  const std::uint32_t wanted = want / geometry_.BytesPerSector;
  std::uint32_t sectors = 0;
  std::uint32_t index = sectorIndex;
  bool contiguous = true;
  while (sectors < wanted && contiguous) {
    const std::uint32_t inCluster = std::min(geometry_.SectorsPerCluster - index, wanted - sectors);
    sectors += inCluster;
    index += inCluster;
    if (index == geometry_.SectorsPerCluster) {
      const std::uint32_t previous = position.Cluster;
      chain.Advance(position);
      index = 0;
      contiguous = position.End == ChainEnd::None && position.Cluster == previous + 1;
    }
  }
  const std::size_t bytes = std::size_t{sectors} * geometry_.BytesPerSector;
  for (std::uint32_t done = 0; done < sectors;) {
    const auto piece = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(sectors - done, std::numeric_limits<std::uint16_t>::max()));
    if (!ReadVolumeSectors(firstSector + done, piece,
                           buffer.subspan(std::size_t{done} * geometry_.BytesPerSector), true)) {
      // Let the sector-by-sector path find the sector that fails.
      position = start;
      failed = true;
      return 0;
    }
    done += piece;
  }
  position.Offset += static_cast<std::uint32_t>(bytes);
  return static_cast<std::uint32_t>(bytes);
}

bool TFATdrive::ReadFileData(TReadPosition& position, std::uint32_t count, std::uint32_t& got,
                             std::uint8_t fatMode, std::span<std::byte> buffer) {
  got = 0;
  if (position.Offset >= position.Size) return position.Offset == position.Size;
  if (geometry_.FATType == FatType::Unknown) return false;
  const ClusterChain chain(*this, fatMode);
  chain.TakeRuns(position);
  std::uint32_t want = std::min({count, position.Size - position.Offset,
                                 static_cast<std::uint32_t>(std::min<std::size_t>(
                                     buffer.size(), std::numeric_limits<std::uint32_t>::max()))});
  std::uint32_t start = position.Offset % geometry_.BytesPerSector;
  std::uint32_t sectorIndex =
      (position.Offset / geometry_.BytesPerSector) % geometry_.SectorsPerCluster;
  const std::uint64_t abortsBefore = Device->AbortedReads();
  const auto aborted = [&] { return Device->AbortedReads() != abortsBefore; };
  bool runFailed = false;
  while (want > 0 && position.End == ChainEnd::None) {
    if (start == 0 && want >= geometry_.BytesPerSector && !runFailed) {
      const std::uint32_t read =
          ReadWholeSectors(position, sectorIndex, want, chain, buffer.subspan(got), runFailed);
      if (runFailed && aborted()) return false;
      got += read;
      want -= read;
      sectorIndex = (position.Offset / geometry_.BytesPerSector) % geometry_.SectorsPerCluster;
      continue;
    }
    // One sector, or a piece of one, through the data cache.
    const std::uint32_t room = geometry_.BytesPerSector - start;
    const std::uint32_t chunk = std::min(want, room);
    const std::int64_t sector = ClusterToSector(position.Cluster) + sectorIndex;
    bool readOk = true;
    if (dataBuffer_.Sector != sector || sector == 0) {
      readOk = ReadVolumeSectors(sector, 1, dataBuffer_.Bytes, true);
      if (!readOk) {
        if (aborted()) return false;
        std::fill(dataBuffer_.Bytes.begin(), dataBuffer_.Bytes.end(), std::byte{0});
        ++unreadableDataSectors_;
      }
      dataBuffer_.Sector = sector;
    }
    std::memcpy(buffer.data() + got, dataBuffer_.Bytes.data() + start, chunk);
    position.Offset += chunk;
    got += chunk;
    want -= chunk;
    if (chunk == room && ++sectorIndex == geometry_.SectorsPerCluster) {
      sectorIndex = 0;
      chain.Advance(position);
    }
    start = 0;
    // A sector that could not be read ends the call: the caller sees a short read.
    if (!readOk) return true;
  }
  return true;
}

bool TFATdrive::SeekReadPosition(TReadPosition& position, std::uint32_t newOffset,
                                 std::uint8_t fatMode) {
  if (position.FirstCluster == 0 || newOffset >= position.Size || geometry_.BytesPerCluster == 0) {
    return false;
  }
  ClusterChain(*this, fatMode).Seek(position, newOffset);
  return true;
}

TFATStream::TFATStream(TFATdrive& drive, std::uint8_t fatMode, std::uint32_t size,
                       std::uint32_t firstCluster)
    : drive_(drive), fatMode_(fatMode), size_(size) {
  drive_.InitReadPosition(firstCluster, size, readPos_);
  size_ = readPos_.Size;
}

std::size_t TFATStream::Read(std::span<std::byte> buffer) {
  std::uint32_t got = 0;
  const auto count = static_cast<std::uint32_t>(
      std::min<std::size_t>(buffer.size(), std::numeric_limits<std::uint32_t>::max()));
  if (!drive_.ReadFileData(readPos_, count, got, fatMode_, buffer)) {
    aborted_ = true;
    return 0;
  }
  position_ += got;
  return got;
}

std::int64_t TFATStream::Seek(std::int64_t offset, SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Begin:
      position_ = offset;
      break;
    case SeekOrigin::Current:
      position_ += offset;
      break;
    case SeekOrigin::End:
      position_ = std::int64_t{size_} + offset;
      break;
  }
  if (position_ >= 0 && position_ <= std::numeric_limits<std::uint32_t>::max()) {
    (void)drive_.SeekReadPosition(readPos_, static_cast<std::uint32_t>(position_), fatMode_);
  }
  return position_;
}

}  // namespace vestrand::fat
