/*
 * Keeps the state of a copy as an ordered map from block start to size and status, and turns it
 * into mapfile text and back. Changes rest on two helpers: SplitAt makes a block begin exactly
 * where a change begins or ends, and MergeAround joins the result with equal neighbours. Parse
 * builds its map with the same Resize and Mark as other callers, so the same rules hold for it.
 * Lookups rely on the blocks having no gaps: the one before upper_bound(position) holds position.
 */
#include "disk/rescue_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <vector>

namespace vestrand::disk {
namespace {

bool IsBlockStatus(char c) {
  // Parse casts a character that passes here straight to BlockStatus, so this list must match that
  // enum.
  return c == '?' || c == '*' || c == '/' || c == '-' || c == '+';
}

bool IsPhase(char c) {
  // ddrescue also writes 'F' (filling) and 'G' (generating) while it does those jobs; a copy
  // goes on from such a map as from one that was copying.
  return c == '?' || c == '*' || c == '/' || c == '-' || c == '+' || c == 'F' || c == 'G';
}

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])) != 0)
      ++at;
    const std::size_t start = at;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])) == 0)
      ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A number as C's strtoull with base 0 reads it: 0x hexadecimal, a leading 0 octal, else decimal.
std::optional<std::uint64_t> Number(std::string_view word) {
  // A lone "0" stays decimal, "010" gives 8, and "0x" without digits falls to the octal branch,
  // where the x is refused.
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  } else if (word.size() > 1 && word[0] == '0') {
    base = 8;
    word.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The whole word must be used up, so "12k" is refused, as are a sign and a value above 64 bits.
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return value;
}

// 'F' and 'G' reach the default together with '?', so Format later writes such a phase as '?'.
RescuePhase PhaseOf(char c) {
  switch (c) {
    case '*':
      return RescuePhase::Trimming;
    case '/':
      return RescuePhase::Scraping;
    case '-':
      return RescuePhase::Retrying;
    case '+':
      return RescuePhase::Finished;
    default:
      return RescuePhase::Copying;
  }
}

}  // namespace

RescueMap::RescueMap(std::uint64_t size) : size_(size) {
  // A block of no bytes at 0 would occupy the key that Resize needs when it adds the first bytes.
  if (size > 0) blocks_.emplace(0, Extent{size, BlockStatus::NonTried});
}

std::optional<RescueMap> RescueMap::Parse(std::string_view text, std::string& error) {
  RescueMap map;
  bool statusLineSeen = false;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto words = Words(line);
    if (words.empty() || words.front().front() == '#') continue;
    const auto fail = [&](const std::string& why) {
      error = fmt::format("line {}: {}", lineNumber, why);
      return std::nullopt;
    };
    if (!statusLineSeen) {
      const auto position = Number(words[0]);
      if (words.size() < 2 || words.size() > 3 || !position || words[1].size() != 1 ||
          !IsPhase(words[1][0])) {
        return fail("not a mapfile's status line");
      }
      map.CurrentPosition = *position;
      map.Phase = PhaseOf(words[1][0]);
      if (words.size() == 3) {
        const auto pass = Number(words[2]);
        // The bound keeps the cast to int in range; a line without a pass leaves Pass at 1.
        if (!pass || *pass > 1000) return fail("the pass is not a number");
        map.Pass = static_cast<int>(*pass);
      }
      statusLineSeen = true;
      continue;
    }
    const auto position = Number(words[0]);
    const auto size = words.size() == 3 ? Number(words[1]) : std::nullopt;
    if (!position || !size || words[2].size() != 1 || !IsBlockStatus(words[2][0])) {
      return fail("not a block of a mapfile");
    }
    if (*size == 0) continue;
    if (*position < map.size_) return fail("blocks overlap or are out of order");
    if (*size > UINT64_MAX - *position) return fail("the block ends past the largest position");
    // The first Resize fills a gap before the block with untried bytes, the second adds the
    // block's own for Mark. After blocks up to 0x1000, the line "0x3000 0x1000 +" leaves 0x1000 to
    // 0x3000 not tried and 0x3000 to 0x4000 finished.
    map.Resize(*position);
    map.Resize(*position + *size);
    map.Mark(*position, *size, static_cast<BlockStatus>(words[2][0]));
  }
  if (!statusLineSeen) {
    error = "no status line: this is not a mapfile";
    return std::nullopt;
  }
  return map;
}

std::string RescueMap::Format(std::string_view programLine) const {
  std::string text = fmt::format("# Mapfile. Created by {}\n", programLine);
  text += "# current_pos  current_status  current_pass\n";
  text += fmt::format("0x{:08X}     {}               {}\n", CurrentPosition,
                      static_cast<char>(Phase), Pass);
  text += "#      pos        size  status\n";
  ForEach([&text](const MapBlock& block) {
    text += fmt::format("0x{:08X}  0x{:08X}  {}\n", block.Position, block.Size,
                        static_cast<char>(block.Status));
  });
  return text;
}

void RescueMap::Resize(std::uint64_t size) {
  if (size > size_) {
    const std::uint64_t added = size - size_;
    const std::uint64_t oldEnd = size_;
    size_ = size;
    auto block = blocks_.emplace(oldEnd, Extent{added, BlockStatus::NonTried}).first;
    MergeAround(block);
    return;
  }
  if (size == size_) return;
  // Cutting 100 bytes to 60 splits a block lying across 60 and drops all from there on. No merge
  // is needed, as the blocks kept already differ from their neighbours.
  auto cut = SplitAt(size);
  blocks_.erase(cut, blocks_.end());
  size_ = size;
}

// A split leaves two neighbours of equal status, which the caller must resolve by erasing,
// overwriting or merging. Splitting a block of 100 bytes from 0 at 30 gives 30 bytes at 0 and 70
// at 30. Iterators obtained earlier stay valid, as std::map insertions do not disturb them.
RescueMap::Blocks::iterator RescueMap::SplitAt(std::uint64_t position) {
  if (position >= size_) return blocks_.end();
  auto next = blocks_.upper_bound(position);
  auto block = std::prev(next);
  if (block->first == position) return block;
  const std::uint64_t headSize = position - block->first;
  const Extent tail{block->second.Size - headSize, block->second.Status};
  block->second.Size = headSize;
  return blocks_.emplace_hint(next, position, tail);
}

// One neighbour on each side is enough, because blocks further away already differ. The iterator
// passed in may be erased, so callers must not use it afterwards.
void RescueMap::MergeAround(Blocks::iterator block) {
  if (block != blocks_.begin()) {
    auto previous = std::prev(block);
    if (previous->second.Status == block->second.Status) {
      previous->second.Size += block->second.Size;
      blocks_.erase(block);
      block = previous;
    }
  }
  auto next = std::next(block);
  if (next != blocks_.end() && next->second.Status == block->second.Status) {
    block->second.Size += next->second.Size;
    blocks_.erase(next);
  }
}

void RescueMap::Mark(std::uint64_t position, std::uint64_t size, BlockStatus status) {
  if (position >= size_ || size == 0) return;
  // Comparing with the room left avoids overflow in position + size: in a map of 100 bytes,
  // position 90 and size 20 end at 100.
  const std::uint64_t end = size > size_ - position ? size_ : position + size;
  auto first = SplitAt(position);
  auto last = SplitAt(end);
  // Erasing what lies between the two cuts leaves one block to stretch over the range: marking 20
  // to 50 finished in 100 untried bytes gives blocks of 20, 30 and 50.
  blocks_.erase(std::next(first), last);
  first->second = Extent{end - position, status};
  MergeAround(first);
}

std::optional<MapBlock> RescueMap::BlockAt(std::uint64_t position) const {
  if (position >= size_) return std::nullopt;
  const auto block = std::prev(blocks_.upper_bound(position));
  return MapBlock{block->first, block->second.Size, block->second.Status};
}

std::optional<MapBlock> RescueMap::NextBlock(std::uint64_t position, BlockStatus status) const {
  if (position >= size_) return std::nullopt;
  // The search begins with the block holding position, so the result may start before position.
  for (auto block = std::prev(blocks_.upper_bound(position)); block != blocks_.end(); ++block) {
    if (block->second.Status == status) {
      return MapBlock{block->first, block->second.Size, block->second.Status};
    }
  }
  return std::nullopt;
}

std::optional<MapBlock> RescueMap::PreviousBlock(std::uint64_t end, BlockStatus status) const {
  // Stepping back from the first block at or after end gives the last one starting before it,
  // which may still reach past end.
  auto block = blocks_.lower_bound(end);
  while (block != blocks_.begin()) {
    --block;
    if (block->second.Status == status) {
      return MapBlock{block->first, block->second.Size, block->second.Status};
    }
  }
  return std::nullopt;
}

std::uint64_t RescueMap::BytesWith(BlockStatus status) const {
  std::uint64_t bytes = 0;
  for (const auto& [position, extent] : blocks_) {
    if (extent.Status == status) bytes += extent.Size;
  }
  return bytes;
}

std::size_t RescueMap::BlocksWith(BlockStatus status) const {
  return static_cast<std::size_t>(
      std::count_if(blocks_.begin(), blocks_.end(),
                    [status](const auto& b) { return b.second.Status == status; }));
}

}  // namespace vestrand::disk
