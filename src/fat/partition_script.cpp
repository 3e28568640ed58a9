#include "fat/partition_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "disk/partitions/gpt.h"
#include "disk/partitions/mbr.h"

namespace vestrand::fat {
namespace {

// A master boot record holds 32-bit sector numbers, four entries, and CHS addresses up to the
// last sector of cylinder 1023 (255 heads, 63 sectors).
constexpr std::uint64_t kMbrLastSector = 0xFFFFFFFF;
constexpr std::size_t kMbrEntries = 4;
constexpr std::uint64_t kChsLastSector = 1024ULL * 255 * 63 - 1;
constexpr std::uint64_t kSmallFat16 = 65536;  // FAT16 partitions below 32 MiB have their own type

// A GPT keeps a header and an array of 128 entries of 128 bytes at each end of the disk.
constexpr std::uint64_t kGptArrayBytes = 128 * 128;
// sfdisk puts GPT partitions from the first mebibyte on unless told otherwise.
constexpr std::uint64_t kDefaultFirstBytes = 1 << 20;

bool ReadSector(disk::TDevice& device, std::uint64_t sector, std::vector<std::byte>& buffer) {
  buffer.assign(device.BytesPerSector, std::byte{0});
  return sector < device.SizeInSectors &&
         device.ReadSectors(static_cast<std::int64_t>(sector), 1, buffer, false);
}

bool HasGptHeader(disk::TDevice& device, std::uint64_t sector) {
  return disk::partitions::HasGptSignatureAt(device, sector * device.BytesPerSector);
}

// Whether the disk kept its partitions in a GPT: a protective master boot record, or a GPT
// header (the primary in the second sector, the backup in the last) left of it.
bool DiskHadGpt(disk::TDevice& device) {
  std::vector<std::byte> first;
  if (ReadSector(device, 0, first) && disk::partitions::HasProtectiveMbr(first)) return true;
  return HasGptHeader(device, 1) ||
         (device.SizeInSectors > 2 && HasGptHeader(device, device.SizeInSectors - 1));
}

std::uint64_t EndOf(const ScriptPartition& partition) {
  return partition.Start + partition.Sectors;  // the first sector after it
}

std::string MbrType(const ScriptPartition& partition) {
  switch (partition.Type) {
    case FatType::Fat12:
      return "1";
    case FatType::Fat16:
      if (EndOf(partition) - 1 > kChsLastSector) return "e";
      return partition.Sectors < kSmallFat16 ? "4" : "6";
    case FatType::Fat32:
    case FatType::Unknown:
      break;
  }
  return "c";
}

std::string VolumeText(const ScriptPartition& partition) {
  return fmt::format("the volume at sector {} ({} sectors)", partition.Start, partition.Sectors);
}

// The FAT volumes of the device, by their starts; those that overlap one before them go to
// leftOut.
std::vector<ScriptPartition> VolumesOf(const disk::TDevice& device, const TDriveList& drives,
                                       std::vector<std::string>& leftOut) {
  std::vector<ScriptPartition> volumes;
  for (std::size_t i = 0; i < drives.Count(); ++i) {
    const TFATdrive* fatDrive = drives.FatDrive(i);
    if (fatDrive == nullptr) continue;
    const TFATdrive& drive = *fatDrive;
    if (drive.Device != &device || drive.Geometry().FATType == FatType::Unknown ||
        drive.BaseSector <= 0 || drive.SectorCount == 0 ||
        static_cast<std::uint64_t>(drive.BaseSector) >= device.SizeInSectors) {
      continue;
    }
    const auto start = static_cast<std::uint64_t>(drive.BaseSector);
    // A volume that claims more than the disk holds ends with it.
    const std::uint64_t sectors = std::min(drive.SectorCount, device.SizeInSectors - start);
    volumes.push_back({start, sectors, drive.Geometry().FATType, false});
  }
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const auto& a, const auto& b) { return a.Start < b.Start; });
  std::vector<ScriptPartition> kept;
  for (const ScriptPartition& volume : volumes) {
    if (!kept.empty() && volume.Start < EndOf(kept.back())) {
      leftOut.push_back(VolumeText(volume) + ": it overlaps " + VolumeText(kept.back()));
      continue;
    }
    kept.push_back(volume);
  }
  return kept;
}

// Marks the volumes after the third as logical when there are more than four. False when one of
// them has no free sector before it for its extended boot record.
bool PlaceInMbr(std::vector<ScriptPartition>& volumes) {
  if (volumes.size() <= kMbrEntries) return true;
  for (std::size_t i = kMbrEntries - 1; i < volumes.size(); ++i) {
    if (volumes[i].Start < EndOf(volumes[i - 1]) + 1) return false;
    volumes[i].Logical = true;
  }
  return true;
}

bool FitsInMbr(const std::vector<ScriptPartition>& volumes) {
  return std::all_of(volumes.begin(), volumes.end(),
                     [](const auto& volume) { return EndOf(volume) - 1 <= kMbrLastSector; });
}

// The script's first lines: the kind of table, and the sector size when it is not sfdisk's own.
std::string Header(std::string_view label, const disk::TDevice& device) {
  std::string header = fmt::format("label: {}\nunit: sectors\n", label);
  if (device.BytesPerSector != 512) {
    header += fmt::format("sector-size: {}\n", device.BytesPerSector);
  }
  return header;
}

void WriteMbr(const disk::TDevice& device, const std::vector<ScriptPartition>& volumes,
              std::string& text) {
  text += Header("dos", device) + "\n";
  const auto firstLogical = std::find_if(volumes.begin(), volumes.end(),
                                         [](const auto& volume) { return volume.Logical; });
  for (auto it = volumes.begin(); it != firstLogical; ++it) {
    text += fmt::format("start={}, size={}, type={}\n", it->Start, it->Sectors, MbrType(*it));
  }
  if (firstLogical == volumes.end()) return;
  // The extended partition begins with the first logical volume's boot record, in the sector
  // before it; each further one lies in the sector before its own volume.
  const std::uint64_t extended = firstLogical->Start - 1;
  text += fmt::format("start={}, size={}, type=5\n", extended, EndOf(volumes.back()) - extended);
  for (auto it = firstLogical; it != volumes.end(); ++it) {
    text += fmt::format("start={}, size={}, type={}\n", it->Start, it->Sectors, MbrType(*it));
  }
}

void WriteGpt(const disk::TDevice& device, std::vector<ScriptPartition>& volumes,
              std::vector<std::string>& leftOut, std::string& text) {
  const std::uint64_t arraySectors = kGptArrayBytes / device.BytesPerSector;
  const std::uint64_t firstUsable = 2 + arraySectors;
  const std::uint64_t endUsable =
      device.SizeInSectors > 2 + arraySectors ? device.SizeInSectors - 1 - arraySectors : 0;
  std::erase_if(volumes, [&](const ScriptPartition& volume) {
    const bool outside = volume.Start < firstUsable || EndOf(volume) > endUsable;
    if (outside) leftOut.push_back(VolumeText(volume) + ": it lies where a GPT keeps its tables");
    return outside;
  });
  text += Header("gpt", device);
  const std::uint64_t defaultFirst = kDefaultFirstBytes / device.BytesPerSector;
  if (!volumes.empty() && volumes.front().Start < defaultFirst) {
    text += fmt::format("first-lba: {}\n", firstUsable);
  }
  text += "\n";
  for (const ScriptPartition& volume : volumes) {
    text += fmt::format("start={}, size={}, type={}\n", volume.Start, volume.Sectors,
                        disk::partitions::kBasicDataTypeText);
  }
}

}  // namespace

PartitionScript MakePartitionScript(disk::TDevice& device, const TDriveList& drives) {
  PartitionScript script;
  std::vector<ScriptPartition> volumes = VolumesOf(device, drives, script.LeftOut);
  script.Gpt = DiskHadGpt(device) || !FitsInMbr(volumes) || !PlaceInMbr(volumes);
  std::string table;
  if (script.Gpt) {
    for (ScriptPartition& volume : volumes)
      volume.Logical = false;
    WriteGpt(device, volumes, script.LeftOut, table);
  } else {
    WriteMbr(device, volumes, table);
  }
  script.Partitions = volumes;
  if (volumes.empty()) return script;

  script.Text = fmt::format(
      "# A partition table for the FAT volumes found on {0}.\n"
      "# Nothing has been written to the disk. Review this script, then apply it yourself,\n"
      "# best to a copy of the disk first:  sfdisk {0} < this-file\n",
      device.Path);
  if (device.BytesPerSector != 512) {
    script.Text += fmt::format(
        "# Its sectors hold {0} bytes. sfdisk takes the size from a disk; an image file takes\n"
        "# the script through fdisk -b {0} and its command I.\n",
        device.BytesPerSector);
  }
  for (const std::string& reason : script.LeftOut)
    script.Text += "# Left out: " + reason + ".\n";
  script.Text += table;
  return script;
}

}  // namespace vestrand::fat
