/*
 * Opens an exFAT volume and gives access to its clusters. Open takes the layout from the main or
 * backup boot region, cuts the cluster count to what the device holds, creates the four folders
 * and reads the bitmap, up-case table and label through the root folder. Layout and ClusterCount
 * are shared by the later reads, so they must be set before any cluster is looked up. Walks along
 * an item then rest on ReadFatEntry, UseOf and NextFreeCluster, and ReadClusterSectors maps a
 * cluster to sectors of the volume.
 */
#include "exfat/exfat_drive.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "disk/device.h"
#include "disk/helpers.h"
#include "disk/little_endian.h"
#include "disk/volume_sectors.h"
#include "exfat/exfat_format.h"
#include "exfat/exfat_items.h"

namespace vestrand::exfat {
namespace {

// No sound up-case table is larger than one entry for each of the 65,536 UTF-16 units.
constexpr std::uint64_t kLargestUpcaseTable = 0x10000 * 2;

bool IsBitSet(std::uint8_t byte, std::uint64_t bit) {
  return ((unsigned{byte} >> bit) & 1u) != 0;
}

}  // namespace

TExFATdrive::TExFATdrive(disk::EngineContext& context)
    : disk::TCustomDrive(context.settings), context_(context) {}

TExFATdrive::~TExFATdrive() = default;

// The cast relies on CreateFolders, which puts a TExFATDirectory in this slot; the three accessors
// below do the same.
TExFATDirectory* TExFATdrive::Root() const {
  return static_cast<TExFATDirectory*>(RootDir.get());
}
TExFATDirectory* TExFATdrive::Deleted() const {
  return static_cast<TExFATDirectory*>(DeletedDir.get());
}
TExFATDirectory* TExFATdrive::Lost() const {
  return static_cast<TExFATDirectory*>(LostDir.get());
}
TExFATDirectory* TExFATdrive::Searched() const {
  return static_cast<TExFATDirectory*>(SearchedDir.get());
}

bool TExFATdrive::ReadVolumeSectors(std::int64_t sector, std::uint16_t count,
                                    std::span<std::byte> buffer, bool prompt) {
  // Negative numbers must be turned away here, because the casts below would make huge sector
  // numbers of them.
  if (Device == nullptr || sector < 0 || BaseSector < 0 || !IsOpen()) return false;
  return disk::ReadVolumeSectorsOf(*Device, static_cast<std::uint64_t>(BaseSector),
                                   Layout.BytesPerSector, static_cast<std::uint64_t>(sector), count,
                                   buffer, prompt);
}

std::uint8_t TExFATdrive::DefaultReadingMode(const disk::TCustomFile& file, bool) const {
  // A deleted file's clusters are taken to be the free ones from its first onwards. Other files
  // follow their own entry, which OrderFor resolves to the FAT chain or to consecutive clusters.
  return file.IsDeleted() ? reading_mode::kSkipInUse : reading_mode::kAsRecorded;
}

// ---------------------------------------------------------------------------------------------
// Boot region and geometry

bool TExFATdrive::Open(bool silent) {
  if (Device == nullptr || BootSector < 0) return false;
  // At least 512 bytes are set aside, whatever the device's sector size, because the dump below
  // takes the first 512.
  std::vector<std::byte> probe(std::max<std::size_t>(Device->BytesPerSector, 512));
  if (!Device->ReadSectors(BootSector, 1, probe, true)) return false;
  context_.trace.HexDump(std::span(probe).first(512));
  const auto layout = ReadRegions(silent);
  if (layout) {
    Layout = *layout;
    ClusterCount = Layout.ClusterCount;
    // Must follow the two assignments above, as it lowers ClusterCount using Layout, and must come
    // before the volume's entries are read, as those reads are checked against the lowered count.
    BoundClustersByDevice();
    // ReadFatEntry reads one volume sector into this buffer, so it needs its size before
    // ReadVolumeEntries follows the root folder's chain.
    fatSector_.assign(Layout.BytesPerSector, std::byte{0});
  }
  // The folders are created even when no boot region is sound, so the four slots are filled after
  // a failed opening too.
  CreateFolders();
  if (layout) ReadVolumeEntries();
  return layout.has_value();
}

std::optional<Geometry> TExFATdrive::ReadRegions(bool silent) {
  const auto start = static_cast<std::uint64_t>(BootSector);
  if (auto layout = ReadBootRegion(*Device, start, true)) return layout;
  // The backup region lies twelve of the volume's sectors in; their size is the backup's own.
  for (const std::uint32_t sectorBytes : {512u, 1024u, 2048u, 4096u}) {
    // With 4096-byte volume sectors the backup lies 12 * 4096 = 49152 bytes in, which is sector 96
    // of a device with 512-byte sectors.
    const std::uint64_t bytes = std::uint64_t{boot::kBackupRegion} * sectorBytes;
    // A place that is not on a device sector boundary cannot hold the region: 12 * 512 = 6144
    // bytes is no multiple of 4096.
    if (bytes % Device->BytesPerSector != 0) continue;
    auto layout = ReadBootRegion(*Device, start + bytes / Device->BytesPerSector, true);
    // A sound region that names another sector size is not the backup looked for at this distance,
    // so the next size is tried.
    if (!layout || layout->BytesPerSector != sectorBytes) continue;
    UsesBackupBootRegion = true;
    if (!silent) {
      context_.prompts.ShowMessage(
          {disk::MessageIcon::Information, "Information",
           "The boot region of this exFAT volume is damaged; its backup copy is used."});
    }
    return layout;
  }
  if (!silent) {
    context_.prompts.ShowMessage(
        {disk::MessageIcon::Information, "Error",
         "Neither the boot region of this exFAT volume nor its backup copy is sound."});
  }
  return std::nullopt;
}

// A boot region may claim far more clusters than the device holds (an image cut short, a damaged
// or crafted count): those cannot be read, and the bitmap and scans would grow with them.
void TExFATdrive::BoundClustersByDevice() {
  // Only ClusterCount is lowered. Layout.ClusterCount keeps the recorded number, against which
  // LoadBitmap judges the bitmap's length. With 8 MiB of device behind the heap's start and
  // clusters of 32 KiB, a claim of 1000 clusters becomes 256; a heap starting past the device's
  // end leaves 0.
  const std::uint64_t deviceBytes = Device->SizeInSectors * Device->BytesPerSector;
  const std::uint64_t start = static_cast<std::uint64_t>(BaseSector) * Device->BytesPerSector;
  const std::uint64_t heapStart =
      start + std::uint64_t{Layout.ClusterHeapOffset} * Layout.BytesPerSector;
  const std::uint64_t onDevice =
      deviceBytes > heapStart ? (deviceBytes - heapStart) / Layout.BytesPerCluster : 0;
  ClusterCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(ClusterCount, onDevice));
}

void TExFATdrive::CreateFolders() {
  const auto make = [this](const char* name, FolderExtent extent) {
    auto folder = std::make_unique<TExFATDirectory>();
    folder->Name = name;
    folder->Drive = this;
    folder->Extent = extent;
    if (extent == FolderExtent::Recorded) {
      folder->FirstCluster = Layout.RootCluster;
    } else {
      // These folders have no clusters to read, so they get their empty item list at once.
      folder->Items.emplace();
    }
    return folder;
  };
  const FolderExtent root = IsOpen() ? FolderExtent::Recorded : FolderExtent::None;
  RootDir = make("Root", root);
  // Deleted starts from the same root cluster as Root. On a volume that did not open, both are
  // without an extent, like Lost and Searched.
  DeletedDir = make("Deleted", root);
  LostDir = make("Lost", FolderExtent::None);
  SearchedDir = make("Searched", FolderExtent::None);
}

// ---------------------------------------------------------------------------------------------
// Clusters and the allocation table

std::uint64_t TExFATdrive::ClusterToSector(std::uint32_t cluster) const {
  // Cluster 2 is the first of the heap. With the heap at sector 4096 and 8 sectors per cluster,
  // cluster 5 starts at 4096 + 3 * 8 = 4120. A number below 2 would wrap, so callers check it
  // first.
  return Layout.ClusterHeapOffset + (std::uint64_t{cluster} - 2) * Layout.SectorsPerCluster;
}

bool TExFATdrive::ReadClusterSectors(std::uint32_t cluster, std::uint64_t sectorInCluster,
                                     std::uint64_t count, std::span<std::byte> buffer) {
  if (!IsDataCluster(cluster) || Device == nullptr) return false;
  return disk::ReadVolumeSectorsOf(*Device, static_cast<std::uint64_t>(BaseSector),
                                   Layout.BytesPerSector,
                                   ClusterToSector(cluster) + sectorInCluster, count, buffer, true);
}

// Looks up the cluster's 4-byte link in the FAT in use, keeping the last sector read, since
// neighbouring links often share one. For cluster 1000 and 512-byte sectors the offset is 4000:
// sector 7 of the table, byte 416. The link is returned as stored, so callers must test whether it
// is a data cluster.
std::optional<std::uint32_t> TExFATdrive::ReadFatEntry(std::uint32_t cluster) {
  if (!IsDataCluster(cluster)) return std::nullopt;
  const std::uint64_t offset = std::uint64_t{cluster} * fat_entry::kBytes;
  const std::uint64_t sector = Layout.FatOffset +
                               std::uint64_t{Layout.ActiveFat()} * Layout.FatLength +
                               offset / Layout.BytesPerSector;
  if (fatSectorNumber_ != sector) {
    // Forgotten before the read, because a failed one may leave the buffer changed. Sector 0 is
    // the boot sector, so 0 can stand for no FAT sector held.
    fatSectorNumber_ = 0;
    if (!disk::ReadVolumeSectorsOf(*Device, static_cast<std::uint64_t>(BaseSector),
                                   Layout.BytesPerSector, sector, 1, fatSector_, true)) {
      return std::nullopt;
    }
    fatSectorNumber_ = sector;
  }
  return disk::Load32(fatSector_, offset % Layout.BytesPerSector);
}

// Reads length bytes along the FAT, or nothing if a cluster or a needed link fails. At 4096 bytes
// per cluster, 5000 bytes take 2 clusters, and the 8192 bytes read are cut back to 5000.
std::optional<std::vector<std::byte>> TExFATdrive::ReadChain(std::uint32_t firstCluster,
                                                             std::uint64_t length) {
  const std::uint64_t clusterBytes = Layout.BytesPerCluster;
  const std::uint64_t clusters = (length + clusterBytes - 1) / clusterBytes;
  // Refusing more clusters than the volume has limits the buffer allocated below. The same count
  // ends the loop even when the chain runs in a circle.
  if (!IsDataCluster(firstCluster) || clusters > ClusterCount) return std::nullopt;
  std::vector<std::byte> data(clusters * clusterBytes);
  std::uint32_t cluster = firstCluster;
  for (std::uint64_t n = 0; n < clusters; ++n) {
    if (!ReadClusterSectors(cluster, 0, Layout.SectorsPerCluster,
                            std::span(data).subspan(n * clusterBytes, clusterBytes))) {
      return std::nullopt;
    }
    // The last cluster's link is not needed, so a damaged end of chain does not spoil data already
    // read.
    if (n + 1 == clusters) break;
    const auto link = ReadFatEntry(cluster);
    if (!link || !IsDataCluster(*link)) return std::nullopt;
    cluster = *link;
  }
  data.resize(length);
  return data;
}

// ---------------------------------------------------------------------------------------------
// The volume's own entries: allocation bitmap, up-case table, label

void TExFATdrive::ReadVolumeEntries() {
  // The root folder has no recorded length, so the reader's own limits end it if no
  // end-of-directory entry does.
  DirectoryReader reader(*this, Layout.RootCluster, ClusterOrder::Chain, std::nullopt);
  for (const DirectoryEntry* e = reader.Peek(); e != nullptr && (*e)[0] != std::byte{0};
       e = reader.Peek()) {
    const std::span<const std::byte> bytes(*e);
    const std::uint32_t first = disk::Load32(bytes, entry::kFirstCluster);
    const std::uint64_t length = disk::Load64(bytes, entry::kDataLength);
    const std::uint8_t type = disk::Load8(bytes, entry::kType);
    if (type == entry::kAllocationBitmap || type == entry::kUpcaseTable) {
      // Noted before any check, so the bitmap of the other FAT and a table that fails to load are
      // listed too.
      systemData_.push_back({first, length});
    }
    switch (type) {
      case entry::kAllocationBitmap:
        // A volume with two FATs has a bitmap for each; the one of the FAT in use counts.
        if ((disk::Load8(bytes, entry::kBitmapFlags) & 1u) == Layout.ActiveFat() && !HasBitmap()) {
          LoadBitmap(first, length);
        }
        break;
      case entry::kUpcaseTable:
        if (!upcase_.FromVolume()) {
          LoadUpcaseTable(first, length, disk::Load32(bytes, entry::kTableChecksum));
        }
        break;
      case entry::kVolumeLabel: {
        // The stored count is capped so that a damaged one cannot lead the reads beyond the label
        // field.
        const std::size_t characters = std::min<std::size_t>(
            disk::Load8(bytes, entry::kLabelCharacters), entry::kLongestLabel);
        std::vector<std::uint16_t> units;
        for (std::size_t i = 0; i < characters; ++i) {
          units.push_back(disk::Load16(bytes, entry::kLabel + 2 * i));
        }
        Name = disk::WideCharsToString(units);
        break;
      }
      default:
        break;
    }
    // Removes the entry that e and bytes refer to, so neither may be used after this.
    reader.Skip();
  }
  if (!HasBitmap()) {
    context_.trace.DebugOut("exFAT: no usable allocation bitmap; deleted items are rated poor", 1);
  }
}

void TExFATdrive::LoadBitmap(std::uint32_t firstCluster, std::uint64_t length) {
  // Rounded up to whole bytes: 1001 clusters need 126.
  const std::uint64_t needed = (std::uint64_t{Layout.ClusterCount} + 7) / 8;
  // A bitmap shorter than the clusters it must cover, or longer than a cluster beyond them, is not
  // this volume's.
  if (length < needed || length > needed + Layout.BytesPerCluster) return;
  // Only the part covering clusters on the device is read, so an image cut short can still have a
  // usable bitmap.
  const std::uint64_t used = (std::uint64_t{ClusterCount} + 7) / 8;
  if (auto data = ReadChain(firstCluster, used)) {
    bitmap_.resize(data->size());
    std::transform(data->begin(), data->end(), bitmap_.begin(),
                   [](std::byte b) { return std::to_integer<std::uint8_t>(b); });
  }
}

void TExFATdrive::LoadUpcaseTable(std::uint32_t firstCluster, std::uint64_t length,
                                  std::uint32_t checksum) {
  // Checked first, so that a damaged length cannot cause a large read. The limit is 131072 bytes.
  if (length == 0 || length > kLargestUpcaseTable) return;
  if (auto data = ReadChain(firstCluster, length)) {
    // A table that does not decode leaves upcase_ as it was.
    if (auto table = UpcaseTable::Decode(*data, checksum)) upcase_ = std::move(*table);
  }
}

ClusterUse TExFATdrive::UseOf(std::uint32_t cluster) const {
  if (!IsDataCluster(cluster)) return ClusterUse::Unknown;
  // Bits run from the lowest of each byte, starting with cluster 2: cluster 12 is bit 10, found in
  // byte 1 as bit 2.
  const std::uint64_t bit = std::uint64_t{cluster} - 2;
  if (bit / 8 >= bitmap_.size()) return ClusterUse::Unknown;
  return IsBitSet(bitmap_[bit / 8], bit % 8) ? ClusterUse::InUse : ClusterUse::Free;
}

std::uint32_t TExFATdrive::NextFreeCluster(std::uint64_t from) const {
  // Starting no lower than 2 keeps the subtraction below from wrapping. The test on each round
  // also stops the search at unused bits in the bitmap's last byte.
  for (std::uint64_t cluster = std::max<std::uint64_t>(from, 2); IsDataCluster(cluster);) {
    const std::uint64_t bit = cluster - 2;
    const std::uint64_t byte = bit / 8;
    if (byte >= bitmap_.size()) return 0;
    // Whole bytes of clusters in use are passed at once.
    if (bit % 8 == 0 && bitmap_[byte] == 0xFF) {
      // At cluster 10, bit 8, a full byte covers clusters 10 to 17, so the search goes on at 18.
      cluster += 8;
      continue;
    }
    if (!IsBitSet(bitmap_[byte], bit % 8)) return static_cast<std::uint32_t>(cluster);
    ++cluster;
  }
  // No cluster has the number 0, so it can mean that none is free.
  return 0;
}

}  // namespace vestrand::exfat
