/*
 * Decides whether writing to a target would touch the disk behind a source, by comparing sets of
 * whole-disk numbers. TargetOnSource tests for the same inode first, then for a target that is
 * itself a block device, then for the file system holding it, and returns the first reason that
 * applies. The device numbers come from stat, and AddWholeDisks resolves them through sysfs,
 * recursing through stacked devices. A number that cannot be resolved adds no disk and so causes
 * no match.
 */
#include "platform/storage_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <set>
#include <system_error>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;

std::string NumberText(dev_t device) {
  return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The whole disks beneath a block device given as "major:minor": the disk a partition belongs
// to, the disks under a device-mapper or RAID device, or the device itself. Unknown numbers
// (anonymous devices of network and memory file systems) give none.
void AddWholeDisks(const DeviceNumberPaths& paths, const std::string& number,
                   std::set<std::string>& disks, int depth = 0) {
  std::error_code error;
  fs::path node = fs::canonical(paths.SysDevBlock / number, error);
  // The depth limit ends the recursion even if the slave links form a loop.
  if (error || depth > 8) return;
  // Partition 8:1 resolves to a directory inside its disk's own, so stepping up makes dev read
  // 8:0.
  if (fs::exists(node / "partition", error)) node = node.parent_path();
  bool layered = false;
  for (const auto& slave : fs::directory_iterator(node / "slaves", error)) {
    std::ifstream devText(slave.path() / "dev");
    std::string slaveNumber;
    if (devText >> slaveNumber) {
      AddWholeDisks(paths, slaveNumber, disks, depth + 1);
      layered = true;
    }
  }
  // A layered device is represented by the disks under it, so its own number is left out.
  if (layered) return;
  std::ifstream devText(node / "dev");
  std::string diskNumber;
  disks.insert(devText >> diskNumber ? diskNumber : number);
}

std::set<std::string> WholeDisksOf(const DeviceNumberPaths& paths, dev_t device) {
  return WholeDisksBeneath(NumberText(device), paths);
}

bool Shares(const std::set<std::string>& a, const std::set<std::string>& b) {
  for (const auto& disk : a) {
    if (b.contains(disk)) return true;
  }
  return false;
}

}  // namespace

std::set<std::string> WholeDisksBeneath(const std::string& deviceNumber,
                                        const DeviceNumberPaths& paths) {
  std::set<std::string> disks;
  AddWholeDisks(paths, deviceNumber, disks);
  return disks;
}

std::optional<std::string> TargetOnSource(const std::string& source, const fs::path& target,
                                          const DeviceNumberPaths& paths) {
  struct stat sourceStatus {};
  if (::stat(source.c_str(), &sourceStatus) != 0) return std::nullopt;
  struct stat targetStatus {};
  const bool targetExists = ::stat(target.c_str(), &targetStatus) == 0;
  // Inode numbers are unique only within one file system, so the device must match as well.
  if (targetExists && targetStatus.st_dev == sourceStatus.st_dev &&
      targetStatus.st_ino == sourceStatus.st_ino) {
    return "'" + target.string() + "' is '" + source + "' itself";
  }
  if (!S_ISBLK(sourceStatus.st_mode)) return std::nullopt;
  const auto sourceDisks = WholeDisksOf(paths, sourceStatus.st_rdev);
  if (targetExists && S_ISBLK(targetStatus.st_mode) &&
      Shares(sourceDisks, WholeDisksOf(paths, targetStatus.st_rdev))) {
    return "'" + target.string() + "' is on the same disk as '" + source + "'";
  }
  // The file system the target is (or will be) written to.
  struct stat holderStatus {};
  // The path is made absolute first because a bare name such as copy.img has an empty parent path,
  // which stat rejects.
  fs::path holder = targetExists ? target : fs::absolute(target).parent_path();
  if (::stat(holder.c_str(), &holderStatus) != 0) return std::nullopt;
  if (Shares(sourceDisks, WholeDisksOf(paths, holderStatus.st_dev))) {
    return "'" + target.string() + "' would be written to a file system on '" + source + "'";
  }
  return std::nullopt;
}

}  // namespace vestrand::platform
