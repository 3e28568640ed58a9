/*
 * Checks how a scan turns disks, volumes and registered images into a device list, and how refused
 * devices become a message for the user. The fixture builds a made-up machine: a fake sysfs
 * supplies the disks and their sizes, while links in its device directory lead reads to sample
 * images. The scan reads through the sector layers, whose opener refuses one disk. Tests of
 * message wording and size formatting need no such machine and build a report or in-memory disks
 * directly.
 */
#include "disk/device_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/fake_clock.h"
#include "support/fake_sysfs.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::disk {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::kSamples;
const fs::path& kFloppy = test::kSampleFloppy;
const fs::path& kFat16 = test::kSampleFat16;
const fs::path& kDisk = test::kSampleDisk;

// A machine with a floppy, a partitioned disk, a removable stick formatted without a partition
// table, and a disk we may not read. Its device nodes point at the sample images.
class DeviceScanTest : public ::testing::Test {
 protected:
  // Disk sizes are given in sectors of 512 bytes, so 2880 is 1474560 bytes. They come from here
  // and not from the linked images, and the nodes must have the same names as the disks.
  DeviceScanTest() {
    sysfs_.AddDisk("fd0", 2880);
    sysfs_.AddDisk("sda", 204800, false, {"sda1", "sda2"});
    sysfs_.AddDisk("sdb", 65536, true);
    sysfs_.AddDisk("sdc", 2880);
    Node("fd0", kFloppy);
    Node("sda", kDisk);
    Node("sda1", kFat16);
    Node("sda2", kDisk);  // not a FAT volume at its start
    Node("sdb", kFat16);
    Node("sdc", kFloppy);
    options_.Paths = sysfs_.Paths();
  }

  void Node(const std::string& name, const fs::path& target) {
    fs::create_symlink(target, sysfs_.DeviceDir() / name);
  }

  std::string Dev(const std::string& name) const { return (sysfs_.DeviceDir() / name).string(); }

  // Reads everything but the disk that refuses us.
  static std::unique_ptr<SectorSource> Opener(const std::string& path, OpenPurpose purpose,
                                              SystemError& error) {
    // Refusing by path gives the same result for every user; file permissions would not stop root.
    if (path.ends_with("/sdc")) {
      error.Code = EACCES;
      return nullptr;
    }
    return OpenReadOnlySource(path, purpose, error);
  }

  // Members are built from top to bottom and destroyed in reverse, so the guard spans the life of
  // everything below it. layers_ needs prompts_, and devices_ needs layers_, cache_ and clock_, so
  // this order must be kept.
  test::ImageGuard guard_{{kFloppy, kFat16, kDisk}};
  test::FakeSysfs sysfs_;
  test::ScriptedPrompts prompts_;
  SectorLayers layers_{prompts_, Opener};
  SectorCache cache_;
  test::SteppingClock clock_{200};  // every measurement sees one slow read
  TDeviceList devices_{layers_, cache_, clock_};
  ScanOptions options_;
};

TEST_F(DeviceScanTest, ListsDisksThenFatVolumesThenImagesWithTheirNames) {
  // Starts from an empty image list, so the two images added next are numbered 1 and 2.
  layers_.Images().SetEntries({});
  (void)layers_.Images().AddEntry(kDisk.string());
  (void)layers_.Images().AddEntry(kFloppy.string());
  const ScanReport report = devices_.Scan(options_);
  EXPECT_TRUE(report.ImageProblems.empty());

  struct Expected {
    std::string Name;
    DeviceAccess Access;
    std::uint32_t Number;
    std::uint8_t Kind;
    std::uint16_t Flags;
    std::uint16_t HasPartitionTable;
    std::uint64_t Sectors;
  };
  // The floppy and the unpartitioned stick appear twice, as a disk and as a volume. sdc is missing
  // because its open is refused, and sda2 because no FAT volume starts there. Floppies are
  // numbered from 0 and other disks from 128, whereas volumes and images each count from 1. The
  // "#" in a disk's name counts through floppies and other disks together.
  const Expected expected[] = {
      {"floppy disk #1   (1.41 MB)", DeviceAccess::Physical, 0, 1, 1, 0, 2880},
      {"fixed disk #2   (100.00 MB)", DeviceAccess::Physical, 128, 3, 0, 1, 204800},
      {"removable disk #3   (32.00 MB)", DeviceAccess::Physical, 129, 2, 1, 1, 65536},
      {"volume " + Dev("fd0") + "   (1.41 MB)", DeviceAccess::Logical, 1, 2, 1, 0, 2880},
      {"volume " + Dev("sda1") + "   (32.00 MB)", DeviceAccess::Logical, 2, 3, 0, 0, 65536},
      {"volume " + Dev("sdb") + "   (32.00 MB)", DeviceAccess::Logical, 3, 2, 1, 0, 65536},
      {"disk image disk-mbr.img   (100.00 MB)", DeviceAccess::Image, 1, 0, 0, 1, 204800},
      {"disk image floppy-fat12.img   (1.41 MB)", DeviceAccess::Image, 2, 0, 0, 0, 2880},
  };
  // Stops the test on a wrong count, since the loop would otherwise index past the end of
  // expected.
  ASSERT_EQ(devices_.Count(), std::size(expected));
  for (std::size_t i = 0; i < devices_.Count(); ++i) {
    const TDevice& device = devices_.Items(i);
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(device.Name, expected[i].Name);
    EXPECT_EQ(device.AccessMethod, expected[i].Access);
    EXPECT_EQ(device.DriveNumber, expected[i].Number);
    EXPECT_EQ(device.Kind, expected[i].Kind);
    EXPECT_EQ(device.Flags, expected[i].Flags);
    EXPECT_EQ(device.HasPartitionTable, expected[i].HasPartitionTable);
    EXPECT_EQ(device.SizeInSectors, expected[i].Sectors);
    EXPECT_EQ(device.BytesPerSector, 512u);
    // Items must return the stored device and not a copy, because IndexOf is given its address.
    EXPECT_EQ(devices_.IndexOf(&device), static_cast<int>(i));
  }
  EXPECT_EQ(devices_.Items(0).CacheBlock, 1u) << "measured with the scan's clock";
  EXPECT_EQ(devices_.IndexOf(nullptr), -1);
}

TEST_F(DeviceScanTest, SaysOnceWhichDevicesItMayNotReadAndWhatToDo) {
  const ScanReport report = devices_.Scan(options_);
  // Compared with the real user, so the test holds whether or not it runs as root.
  EXPECT_EQ(report.RunningAsRoot, ::geteuid() == 0);
  const auto notice = report.Permission();
  // Ends the test when there is no notice, as the lines below dereference it.
  ASSERT_TRUE(notice.has_value());
  ASSERT_EQ(notice->Groups.size(), 1u);
  EXPECT_EQ(notice->Groups[0].Paths, std::vector<std::string>{Dev("sdc")});
  EXPECT_EQ(notice->Groups[0].Error, "Permission denied");
}

// The message names each device once with the system's own error, says what the disk service
// answered, and gives the remedy that fits: never "run as root" to root.
TEST(PermissionMessage, NamesTheErrorTheServicesAnswerAndTheRemedyThatFits) {
  using platform::AccessRequest;
  // The defaults describe a plain failed open, for which the disk service was never asked.
  const auto problem = [](const char* path, int code,
                          AccessRequest request = AccessRequest::NotMade, const char* answer = "") {
    SystemError error;
    error.Code = code;
    error.Request = request;
    error.RequestAnswer = answer;
    return DeviceProblem{path, error};
  };
  struct Case {
    const char* Name;
    std::vector<DeviceProblem> Problems;
    bool Root;
    std::string Message;
  };
  // The first case lists /dev/sdb twice but expects it once. Devices with the same error share a
  // sentence, while EPERM and EACCES in the last case get one each; /dev/sdd has no medium and is
  // left out. A refused request leads to the advice to try again and allow access, whereas a
  // failed one falls back to the advice about rights.
  const Case cases[] = {
      {"no disk service",
       {problem("/dev/sdb", EACCES), problem("/dev/sdb", EACCES), problem("/dev/sdc", EACCES)},
       false,
       "Could not read /dev/sdb, /dev/sdc: Permission denied. Run the program with the rights to "
       "read disks (for example as a member of the group \"disk\"), or open an image of the "
       "disk."},
      {"the password dialog dismissed",
       {problem("/dev/sdb", EACCES, AccessRequest::Refused, "Not authorized to perform operation"),
        problem("/dev/sdc", EACCES, AccessRequest::Refused, "Not authorized to perform operation")},
       false,
       "Could not read /dev/sdb, /dev/sdc: Permission denied. The system's disk service (UDisks2) "
       "did not grant read access: Not authorized to perform operation. Run the command again "
       "and allow access when the system asks for your password, or open an image of the disk."},
      {"the service unreachable",
       {problem("/dev/sdb", EACCES, AccessRequest::Failed, "cannot reach the system bus")},
       false,
       "Could not read /dev/sdb: Permission denied. The system's disk service (UDisks2) did not "
       "grant read access: cannot reach the system bus. Run the program with the rights to read "
       "disks (for example as a member of the group \"disk\"), or open an image of the disk."},
      {"root refused",
       {problem("/dev/sdb", EPERM), problem("/dev/sdc", EACCES), problem("/dev/sdd", ENOMEDIUM)},
       true,
       "Could not read /dev/sdb: Operation not permitted. Could not read /dev/sdc: Permission "
       "denied. Open an image of the disk instead."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScanReport report;
    report.SystemProblems = c.Problems;
    report.RunningAsRoot = c.Root;
    // A missing message becomes an empty text, so it shows up as an ordinary mismatch in the case
    // named by the trace.
    EXPECT_EQ(report.PermissionMessage().value_or(""), c.Message);
  }
  ScanReport empty;
  // With nothing but an empty drive in the report there must be no message at all.
  empty.SystemProblems = {problem("/dev/sdd", ENOMEDIUM)};
  EXPECT_FALSE(empty.PermissionMessage().has_value()) << "an empty drive is no lack of rights";
}

TEST_F(DeviceScanTest, ReportsAnImageThatCannotBeRead) {
  (void)layers_.Images().AddEntry((kSamples / "missing.img").string());
  const ScanReport report = devices_.Scan(options_);
  ASSERT_EQ(report.ImageProblems.size(), 1u);
  EXPECT_EQ(report.ImageProblems[0].Error.Code, ENOENT);
}

TEST_F(DeviceScanTest, ARescanStartsFromNothing) {
  (void)devices_.Scan(options_);
  // The first scan fills the list and meets the refused disk; without system devices, neither may
  // be left over from it.
  options_.IncludeSystemDevices = false;
  (void)devices_.Scan(options_);
  EXPECT_EQ(devices_.Count(), 0u);
  // The earlier refusal must not reach the new report either.
  EXPECT_FALSE(devices_.Scan(options_).PermissionMessage().has_value());
}

TEST(DeviceNames, SizesBelow1000MegabytesInMegabytesAboveInGigabytes) {
  struct Case {
    std::uint64_t Bytes;
    std::uint32_t BytesPerSector;
    const char* Size;
  };
  // The switch comes at 1000 MB although a gigabyte is 1024 MB, so 1000 MB reads 1000 / 1024 =
  // 0.98 GB, while 999 MB stays in megabytes. The last case holds 2097152 sectors; counted as 512
  // bytes each they would give 1 GB instead of 8.
  const Case cases[] = {
      {78165360ull * 512, 512, "   (37.27 GB)"}, {1000ull << 20, 512, "   (0.98 GB)"},
      {999ull << 20, 512, "   (999.00 MB)"},     {1474560, 512, "   (1.41 MB)"},
      {8ull << 30, 4096, "   (8.00 GB)"},  // 4096-byte sectors count as what they hold
  };
  test::MemoryOpener opener;
  test::ScriptedPrompts prompts;
  SectorLayers layers(prompts, opener.Opener());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Must be a reference, so that the settings below reach the registered disk. Its image stays
    // empty; the size comes from ReportedBytes alone.
    auto& disk = opener.Add("/img/" + std::to_string(i), {});
    disk.BytesPerSector = cases[i].BytesPerSector;
    disk.ReportedBytes = cases[i].Bytes;
    (void)layers.Images().AddEntry("/img/" + std::to_string(i));
  }
  SectorCache cache;
  test::SteppingClock clock(200);
  TDeviceList devices(layers, cache, clock);
  ScanOptions options;
  // Keeps the disks of the machine running the test out of the list, so index i matches case i.
  options.IncludeSystemDevices = false;
  (void)devices.Scan(options);
  ASSERT_EQ(devices.Count(), std::size(cases));
  for (std::size_t i = 0; i < devices.Count(); ++i) {
    // The name uses the last part of the path: "/img/0" becomes "disk image 0", with the size
    // added when the second argument is true.
    EXPECT_EQ(devices.GetDeviceName(i, true), "disk image " + std::to_string(i) + cases[i].Size);
    EXPECT_EQ(devices.GetDeviceName(i, false), "disk image " + std::to_string(i));
  }
}

}  // namespace
}  // namespace vestrand::disk
