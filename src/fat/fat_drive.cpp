#include "fat/fat_drive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "disk/device.h"
#include "disk/little_endian.h"
#include "fat/fat_items.h"

namespace vestrand::fat {
namespace {

using disk::Load16;
using disk::Load32;
using disk::Load8;

constexpr std::uint32_t kLargestPlausibleCluster = 32768;  // bytes

}  // namespace

TFATdrive::TFATdrive(disk::EngineContext& context)
    : disk::TCustomDrive(context.settings), context_(context) {}

TFATdrive::~TFATdrive() {
  // Items under Lost may belong to views of earlier layouts that this drive keeps: they go first.
  LostDir.reset();
}

TFATDirectory* TFATdrive::Root() const {
  return static_cast<TFATDirectory*>(RootDir.get());
}
TFATDirectory* TFATdrive::Deleted() const {
  return static_cast<TFATDirectory*>(DeletedDir.get());
}
TFATDirectory* TFATdrive::Lost() const {
  return static_cast<TFATDirectory*>(LostDir.get());
}
TFATDirectory* TFATdrive::Searched() const {
  return static_cast<TFATDirectory*>(SearchedDir.get());
}

void TFATdrive::SetChainMode(std::uint8_t fatCopy) {
  if (fatCopy == fatCopy_) return;
  fatCopy_ = fatCopy;
  ForgetOwners();
  contentChecks_.clear();
}

// ---------------------------------------------------------------------------------------------
// Sector access

bool TFATdrive::ReadSectorsAligned(std::uint64_t deviceSector, std::uint64_t count,
                                   std::span<std::byte> buffer, bool prompt) {
  const std::uint32_t deviceSectorSize = Device->BytesPerSector;
  constexpr std::uint64_t kMostPerRead = std::numeric_limits<std::uint16_t>::max();
  while (count > 0) {
    const auto piece = static_cast<std::uint16_t>(std::min(count, kMostPerRead));
    if (!Device->ReadSectors(static_cast<std::int64_t>(deviceSector), piece, buffer, prompt)) {
      return false;
    }
    buffer = buffer.subspan(std::size_t{piece} * deviceSectorSize);
    deviceSector += piece;
    count -= piece;
  }
  return true;
}

bool TFATdrive::ReadVolumeSectors(std::int64_t sector, std::uint16_t count,
                                  std::span<std::byte> buffer, bool prompt) {
  if (Device == nullptr || sector < 0 || geometry_.BytesPerSector == 0 ||
      Device->BytesPerSector == 0) {
    return false;
  }
  const std::size_t bytes = std::size_t{count} * geometry_.BytesPerSector;
  if (buffer.size() < bytes) return false;
  const std::uint32_t deviceSectorSize = Device->BytesPerSector;
  const std::uint64_t offset = static_cast<std::uint64_t>(sector) * geometry_.BytesPerSector;
  const auto base = static_cast<std::uint64_t>(BaseSector);
  if (geometry_.BytesPerSector % deviceSectorSize == 0) {
    return ReadSectorsAligned(base + offset / deviceSectorSize, bytes / deviceSectorSize,
                              buffer.first(bytes), prompt);
  }
  // Volume sectors smaller than the device's: read the device sectors around them.
  const std::uint64_t first = offset / deviceSectorSize;
  const std::uint64_t last = (offset + bytes - 1) / deviceSectorSize;
  std::vector<std::byte> whole((last - first + 1) * deviceSectorSize);
  if (!ReadSectorsAligned(base + first, last - first + 1, whole, prompt)) return false;
  std::memcpy(buffer.data(), whole.data() + offset % deviceSectorSize, bytes);
  return true;
}

bool TFATdrive::ReadClusters(std::uint32_t cluster, std::uint32_t count,
                             std::span<std::byte> buffer, bool prompt) {
  const std::uint64_t sectors = std::uint64_t{count} * geometry_.SectorsPerCluster;
  if (sectors == 0 || sectors > std::numeric_limits<std::uint16_t>::max()) return false;
  return ReadVolumeSectors(ClusterToSector(cluster), static_cast<std::uint16_t>(sectors), buffer,
                           prompt);
}

bool TFATdrive::Fill(SectorBuffer& buffer, std::int64_t sector) {
  if (buffer.Sector == sector && sector != 0) return true;
  if (!ReadVolumeSectors(sector, 1, buffer.Bytes, true)) {
    buffer.Sector = 0;  // never serve a failed read as if it held the sector
    return false;
  }
  buffer.Sector = sector;
  return true;
}

TableSectorRead TFATdrive::ReadTableSector(std::int64_t sector, std::span<std::byte> buffer) {
  const std::uint64_t zerosBefore = Device->ZeroFilledSectors();
  if (!ReadVolumeSectors(sector, 1, buffer, true)) return TableSectorRead::Failed;
  return Device->ZeroFilledSectors() != zerosBefore ? TableSectorRead::ZeroFilled
                                                    : TableSectorRead::Read;
}

// ---------------------------------------------------------------------------------------------
// Boot sector and geometry

bool TFATdrive::Open(bool silent) {
  if (Device == nullptr) return false;
  std::vector<std::byte> sector(std::max<std::size_t>(Device->BytesPerSector, 512));
  if (!Device->ReadSectors(BootSector, 1, sector, true)) return false;
  context_.trace.HexDump(std::span(sector).first(512));
  return OpenWithBootRecord(std::span(sector).first<boot::kRecordSize>(), silent);
}

bool TFATdrive::OpenWithBootRecord(std::span<const std::byte, boot::kRecordSize> bootRecord,
                                   bool silent) {
  std::copy(bootRecord.begin(), bootRecord.end(), bootRecord_.begin());
  const bool result = CheckBootSector(silent);
  CreateFolders();
  return result;
}

bool TFATdrive::CheckBootSector(bool silent) {
  table_.Forget();
  recordBuffer_.Sector = dataBuffer_.Sector = 0;
  geometry_ = FatGeometry::FromBootRecord(bootRecord_);
  if (geometry_.FATType == FatType::Unknown) {
    if (!silent) Inform("Error", disk::TextId::BadBootParameters, {});
    return false;
  }
  if (!silent) ReportImplausibleValues();
  recordBuffer_.Bytes.assign(geometry_.BytesPerSector, std::byte{0});
  dataBuffer_.Bytes.assign(geometry_.BytesPerSector, std::byte{0});
  fatCopy_ = 1;
  ReadLabel();
  TestForEmptyTable();
  return true;
}

void TFATdrive::Inform(const char* caption, disk::TextId id,
                       const std::vector<std::string>& values) {
  context_.prompts.ShowMessage(
      {disk::MessageIcon::Information, caption, context_.Text(id, values), id});
}

void TFATdrive::ReportImplausibleValues() {
  if (geometry_.BytesPerCluster > kLargestPlausibleCluster) {
    Inform("Information", disk::TextId::BootClusterTooLarge,
           {std::to_string(geometry_.BytesPerCluster)});
  }
  if (geometry_.FATType != FatType::Fat32) return;
  const std::uint32_t root = Load32(bootRecord_, boot::kRootCluster);
  if (root > geometry_.ClusterCount) {
    Inform("Information", disk::TextId::BootRootClusterPastEnd, {std::to_string(root)});
  } else if (root < 2) {
    Inform("Information", disk::TextId::BootRootClusterBelowTwo, {std::to_string(root)});
  }
}

void TFATdrive::ReadLabel() {
  const std::size_t at = geometry_.FATType == FatType::Fat32 ? boot::kLabel32 : boot::kLabel16;
  auto label = std::span<const std::byte>(bootRecord_).subspan(at, boot::kLabelLength);
  const auto zero = std::find(label.begin(), label.end(), std::byte{0});
  Name = Decoder().Decode(label.first(static_cast<std::size_t>(zero - label.begin())));
}

// A quick format leaves the table zeroed: its chains are gone, so files are best read as
// consecutive clusters. Deleting the first files of a volume frees the first entries too, while
// every other file keeps its chain, so the whole first copy is looked at (in large reads, up to
// the first entry in use, which on a used volume comes early). An entry is in use when it links on
// or ends a chain; the FAT32 root folder's own entry, and a link to it, do not count.
void TFATdrive::TestForEmptyTable() {
  if (!FirstTableHasChains()) {
    Flags |= disk::drive_flag::kEmptyFat;
    fatCopy_ = kConsecutiveClusters;
  }
}

bool TFATdrive::FirstTableHasChains() {
  // Chunks of a multiple of three sectors: a 12-bit entry never straddles two of them.
  constexpr std::uint32_t kChunkSectors = 3 * 64;
  const std::uint64_t lastCluster = std::uint64_t{geometry_.ClusterCount} + 1;
  std::vector<std::byte> chunk(std::size_t{kChunkSectors} * geometry_.BytesPerSector);
  for (std::uint64_t sector = 0; sector < geometry_.SectorsPerFAT; sector += kChunkSectors) {
    const auto count = static_cast<std::uint16_t>(
        std::min<std::uint64_t>(kChunkSectors, geometry_.SectorsPerFAT - sector));
    // A table that cannot be read cannot be shown empty: its chains are trusted. The read is
    // quiet: an answer of Ignore would hand out zeros, and a boot sector claiming a table far
    // past the disk's end would then be read as empty entry after entry, billions of them.
    if (!ReadVolumeSectors(static_cast<std::int64_t>(geometry_.ReservedSectors + sector), count,
                           chunk, false)) {
      return true;
    }
    const std::uint64_t bytes = std::uint64_t{count} * geometry_.BytesPerSector;
    const std::uint64_t firstEntry =
        FatEntriesIn(sector * geometry_.BytesPerSector, geometry_.FATType);
    for (std::uint64_t i = 0; i < FatEntriesIn(bytes, geometry_.FATType); ++i) {
      const std::uint64_t cluster = firstEntry + i;
      if (cluster > lastCluster) return false;
      if (cluster < 2 || cluster == geometry_.RootCluster) continue;
      const std::uint32_t entry = DecodeFATEntry(chunk, i, geometry_.FATType);
      const FatEntryClass kind = Classify(entry);
      if (entry != geometry_.RootCluster &&
          (kind == FatEntryClass::Next || kind == FatEntryClass::End)) {
        return true;
      }
    }
  }
  return false;
}

void TFATdrive::CreateFolders() {
  const auto make = [this](const char* name, bool onDisk) {
    auto folder = std::make_unique<TFATDirectory>();
    folder->Name = name;
    folder->Drive = this;
    if (onDisk) {
      folder->FirstCluster = geometry_.RootCluster;
      folder->FirstSector = geometry_.RootSector;
    } else {
      folder->Items.emplace();
    }
    return folder;
  };
  RootDir = make("Root", true);
  DeletedDir = make("Deleted", true);
  LostDir = make("Lost", false);
  SearchedDir = make("Searched", false);
}

std::vector<std::uint32_t> TFATdrive::FolderPiecesOf(std::uint32_t firstCluster) const {
  const auto found = folderPieces_.find(firstCluster);
  return found == folderPieces_.end() ? std::vector<std::uint32_t>{} : found->second;
}

void TFATdrive::AddFolderPiece(std::uint32_t firstCluster, std::uint32_t piece) {
  folderPieces_[firstCluster].push_back(piece);
}

const disk::CodePageDecoder& TFATdrive::Decoder() {
  const std::uint32_t codePage = Settings().OemCodePage;
  if (!decoder_ || decoder_->CodePage() != codePage) decoder_.emplace(codePage);
  return *decoder_;
}

// ---------------------------------------------------------------------------------------------
// Allocation table

std::uint64_t TFATdrive::LastClusterOnDevice() const {
  if (Device == nullptr || geometry_.BytesPerSector == 0 || geometry_.SectorsPerCluster == 0)
    return 1;
  const auto base = static_cast<std::uint64_t>(std::max<std::int64_t>(BaseSector, 0));
  if (Device->SizeInSectors <= base) return 1;
  const std::uint64_t volumeSectors =
      (Device->SizeInSectors - base) * Device->BytesPerSector / geometry_.BytesPerSector;
  if (volumeSectors <= geometry_.FirstDataSector) return 1;
  const std::uint64_t onDevice =
      (volumeSectors - geometry_.FirstDataSector - 1) / geometry_.SectorsPerCluster + 2;
  return std::min<std::uint64_t>(onDevice, std::uint64_t{geometry_.ClusterCount} + 1);
}

std::optional<std::uint32_t> TFATdrive::ReadFatEntry(std::uint32_t cluster,
                                                     std::uint32_t copyIndex) {
  if (geometry_.FATType != FatType::Unknown && !IsDataCluster(cluster)) {
    context_.trace.DebugOut(fmt::format("GetFAT error, wrong parameter: N {} (valid range is 2-{})",
                                        cluster, std::uint64_t{geometry_.ClusterCount} + 1),
                            3);
  }
  return table_.ReadEntry(geometry_.Tables(), cluster, copyIndex);
}

// ---------------------------------------------------------------------------------------------
// Sequential readers

std::optional<std::uint32_t> TFATdrive::NextClusterOfFolder(DirectoryCursor& cursor) {
  std::optional<std::uint32_t> next;
  if (fatCopy_ == kConsecutiveClusters) {
    next = NextConsecutiveFolderCluster(cursor);
  } else {
    const ClusterStep step = ClusterChain(*this, fatCopy_).TableStep(cursor.Cluster, fatCopy_ - 1u);
    // A link to a reserved, bad or missing cluster, or back to one already read, ends the
    // folder, as does an entry that cannot be read; a free entry means its chain is gone, as a
    // deleted or lost folder's is.
    if (step.End == ChainEnd::None && cursor.Visited.Enter(step.Next)) {
      next = step.Next;
    } else if (step.End == ChainEnd::FreeEntry) {
      next = NextConsecutiveFolderCluster(cursor);
    }
  }
  return next ? next : NextContinuation(cursor);
}

std::optional<std::uint32_t> TFATdrive::NextConsecutiveFolderCluster(DirectoryCursor& cursor) {
  // Without a chain the folder's records are read on into the next cluster only when they go on
  // there: reading into file data and taking it for records would list junk, and its "folders"
  // would be read the same way. A cluster that another chain owns is not the folder's either.
  const std::uint32_t next = cursor.Cluster + 1;
  if (!IsDataCluster(next) || cursor.Visited.Contains(next)) return std::nullopt;
  if (fatCopy_ != kConsecutiveClusters) {
    // An entry that cannot be read may belong to another chain as well as be free.
    const auto entry = ReadFatEntry(next, fatCopy_ - 1u);
    if (!entry || Classify(*entry) != FatEntryClass::Free) return std::nullopt;
  }
  if (!ContinuesFolderAt(next)) return std::nullopt;
  cursor.Visited.Enter(next);
  return next;
}

std::optional<std::uint32_t> TFATdrive::NextContinuation(DirectoryCursor& cursor) {
  while (cursor.NextContinuation < cursor.Continuations.size()) {
    const std::uint32_t next = cursor.Continuations[cursor.NextContinuation++];
    if (IsDataCluster(next) && cursor.Visited.Enter(next)) return next;
  }
  return std::nullopt;
}

bool TFATdrive::ContinuesFolderAt(std::uint32_t cluster) {
  std::vector<std::byte> records(geometry_.BytesPerCluster);
  return ReadClusters(cluster, 1, records, true) &&
         TFATAnalyser::ContinuesFolder(records, geometry_.ClusterCount, DataBytes());
}

std::optional<std::int64_t> TFATdrive::NextUnitSector(DirectoryCursor& cursor,
                                                      const CursorUnit& unit) {
  if (geometry_.FATType == FatType::Unknown) return std::nullopt;
  if (cursor.Cluster == 0) {
    if (cursor.Index >= unit.PerSector) {
      cursor.Index = 0;
      ++cursor.Sector;
    }
    if (cursor.Sector < unit.RegionStart || cursor.Sector >= unit.RegionEnd) return std::nullopt;
    return cursor.Sector;
  }
  if (!IsDataCluster(cursor.Cluster)) {
    context_.trace.DebugOut(
        fmt::format("{} error, wrong parameter: cluster {} (valid range is 0-{})", unit.Reader,
                    cursor.Cluster, std::uint64_t{geometry_.ClusterCount} + 1),
        3);
    return std::nullopt;
  }
  cursor.Visited.Enter(cursor.Cluster);
  if (cursor.Index >= unit.PerSector * geometry_.SectorsPerCluster) {
    const auto next = NextClusterOfFolder(cursor);
    if (!next) return std::nullopt;
    cursor.Cluster = *next;
    cursor.Index = 0;
  }
  return ClusterToSector(cursor.Cluster) + cursor.Index / unit.PerSector;
}

bool TFATdrive::GetNextRecord(DirectoryCursor& cursor, DirectoryRecord& record) {
  // A folder held in sectors is the fixed root region: it ends where the data region begins.
  const auto perSector = static_cast<std::uint32_t>(geometry_.BytesPerSector / record::kSize);
  const CursorUnit unit{"GetNextRecord", perSector,
                        static_cast<std::int64_t>(geometry_.ReservedSectors + geometry_.FATSectors),
                        static_cast<std::int64_t>(geometry_.FirstDataSector)};
  const auto sector = NextUnitSector(cursor, unit);
  if (!sector || !Fill(recordBuffer_, *sector)) return false;
  const std::size_t at = (cursor.Index % perSector) * record::kSize;
  std::copy_n(recordBuffer_.Bytes.begin() + static_cast<std::ptrdiff_t>(at), record::kSize,
              record.Bytes.begin());
  ++cursor.Index;
  return true;
}

bool TFATdrive::ReadDataSec(DirectoryCursor& cursor, std::span<std::byte> buffer) {
  if (buffer.size() < geometry_.BytesPerSector) return false;
  const CursorUnit unit{"ReadDataSec", 1, 0, static_cast<std::int64_t>(geometry_.TotalSectors)};
  const auto sector = NextUnitSector(cursor, unit);
  if (!sector || !Fill(recordBuffer_, *sector)) return false;
  std::copy_n(recordBuffer_.Bytes.begin(), geometry_.BytesPerSector, buffer.begin());
  ++cursor.Index;
  return true;
}

std::uint8_t TFATdrive::DefaultReadingMode(const disk::TCustomFile& file, bool underDeleted) const {
  const bool foundBySignature =
      file.Kind == disk::item_kind::kLost && file.Parent != nullptr && file.Parent == LostDir.get();
  return underDeleted || foundBySignature ? kOwnedClusters : fatCopy_;
}

ClusterOwners& TFATdrive::Owners() {
  if (!owners_) owners_ = std::make_unique<ClusterOwners>(*this);
  return *owners_;
}

ClusterExtents TFATdrive::ClustersRead(std::uint32_t firstCluster, std::uint32_t size,
                                       std::uint8_t fatMode) {
  TReadPosition position;
  InitReadPosition(firstCluster, size, position);
  return ClusterChain(*this, fatMode).ClustersRead(position);
}

std::shared_ptr<const ClusterExtents> TFATdrive::OwnedClusterRuns(std::uint32_t firstCluster,
                                                                  std::uint32_t size) {
  const auto reassembled = reassemblies_.find({firstCluster, size});
  if (reassembled != reassemblies_.end()) return reassembled->second;
  return std::make_shared<const ClusterExtents>(Owners().RunsFor(firstCluster, size));
}

void TFATdrive::SetReassembly(std::uint32_t firstCluster, std::uint32_t size, ClusterExtents runs) {
  reassemblies_[{firstCluster, size}] = std::make_shared<const ClusterExtents>(std::move(runs));
  // The other deleted files claim around it from now on, and are checked again.
  ForgetOwners();
  contentChecks_.clear();
}

std::optional<formats::CheckResult> TFATdrive::ContentCheckOf(const ContentCheckKey& key) const {
  const auto found = contentChecks_.find(key);
  if (found == contentChecks_.end()) return std::nullopt;
  return found->second;
}

std::optional<ClusterExtents> TFATdrive::ReassemblyOf(std::uint32_t firstCluster,
                                                      std::uint32_t size) const {
  const auto found = reassemblies_.find({firstCluster, size});
  if (found == reassemblies_.end()) return std::nullopt;
  return *found->second;
}

}  // namespace vestrand::fat
