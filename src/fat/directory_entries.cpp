// Folder entries with their names: long-name records joined, short names decoded.
#include <array>

#include "disk/helpers.h"
#include "fat/fat_drive.h"

namespace vestrand::fat {
namespace {

bool ContinuesLongName(const DirectoryRecord& record, std::uint8_t checksum) {
  return record.IsLongName() && record.LongNameCluster() == 0 && record.Checksum() == checksum;
}

// The record with its name bytes in lower case where its case flags say the name was written so.
DirectoryRecord WithNameCase(DirectoryRecord record) {
  const std::uint8_t flags = disk::Load8(record.View(), record::kCaseFlags);
  const auto lower = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      auto& b = record.Bytes[record::kName + i];
      if (b >= std::byte{'A'} && b <= std::byte{'Z'}) b |= std::byte{0x20};
    }
  };
  if ((flags & record::kLowerCaseBase) != 0) lower(0, record::kBaseLength);
  if ((flags & record::kLowerCaseExtension) != 0) lower(record::kBaseLength, record::kNameLength);
  return record;
}

}  // namespace

bool TFATdrive::GetNextEntry(DirectoryCursor& cursor, bool includeDeleted, EntryName& name,
                             DirectoryRecord& record) {
  do {
    if (!GetNextRecord(cursor, record)) return false;
    if (record.IsEndOfFolder()) {
      cursor.EndMarkRead = true;
      return false;
    }
  } while (record.IsDeleted() && !includeDeleted);

  if (record.IsLongName()) {
    std::string longName;
    if (ReadLongName(cursor, longName, record)) {
      // Long-name records left over at the very end of a folder name nothing.
      if (record.IsEndOfFolder()) {
        cursor.EndMarkRead = true;
        return false;
      }
      name = {std::move(longName), false};
      return true;
    }
  }
  name = ShortName(record);
  return true;
}

bool TFATdrive::ReadLongName(DirectoryCursor& cursor, std::string& name, DirectoryRecord& record) {
  if (!record.IsLongName() || record.LongNameCluster() != 0 ||
      (record.Sequence() & long_name::kLastPart) == 0) {
    return false;
  }
  const std::uint8_t checksum = record.Checksum();
  // The part of the name that comes first on disk holds its end, so the buffer fills backwards.
  std::array<std::uint16_t, long_name::kMaxRecords * long_name::kCharsPerRecord> chars{};
  std::size_t position = chars.size();
  std::size_t taken = 0;
  while (ContinuesLongName(record, checksum) && taken < long_name::kMaxRecords) {
    position -= long_name::kCharsPerRecord;
    std::size_t at = position;
    for (const auto& piece : long_name::kPieces) {
      for (std::size_t i = 0; i < piece.Chars; ++i) {
        chars[at++] = disk::Load16(record.View(), piece.Offset + 2 * i);
      }
    }
    ++taken;
    if (!GetNextRecord(cursor, record)) return false;
  }
  // A sequence longer than any FAT name: the name is not joined, and the records that follow
  // (the rest of the sequence, then the short record) are read as entries of their own.
  if (ContinuesLongName(record, checksum)) return true;
  name = disk::WideCharsToString(std::span(chars).subspan(position));
  return true;
}

EntryName TFATdrive::ShortName(const DirectoryRecord& record) {
  std::string stored = TFATAnalyser::FormatShortName(WithNameCase(record));
  EntryName name;
  if (!stored.empty() && record.IsDeleted()) {
    name.DeletionMark = true;
    stored.erase(0, 1);
  } else if (!stored.empty() && static_cast<std::byte>(stored[0]) == record::kEscapedE5) {
    stored[0] = static_cast<char>(record::kDeletedMark);
  }
  name.Text = Decoder().Decode(std::as_bytes(std::span(stored)));
  return name;
}

}  // namespace vestrand::fat
