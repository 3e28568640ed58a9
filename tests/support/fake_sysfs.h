// A small /sys/block and /dev of our own in a temporary folder. Device nodes are plain files,
// which the read layers read like image files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/block_devices.h"

namespace vestrand::test {

class FakeSysfs {
 public:
  FakeSysfs() {
    root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("sysfs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sys/block");
    std::filesystem::create_directories(root_ / "dev");
  }
  ~FakeSysfs() { std::filesystem::remove_all(root_); }
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  // A whole disk of the given size in 512-byte units, with partitions by name.
  void AddDisk(const std::string& name, std::uint64_t sectors, bool removable = false,
               const std::vector<std::string>& partitions = {}) {
    const auto dir = root_ / "sys/block" / name;
    std::filesystem::create_directories(dir);
    Write(dir / "size", std::to_string(sectors));
    Write(dir / "removable", removable ? "1" : "0");
    for (const auto& partition : partitions) {
      std::filesystem::create_directories(dir / partition);
      Write(dir / partition / "partition", "1");
    }
  }

  [[nodiscard]] platform::SystemPaths Paths() const { return {root_ / "sys/block", root_ / "dev"}; }
  [[nodiscard]] std::filesystem::path DeviceDir() const { return root_ / "dev"; }

 private:
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text << "\n";
  }
  std::filesystem::path root_;
};

}  // namespace vestrand::test
