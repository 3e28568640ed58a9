/*
 * Turns the device directories under one system directory into a list of block devices, each with
 * its node path, medium kind and partitions. Facts come from small text attributes inside each
 * directory, and node paths are built by joining names to the device directory, without opening
 * the nodes. One number-aware ordering sorts both partitions and devices, because directory
 * iteration has no fixed order.
 */
#include "platform/block_devices.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;

// Gives the first line without its newline, or an empty string when the file cannot be opened, so
// callers see a missing attribute as empty.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string value;
  std::getline(in, value);
  return value;
}

// Tests the text without converting it, so no size can overflow: "0" and an empty value fail,
// "2048" passes.
bool HasNonZeroSize(const fs::path& deviceDir) {
  const std::string size = ReadAttribute(deviceDir / "size");
  return !size.empty() && size.find_first_not_of("0") != std::string::npos &&
         std::isdigit(static_cast<unsigned char>(size.front()));
}

// The name prefix wins over the removable flag, which only decides between the last two kinds.
MediumKind KindOf(const std::string& name, bool removable) {
  if (name.starts_with("fd")) return MediumKind::Floppy;
  if (name.starts_with("sr")) return MediumKind::CdRom;
  return removable ? MediumKind::Removable : MediumKind::Fixed;
}

std::vector<std::string> PartitionsOf(const fs::path& deviceDir, const fs::path& deviceNodes) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(deviceDir, error)) {
    // A subdirectory counts as a partition when it holds an entry named "partition"; other
    // subdirectories are passed over.
    if (fs::exists(entry.path() / "partition")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<std::string> paths;
  for (const auto& name : names)
    paths.push_back((deviceNodes / name).string());
  return paths;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool aDigit = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool bDigit = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (aDigit && bDigit) {
      std::size_t iEnd = a.find_first_not_of("0123456789", i);
      std::size_t jEnd = b.find_first_not_of("0123456789", j);
      if (iEnd == std::string::npos) iEnd = a.size();
      if (jEnd == std::string::npos) jEnd = b.size();
      // Compare the runs by value: strip leading zeros, then the shorter run is smaller.
      const auto aRun = a.substr(i, iEnd - i);
      const auto bRun = b.substr(j, jEnd - j);
      // For a run of zeros the search gives npos, which min turns into the run's length, so "000"
      // trims to empty and equals "0".
      const auto aTrim = aRun.substr(std::min(aRun.find_first_not_of('0'), aRun.size()));
      const auto bTrim = bRun.substr(std::min(bRun.find_first_not_of('0'), bRun.size()));
      if (aTrim.size() != bTrim.size()) return aTrim.size() < bTrim.size();
      // With equal lengths and no leading zeros, text order is numeric order: "10" against "12".
      // Runs of equal value, such as "01" and "1", fall through and the scan goes on.
      if (aTrim != bTrim) return aTrim < bTrim;
      i = iEnd;
      j = jEnd;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // One name is used up here, so the one with less left sorts first: "sda" before "sda1".
  return a.size() - i < b.size() - j;
}

std::vector<BlockDevice> ListBlockDevices(const SystemPaths& paths) {
  std::vector<BlockDevice> devices;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(paths.SysBlock, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("zram") || !HasNonZeroSize(entry.path())) continue;
    BlockDevice device;
    device.Name = name;
    device.Path = (paths.DeviceDir / name).string();
    device.Removable = ReadAttribute(entry.path() / "removable") == "1";
    device.Kind = KindOf(name, device.Removable);
    if (device.Kind == MediumKind::Floppy || device.Kind == MediumKind::CdRom) {
      device.Removable = true;
    }
    device.Partitions = PartitionsOf(entry.path(), paths.DeviceDir);
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(),
            [](const BlockDevice& a, const BlockDevice& b) { return NaturalLess(a.Name, b.Name); });
  return devices;
}

}  // namespace vestrand::platform
