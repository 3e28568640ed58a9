// An exFAT file's data as a read-only stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "disk/file_stream.h"
#include "exfat/cluster_walk.h"

namespace vestrand::exfat {

// Reads a file's clusters in the given order. The bytes from the valid data length on read as
// zeros, as the volume defines them; the length is never more than the volume's clusters hold.
// Whole runs of consecutive clusters are read in one device read. A sector that cannot be read,
// and the data past the end of a chain that ends early, are delivered as zeros and counted in the
// drive's UnreadableDataSectors.
class TExFATStream final : public disk::TFileStream {
 public:
  TExFATStream(TExFATdrive& drive, std::uint32_t firstCluster, std::uint64_t length,
               std::uint64_t validLength, ClusterOrder order);

  [[nodiscard]] std::size_t Read(std::span<std::byte> buffer) override;
  std::int64_t Seek(std::int64_t offset, disk::StreamOrigin origin) override;
  [[nodiscard]] std::int64_t Position() const override { return position_; }
  [[nodiscard]] std::uint64_t Size() const override { return size_; }

 private:
  // Copies bytes of the file from offset on (all below the valid length) into buffer.
  void ReadValid(std::uint64_t offset, std::span<std::byte> buffer);
  // Reads sectors of a cluster run, sector by sector with zeros for those that fail when the
  // whole run cannot be read.
  void ReadRun(std::uint32_t cluster, std::uint64_t sectorInCluster, std::uint64_t sectors,
               std::span<std::byte> buffer);

  TExFATdrive& drive_;
  ClusterWalk walk_;
  std::uint64_t size_;
  std::uint64_t validSize_;
  std::int64_t position_ = 0;
  std::vector<std::byte> edge_;  // the sectors around a read that does not start or end on one
};

}  // namespace vestrand::exfat
