/*
 * Turns the raw 32-byte entries of a folder into one checked item. OpensSet tells where a set may
 * begin, and ParseEntrySet checks the count, the state of the entries, the checksum, the name and
 * the clusters before it returns anything. Deleted sets take the same path: their types are
 * compared, and their checksum computed, with the in-use bit put back.
 */
#include "exfat/entry_sets.h"

#include <algorithm>

#include "disk/little_endian.h"
#include "exfat/exfat_format.h"

namespace vestrand::exfat {
namespace {

using disk::Load16;
using disk::Load32;
using disk::Load64;
using disk::Load8;

std::uint8_t TypeOf(const DirectoryEntry& e) {
  return Load8(e, entry::kType);
}

// A time stamp's date in its high word and time in its low word, as FAT keeps them.
disk::DosDateTime StampOf(std::uint32_t stamp) {
  return {static_cast<std::uint16_t>(stamp >> 16), static_cast<std::uint16_t>(stamp & 0xFFFFu)};
}

// The type the entry has when in use, and whether its in-use bit is what the set's state asks.
bool InState(const DirectoryEntry& e, bool deleted) {
  return ((TypeOf(e) & entry::kInUse) == 0) == deleted;
}
// Lets one comparison serve both states: a deleted stream extension, 0x40, reads as 0xC0.
std::uint8_t LiveType(const DirectoryEntry& e) {
  return static_cast<std::uint8_t>(TypeOf(e) | entry::kInUse);
}

}  // namespace

bool EntrySet::IsFolder() const {
  return (Attributes & file_entry::kDirectory) != 0;
}
bool EntrySet::NoFatChain() const {
  return (Flags & stream_entry::kNoFatChain) != 0;
}

bool OpensSet(const DirectoryEntry& e, bool includeDeleted) {
  return TypeOf(e) == entry::kFile ||
         (includeDeleted && TypeOf(e) == (entry::kFile & ~entry::kInUse));
}

std::uint16_t SetChecksum(std::span<const DirectoryEntry> entries, bool deleted) {
  std::uint16_t checksum = 0;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    for (std::size_t i = 0; i < entry::kSize; ++i) {
      // Only the file entry's own checksum field is left out; the bytes at the same offsets in the
      // secondaries count.
      if (n == 0 && (i == file_entry::kSetChecksum || i == file_entry::kSetChecksum + 1)) continue;
      std::uint8_t byte = Load8(entries[n], i);
      // Deletion cleared this bit after the checksum was stored, so the bytes as they now stand
      // would not match it.
      if (i == entry::kType && deleted) byte |= entry::kInUse;
      checksum = AddToChecksum16(checksum, byte);
    }
  }
  return checksum;
}

std::optional<EntrySet> ParseEntrySet(std::span<const DirectoryEntry> entries, bool includeDeleted,
                                      std::uint32_t clusterCount) {
  if (entries.empty() || !OpensSet(entries[0], includeDeleted)) return std::nullopt;
  const DirectoryEntry& file = entries[0];
  EntrySet set;
  set.Deleted = (TypeOf(file) & entry::kInUse) == 0;
  const std::uint8_t secondaries = Load8(file, file_entry::kSecondaryCount);
  // The count leaves out the file entry itself, so 2 secondaries need at least 3 entries. The
  // lower limit also keeps whole[1] and the size() - 2 below within range.
  if (secondaries < file_entry::kFewestSecondaries || secondaries > file_entry::kMostSecondaries ||
      secondaries >= entries.size()) {
    return std::nullopt;
  }
  set.EntryCount = std::size_t{secondaries} + 1;
  const auto whole = entries.first(set.EntryCount);
  // Entries of mixed state do not belong together, as when part of a deleted set has been
  // overwritten by a newer one.
  if (!std::all_of(whole.begin() + 1, whole.end(),
                   [&](const DirectoryEntry& e) { return InState(e, set.Deleted); })) {
    return std::nullopt;
  }
  const DirectoryEntry& stream = whole[1];
  if (LiveType(stream) != entry::kStreamExtension) return std::nullopt;
  if (SetChecksum(whole, set.Deleted) != Load16(file, file_entry::kSetChecksum)) {
    return std::nullopt;
  }

  const std::size_t nameLength = Load8(stream, stream_entry::kNameLength);
  // Rounds up to whole name entries of 15 units: a name of 20 units needs (20 + 14) / 15 = 2.
  const std::size_t nameEntries = (nameLength + name_entry::kUnits - 1) / name_entry::kUnits;
  if (nameLength == 0 || nameEntries > whole.size() - 2) return std::nullopt;
  for (std::size_t n = 2; n < whole.size(); ++n) {
    const std::uint8_t type = LiveType(whole[n]);
    const bool isName = type == entry::kFileName;
    if ((type & entry::kSecondary) == 0) return std::nullopt;
    // The name entries come right after the stream extension; a reader may pass over benign
    // secondaries after them, but not critical ones it does not know.
    if (n < 2 + nameEntries ? !isName : (type & entry::kBenign) == 0) return std::nullopt;
  }
  for (std::size_t unit = 0; unit < nameLength; ++unit) {
    // Unit 17 of a name is found in the second name entry, whole[3], at place 2.
    const DirectoryEntry& names = whole[2 + unit / name_entry::kUnits];
    set.Name.push_back(
        static_cast<char16_t>(Load16(names, name_entry::kName + 2 * (unit % name_entry::kUnits))));
  }

  set.Attributes = Load16(file, file_entry::kAttributes);
  set.Modified = StampOf(Load32(file, file_entry::kModified));
  set.Flags = Load8(stream, stream_entry::kFlags);
  set.FirstCluster = Load32(stream, stream_entry::kFirstCluster);
  set.DataLength = Load64(stream, stream_entry::kDataLength);
  // A valid length beyond the data length is cut down to it rather than failing the set.
  set.ValidDataLength = std::min(Load64(stream, stream_entry::kValidDataLength), set.DataLength);
  // An empty file owns no clusters, so its first cluster is not checked and may be 0.
  if (set.DataLength > 0) {
    const bool inHeap = set.FirstCluster >= fat_entry::kFirstDataCluster &&
                        set.FirstCluster <= std::uint64_t{clusterCount} + 1;
    if (!inHeap || (set.Flags & stream_entry::kAllocationPossible) == 0) return std::nullopt;
  }
  return set;
}

}  // namespace vestrand::exfat
