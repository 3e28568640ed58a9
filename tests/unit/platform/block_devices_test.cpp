/*
 * Builds a made-up sysfs tree and checks which disks ListBlockDevices returns, in what order, and
 * with which kind, removable flag, path and partitions. The order expected there is the one
 * NaturalLess is tested for at the end, on pairs of names. A missing tree must give an empty list.
 */
#include "platform/block_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fake_sysfs.h"

namespace vestrand::platform {
namespace {

TEST(BlockDevices, ListsDisksWithAMediumInNameOrderWithTheirPartitions) {
  test::FakeSysfs sysfs;
  sysfs.AddDisk("sdb", 2000, true);
  // Partitions are given out of order, so the sorted list expected below cannot come from the
  // order of creation.
  sysfs.AddDisk("sda", 1000, false, {"sda2", "sda1", "sda10"});
  sysfs.AddDisk("loop10", 10);
  sysfs.AddDisk("loop9", 10);
  sysfs.AddDisk("loop0", 0);  // no backing file
  sysfs.AddDisk("zram0", 500);
  sysfs.AddDisk("fd0", 2880);
  sysfs.AddDisk("sr0", 300);

  const auto devices = ListBlockDevices(sysfs.Paths());
  std::vector<std::string> names;
  for (const auto& device : devices)
    names.push_back(device.Name);
  // zram0 is left out although it has a size. loop9 comes before loop10 because 9 < 10; plain text
  // order would put loop10 first.
  EXPECT_EQ(names, (std::vector<std::string>{"fd0", "loop9", "loop10", "sda", "sdb", "sr0"}));

  struct Expected {
    MediumKind Kind;
    bool Removable;
  };
  // Row i belongs to devices[i], so a disk added above needs its row at its place in name order.
  // fd0 and sr0 count as removable although AddDisk was not told so.
  const Expected expected[] = {{MediumKind::Floppy, true},    {MediumKind::Fixed, false},
                               {MediumKind::Fixed, false},    {MediumKind::Fixed, false},
                               {MediumKind::Removable, true}, {MediumKind::CdRom, true}};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(devices[i].Name);
    EXPECT_EQ(devices[i].Kind, expected[i].Kind);
    EXPECT_EQ(devices[i].Removable, expected[i].Removable);
    EXPECT_EQ(devices[i].Path, (sysfs.DeviceDir() / devices[i].Name).string());
  }
  const auto& sda = devices[3];
  EXPECT_EQ(sda.Partitions, (std::vector<std::string>{(sysfs.DeviceDir() / "sda1").string(),
                                                      (sysfs.DeviceDir() / "sda2").string(),
                                                      (sysfs.DeviceDir() / "sda10").string()}));
}

TEST(BlockDevices, AMissingSysfsListsNothing) {
  SystemPaths paths;
  paths.SysBlock = "/nonexistent/sys/block";
  EXPECT_TRUE(ListBlockDevices(paths).empty());
}

TEST(BlockDevices, NaturalOrderComparesDigitRunsByValue) {
  struct Case {
    const char* A;
    const char* B;
    bool Less;
  };
  // md007 and md7 have equal digit values, so neither is less than the other.
  for (const Case c :
       {Case{"sda", "sdb", true}, Case{"sdb", "sda", false}, Case{"loop9", "loop10", true},
        Case{"loop10", "loop9", false}, Case{"sda", "sdaa", true}, Case{"nvme0n1", "nvme1n1", true},
        Case{"nvme0n2", "nvme0n10", true}, Case{"md007", "md7", false}, Case{"md7", "md007", false},
        Case{"sda", "sda", false}}) {
    EXPECT_EQ(NaturalLess(c.A, c.B), c.Less) << c.A << " < " << c.B;
  }
}

}  // namespace
}  // namespace vestrand::platform
