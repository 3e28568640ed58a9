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

const char* ChainEndText(ChainEnd end) {
  switch (end) {
    case ChainEnd::EndOfChain:
      return "an end-of-chain mark";
    case ChainEnd::FreeEntry:
      return "a free entry";
    case ChainEnd::BadEntry:
      return "a bad-cluster mark";
    case ChainEnd::OutsideVolume:
      return "a link outside the volume";
    case ChainEnd::EndOfVolume:
      return "the end of the volume";
    case ChainEnd::UnreadableTable:
      return "an allocation table sector that cannot be read";
    case ChainEnd::None:
      break;
  }
  return "nothing";
}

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
  if (fatMode == kConsecutiveClusters || !HasOwnTables) {
    if (cluster > ClusterCount) return {cluster, ChainEnd::EndOfVolume};
    return {cluster + 1, ChainEnd::None};
  }
  if (fatMode == kOwnedClusters) {
    const std::uint32_t next = Owners().NextUnowned(std::uint64_t{cluster} + 1);
    if (next == 0) return {cluster, ChainEnd::EndOfVolume};
    return {next, ChainEnd::None};
  }
  const auto link = ReadFatEntry(cluster, fatMode - 1u);
  if (!link) return {cluster, ChainEnd::UnreadableTable};
  switch (Classify(*link)) {
    case FatEntryClass::End:
      return {cluster, ChainEnd::EndOfChain};
    case FatEntryClass::Free:
      return {cluster, ChainEnd::FreeEntry};
    case FatEntryClass::Bad:
      return {cluster, ChainEnd::BadEntry};
    case FatEntryClass::Next:
      break;
  }
  if (!IsDataCluster(*link)) return {cluster, ChainEnd::OutsideVolume};
  return {*link, ChainEnd::None};
}

void TFATdrive::AdvanceCluster(TReadPosition& position, std::uint8_t fatMode) {
  if (position.Runs) {
    const ClusterExtents& runs = *position.Runs;
    if (position.RunIndex < runs.size() && position.Cluster < runs[position.RunIndex].Last()) {
      ++position.Cluster;
    } else if (position.RunIndex + 1 < runs.size()) {
      position.Cluster = runs[++position.RunIndex].First;
    } else {
      // The clusters ran out before the size: no free cluster was left before the volume's end.
      position.End = ChainEnd::EndOfVolume;
    }
    return;
  }
  const ClusterStep step = NextReadCluster(position.Cluster, fatMode);
  if (step.End != ChainEnd::None) {
    position.End = step.End;
  } else {
    position.Cluster = step.Next;
  }
}

std::uint32_t TFATdrive::ReadWholeSectors(TReadPosition& position, std::uint32_t sectorIndex,
                                          std::uint32_t want, std::uint8_t fatMode,
                                          std::span<std::byte> buffer, bool& failed) {
  // Plan the run: whole sectors from here while the clusters stay contiguous on disk.
  const TReadPosition start = position;
  const std::int64_t firstSector = ClusterToSector(position.Cluster) + sectorIndex;
  const std::uint32_t wanted = want / BytesPerSector;
  std::uint32_t sectors = 0;
  std::uint32_t index = sectorIndex;
  bool contiguous = true;
  while (sectors < wanted && contiguous) {
    const std::uint32_t inCluster = std::min(SectorsPerCluster - index, wanted - sectors);
    sectors += inCluster;
    index += inCluster;
    if (index == SectorsPerCluster) {
      const std::uint32_t previous = position.Cluster;
      AdvanceCluster(position, fatMode);
      index = 0;
      contiguous = position.End == ChainEnd::None && position.Cluster == previous + 1;
    }
  }
  const std::size_t bytes = std::size_t{sectors} * BytesPerSector;
  for (std::uint32_t done = 0; done < sectors;) {
    const auto piece = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(sectors - done, std::numeric_limits<std::uint16_t>::max()));
    if (!ReadVolumeSectors(firstSector + done, piece,
                           buffer.subspan(std::size_t{done} * BytesPerSector), true)) {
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

void TFATdrive::PlaceInRuns(TReadPosition& position, std::uint32_t bytesPerCluster) {
  std::uint64_t index = position.Offset / bytesPerCluster;
  const ClusterExtents& runs = *position.Runs;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (index < runs[i].Count) {
      position.RunIndex = i;
      position.Cluster = runs[i].First + static_cast<std::uint32_t>(index);
      return;
    }
    index -= runs[i].Count;
  }
  position.RunIndex = runs.size();
  position.End = ChainEnd::EndOfVolume;
}

void TFATdrive::PlaceOnOwnedClusters(TReadPosition& position) {
  const auto reassembled = reassemblies_.find({position.FirstCluster, position.Size});
  position.Runs = reassembled != reassemblies_.end()
                      ? reassembled->second
                      : std::make_shared<const ClusterExtents>(
                            Owners().RunsFor(position.FirstCluster, position.Size));
  if (position.End == ChainEnd::None) PlaceInRuns(position, BytesPerCluster);
}

bool TFATdrive::ReadFileData(TReadPosition& position, std::uint32_t count, std::uint32_t& got,
                             std::uint8_t fatMode, std::span<std::byte> buffer) {
  got = 0;
  if (position.Offset >= position.Size) return position.Offset == position.Size;
  if (FATType == FatType::Unknown) return false;
  if (fatMode == kOwnedClusters && !position.Runs) PlaceOnOwnedClusters(position);
  std::uint32_t want = std::min({count, position.Size - position.Offset,
                                 static_cast<std::uint32_t>(std::min<std::size_t>(
                                     buffer.size(), std::numeric_limits<std::uint32_t>::max()))});
  std::uint32_t start = position.Offset % BytesPerSector;
  std::uint32_t sectorIndex = (position.Offset / BytesPerSector) % SectorsPerCluster;
  const std::uint64_t abortsBefore = Device->AbortedReads();
  const auto aborted = [&] { return Device->AbortedReads() != abortsBefore; };
  bool runFailed = false;
  while (want > 0 && position.End == ChainEnd::None) {
    if (start == 0 && want >= BytesPerSector && !runFailed) {
      const std::uint32_t read =
          ReadWholeSectors(position, sectorIndex, want, fatMode, buffer.subspan(got), runFailed);
      if (runFailed && aborted()) return false;
      got += read;
      want -= read;
      sectorIndex = (position.Offset / BytesPerSector) % SectorsPerCluster;
      continue;
    }
    // One sector, or a piece of one, through the data cache.
    const std::uint32_t room = BytesPerSector - start;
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
    if (chunk == room && ++sectorIndex == SectorsPerCluster) {
      sectorIndex = 0;
      AdvanceCluster(position, fatMode);
    }
    start = 0;
    // A sector that could not be read ends the call: the caller sees a short read.
    if (!readOk) return true;
  }
  return true;
}

bool TFATdrive::SeekReadPosition(TReadPosition& position, std::uint32_t newOffset,
                                 std::uint8_t fatMode) {
  if (position.FirstCluster == 0 || newOffset >= position.Size || BytesPerCluster == 0) {
    return false;
  }
  // The same steps a read from the start takes, so a seek lands on the bytes such a read would
  // reach, and past the end of the data when the chain ends first.
  TReadPosition moved = position;
  InitReadPosition(position.FirstCluster, position.Size, moved);
  moved.Runs = position.Runs;
  if (fatMode == kOwnedClusters && !moved.Runs) PlaceOnOwnedClusters(moved);
  if (moved.Runs) {
    moved.Offset = newOffset;
    if (moved.End == ChainEnd::None) PlaceInRuns(moved, BytesPerCluster);
    position = moved;
    return true;
  }
  for (std::uint32_t skip = newOffset / BytesPerCluster; skip > 0 && !moved.AtEnd(); --skip) {
    AdvanceCluster(moved, fatMode);
  }
  moved.Offset = newOffset;
  position = moved;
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
