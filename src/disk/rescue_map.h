// The map of a disk being copied: which byte ranges were copied, which could not be read and
// which are still to be tried, in GNU ddrescue's mapfile format so that either program can go on
// with a copy the other began.
//
// The text form: lines starting with '#' are comments; the first other line holds the current
// position, the current phase and (optionally) the pass; every further line is one block,
// "position size status", numbers in hexadecimal with 0x (decimal and octal are read too). The
// blocks lie back to back in ascending order. A RescueMap owns its blocks; neighbouring blocks of
// the same status are always merged, so two maps of the same state print the same text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vestrand::disk {

// What is known of a block of bytes (the characters are the mapfile's).
enum class BlockStatus : char {
  NonTried = '?',    // not read yet
  NonTrimmed = '*',  // a large read of it failed; its edges are still to be read sector by sector
  NonScraped = '/',  // its edges were trimmed; its inside is still to be read sector by sector
  BadSector = '-',   // read on its own and failed
  Finished = '+',    // copied
};

// What the copy was doing when the map was written (the characters are the mapfile's).
enum class RescuePhase : char {
  Copying = '?',
  Trimming = '*',
  Scraping = '/',
  Retrying = '-',
  Finished = '+',
};

struct MapBlock {
  std::uint64_t Position = 0;
  std::uint64_t Size = 0;
  BlockStatus Status = BlockStatus::NonTried;
  [[nodiscard]] std::uint64_t End() const { return Position + Size; }
  bool operator==(const MapBlock&) const = default;
};

class RescueMap {
 public:
  // A map of size bytes, all of them not tried.
  explicit RescueMap(std::uint64_t size = 0);

  // Reads a map's text; empty with error set when it is not a map (a line that cannot be read,
  // an unknown status, blocks that overlap or are out of order). Gaps before and between blocks
  // are taken as not tried; the map ends where its last block ends.
  [[nodiscard]] static std::optional<RescueMap> Parse(std::string_view text, std::string& error);
  // The map's text: a header of comments naming the program, then the current position, phase
  // and pass, then the blocks.
  [[nodiscard]] std::string Format(std::string_view programLine) const;

  // Bytes the map covers, from 0.
  [[nodiscard]] std::uint64_t Size() const { return size_; }
  // Makes the map cover size bytes: new bytes are not tried; blocks beyond are cut off.
  void Resize(std::uint64_t size);

  // Gives [position, position + size) the status, splitting and merging blocks as needed.
  void Mark(std::uint64_t position, std::uint64_t size, BlockStatus status);
  // The block holding position (none past the end).
  [[nodiscard]] std::optional<MapBlock> BlockAt(std::uint64_t position) const;
  // The first block of the status that ends after position; the last one that starts before
  // end (searching backwards).
  [[nodiscard]] std::optional<MapBlock> NextBlock(std::uint64_t position, BlockStatus status) const;
  [[nodiscard]] std::optional<MapBlock> PreviousBlock(std::uint64_t end, BlockStatus status) const;
  // Bytes with the status, and how many blocks have it.
  [[nodiscard]] std::uint64_t BytesWith(BlockStatus status) const;
  [[nodiscard]] std::size_t BlocksWith(BlockStatus status) const;
  [[nodiscard]] std::size_t BlockCount() const { return blocks_.size(); }

  // Calls visit(block) for every block in ascending order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [position, extent] : blocks_)
      visit(MapBlock{position, extent.Size, extent.Status});
  }

  std::uint64_t CurrentPosition = 0;
  RescuePhase Phase = RescuePhase::Copying;
  int Pass = 1;

 private:
  struct Extent {
    std::uint64_t Size = 0;
    BlockStatus Status = BlockStatus::NonTried;
  };
  using Blocks = std::map<std::uint64_t, Extent>;

  // Makes a block start at position (when inside the map); returns the block starting there.
  Blocks::iterator SplitAt(std::uint64_t position);
  // Merges the block with its neighbours of the same status.
  void MergeAround(Blocks::iterator block);

  std::uint64_t size_ = 0;
  Blocks blocks_;  // by position; back to back from 0 to size_
};

}  // namespace vestrand::disk
