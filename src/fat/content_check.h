// What a FAT file's own bytes say about it: the format checks run over the bytes a read gives
// (verified, broken at byte N, not checked), the continuation of a broken deleted file looked
// for among the free clusters after the break, and the length of a file found by its signature.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fat/cluster_chain.h"
#include "fat/cluster_owners.h"
#include "formats/byte_source.h"
#include "formats/file_formats.h"

namespace vestrand::fat {

class TFATdrive;
class TFATFile;

// The bytes of a file on a FAT volume for the format checks: Size() bytes from the clusters of a
// list, or from a first cluster on in a reading mode (ClusterChain). Whole clusters
// are read, contiguous ones together, without the read-error prompt: a cluster that cannot be
// read, or a list that ends before the size, ends the source there (the checks then see the
// file end early). Refers to the drive without owning it.
class FatByteSource final : public formats::ByteSource {
 public:
  FatByteSource(TFATdrive& drive, ClusterExtents runs, std::uint64_t size);
  FatByteSource(TFATdrive& drive, std::uint32_t firstCluster, std::uint64_t size,
                std::uint8_t fatMode);

  [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> out) override;
  [[nodiscard]] std::uint64_t Size() const override { return size_; }

 private:
  // The cluster holding the file's cluster number index; empty past the data.
  [[nodiscard]] std::optional<std::uint32_t> ClusterAt(std::uint64_t index);
  // Reads count clusters that lie one after another on the disk from cluster into buffer_.
  [[nodiscard]] bool ReadClusters(std::uint32_t cluster, std::uint32_t count);

  TFATdrive& drive_;
  ClusterChain chain_;
  std::uint64_t size_;
  TReadPosition place_;  // where the walk along the clusters stands
  std::vector<std::byte> buffer_;
};

// The file's extension, upper case, without the dot; empty when the name has none.
[[nodiscard]] std::string ExtensionOf(std::string_view name);

// Checks the bytes a read of the file in fatMode gives against the structure of its format
// (named by the file's extension). Remembered per drive, file and mode. With searchContinuation,
// a deleted file read around other owners whose check breaks has its rest looked for once
// (FindContinuation), which may take a while: quick looks (a tooltip) leave it out.
[[nodiscard]] formats::CheckResult CheckFileContent(TFATFile& file, std::uint8_t fatMode,
                                                    bool searchContinuation = true);

// For a deleted file read around other owners whose check breaks: tries the free clusters after
// the last whole cluster before the break (up to gapClusters of them) as the start of the rest
// of the file, and keeps the first reassembly that verifies; the drive then reads the file along
// it (TFATdrive::SetReassembly). True when one verified.
bool FindContinuation(TFATFile& file, std::uint32_t gapClusters = 4096);

// The length a file of the extension's format starting at firstCluster has, read around the
// clusters others own; empty when the format cannot tell within its bound.
[[nodiscard]] std::optional<std::uint32_t> CarvedFileLength(TFATdrive& drive,
                                                            std::uint32_t firstCluster,
                                                            std::string_view extension);

}  // namespace vestrand::fat
