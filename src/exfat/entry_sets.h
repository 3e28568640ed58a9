// exFAT directory entry sets: a file entry, its stream extension and its file name entries, read
// as one item of a folder. A deleted set keeps everything but the in-use bit of each entry type,
// so its whole name, size, first cluster and layout flag come back, and its checksum can still be
// verified with the bit put back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "disk/model.h"

namespace vestrand::exfat {

using DirectoryEntry = std::array<std::byte, 32>;

// What a sound entry set says about its file or folder.
struct EntrySet {
  bool Deleted = false;
  std::uint16_t Attributes = 0;
  disk::DosDateTime Modified;
  std::uint8_t Flags = 0;  // of the stream extension
  std::uint32_t FirstCluster = 0;
  std::uint64_t DataLength = 0;
  std::uint64_t ValidDataLength = 0;  // never more than DataLength
  std::u16string Name;                // whole, as stored
  std::size_t EntryCount = 0;         // the file entry and its secondaries

  [[nodiscard]] bool IsFolder() const;
  [[nodiscard]] bool NoFatChain() const;
};

// The set checksum over entries (the file entry first; its own checksum field is left out).
// With deleted, every entry type is taken with its in-use bit set, as it was when the set was
// written.
[[nodiscard]] std::uint16_t SetChecksum(std::span<const DirectoryEntry> entries, bool deleted);

// The entry set that starts with entries[0], a file entry in use (or, with includeDeleted, a
// deleted one); entries holds the entries that follow it in the folder, as many as the folder has
// (up to the eighteen a set can have). Empty when the set is not sound: a secondary count outside
// 2 to 18 or beyond the folder's entries, secondaries not of the file's state (in use or
// deleted), no stream extension first, a name length of 0 or longer than its name entries hold,
// an unknown critical secondary, a checksum that does not match, or data said to lie outside the
// clusters 2 to clusterCount + 1.
[[nodiscard]] std::optional<EntrySet> ParseEntrySet(std::span<const DirectoryEntry> entries,
                                                    bool includeDeleted,
                                                    std::uint32_t clusterCount);

// True for a file entry, in use or (with includeDeleted) deleted: where a set may begin.
[[nodiscard]] bool OpensSet(const DirectoryEntry& entry, bool includeDeleted);

}  // namespace vestrand::exfat
