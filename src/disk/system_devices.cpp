/*
 * Walks the block devices once, numbering each disk and probing it and then its partitions for a
 * FAT file system. Two counters carry the numbers along, so the order of the walk decides them.
 */
#include "disk/system_devices.h"

#include <algorithm>
#include <cerrno>

#include "platform/volume_probe.h"

namespace vestrand::disk {
namespace {

constexpr std::uint32_t kFirstFloppy = 0;
constexpr std::uint32_t kFirstHardDisk = 128;

// The counter advances only for disks other than fd0 and fd1: sda, fd0, sdb in that order get 128,
// 0 and 129.
std::uint32_t PhysicalNumber(const platform::BlockDevice& disk, std::uint32_t& nextHardDisk) {
  if (disk.Name == "fd0") return kFirstFloppy;
  if (disk.Name == "fd1") return kFirstFloppy + 1;
  return nextHardDisk++;
}

}  // namespace

SystemDevices DiscoverSystemDevices(const platform::SystemPaths& paths) {
  SystemDevices found;
  std::uint32_t nextHardDisk = kFirstHardDisk;
  std::uint32_t nextVolume = 1;
  auto probeVolume = [&](const std::string& path, platform::MediumKind medium) {
    SystemError error;
    const auto fileSystem = platform::ProbeFileSystem(path, error);
    // Neither a failed probe nor a file system other than FAT uses up a volume number, so the
    // numbers have no gaps.
    if (error.Code != 0) {
      found.Problems.push_back({path, error});
    } else if (fileSystem && fileSystem->IsFat()) {
      found.FatVolumes.push_back({nextVolume++, path, medium});
    }
  };
  for (const auto& disk : platform::ListBlockDevices(paths)) {
    found.PhysicalDisks.push_back({PhysicalNumber(disk, nextHardDisk), disk.Path, disk.Kind});
    probeVolume(disk.Path, disk.Kind);
    for (const auto& partition : disk.Partitions)
      probeVolume(partition, disk.Kind);
  }
  // Floppies first, as their numbers say; the rest keep their name order.
  std::stable_sort(found.PhysicalDisks.begin(), found.PhysicalDisks.end(),
                   [](const LayerEntry& a, const LayerEntry& b) { return a.Number < b.Number; });
  return found;
}

}  // namespace vestrand::disk
