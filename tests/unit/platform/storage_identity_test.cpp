#include "platform/storage_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;

// A /sys/dev/block of our own: sda with two partitions, sdb, a device-mapper volume over sda2
// (as LVM or an encrypted partition is) and an md RAID over sdb and sda1's partition sibling.
class StorageIdentityTest : public ::testing::Test {
 protected:
  StorageIdentityTest() {
    root_ = fs::path(::testing::TempDir()) / "storage-identity";
    fs::remove_all(root_);
    Device("pci/block/sda", "8:0");
    Device("pci/block/sda/sda1", "8:1", true);
    Device("pci/block/sda/sda2", "8:2", true);
    Device("pci/block/sdb", "8:16");
    Device("virtual/block/dm-0", "253:0");
    Slave("virtual/block/dm-0", "pci/block/sda/sda2");
    Device("virtual/block/md0", "9:0");
    Slave("virtual/block/md0", "pci/block/sdb");
    Slave("virtual/block/md0", "pci/block/sda/sda1");
  }
  ~StorageIdentityTest() override { fs::remove_all(root_); }

  void Device(const std::string& path, const std::string& number, bool partition = false) {
    const fs::path folder = root_ / "devices" / path;
    fs::create_directories(folder);
    std::ofstream(folder / "dev") << number << "\n";
    if (partition) std::ofstream(folder / "partition") << "1\n";
    fs::create_directories(root_ / "dev/block");
    fs::create_directory_symlink(folder, root_ / "dev/block" / number);
  }
  void Slave(const std::string& device, const std::string& slave) {
    const fs::path folder = root_ / "devices" / device / "slaves";
    fs::create_directories(folder);
    fs::create_directory_symlink(root_ / "devices" / slave, folder / fs::path(slave).filename());
  }
  [[nodiscard]] DeviceNumberPaths Paths() const { return {root_ / "dev/block"}; }

  fs::path root_;
};

TEST_F(StorageIdentityTest, FindsTheWholeDisksBeneathADevice) {
  struct Case {
    const char* Number;
    std::set<std::string> Disks;
  };
  const Case cases[] = {
      {"8:0", {"8:0"}},          // a whole disk
      {"8:1", {"8:0"}},          // its partition
      {"8:16", {"8:16"}},        // another disk
      {"253:0", {"8:0"}},        // a mapped volume over a partition of sda
      {"9:0", {"8:0", "8:16"}},  // a RAID over both disks
      {"0:45", {}},              // an anonymous device (tmpfs, overlay, NFS)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    EXPECT_EQ(WholeDisksBeneath(c.Number, Paths()), c.Disks);
  }
}

TEST_F(StorageIdentityTest, AnImageIsRefusedOnlyAsItsOwnCopy) {
  const fs::path source = root_ / "source.img";
  std::ofstream(source) << "disk";
  fs::create_symlink(source, root_ / "link.img");
  fs::create_hard_link(source, root_ / "hard.img");
  EXPECT_TRUE(TargetOnSource(source.string(), source, Paths()));
  EXPECT_TRUE(TargetOnSource(source.string(), root_ / "link.img", Paths()));
  EXPECT_TRUE(TargetOnSource(source.string(), root_ / "hard.img", Paths()));
  EXPECT_FALSE(TargetOnSource(source.string(), root_ / "copy.img", Paths()));
  EXPECT_FALSE(TargetOnSource(source.string(), root_ / "new/copy.img", Paths()));
}

}  // namespace
}  // namespace vestrand::platform
