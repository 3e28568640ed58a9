/*
 * Checks that an exFAT boot region is accepted only when its fields and its checksum are both
 * sound, and that it can be recognised in the middle of a device. Most tests build a volume image
 * in memory, change bytes of its main region in place and hand the region to the checker. Whether
 * the checksum is rewritten after a change decides which of the two checks has to refuse it. The
 * last test reads through an opened device instead, where sector numbers are the device's and not
 * the volume's.
 */
#include "exfat/boot_region.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/exfat_engine.h"
#include "support/exfat_image_builder.h"
#include "support/image_builder.h"

namespace vestrand::exfat {
namespace {

using test::ExFatImage;
using test::StoreLittleEndian;

// The region is twelve sectors of the volume's own size, 6144 bytes at 512 and 49152 at 4096. The
// span points into the image, so a write through it changes the volume, and it is valid only while
// the image lives.
std::span<std::byte> MainRegion(ExFatImage& image) {
  return std::span(image.Image()).first(12ull * image.Layout().BytesPerSector);
}

TEST(ExFatBootRegion, AFreshRegionGivesItsGeometry) {
  ExFatImage image({.BytesPerSector = 1024, .SectorsPerCluster = 4, .ClusterCount = 3000});
  const auto layout = CheckBootRegion(MainRegion(image));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->BytesPerSector, 1024u);
  EXPECT_EQ(layout->SectorsPerCluster, 4u);
  EXPECT_EQ(layout->BytesPerCluster, 4096u);
  EXPECT_EQ(layout->ClusterCount, 3000u);
  EXPECT_EQ(layout->FatOffset, image.FatOffset());
  EXPECT_EQ(layout->ClusterHeapOffset, image.HeapOffset());
  EXPECT_EQ(layout->RootCluster, image.RootCluster());
  EXPECT_EQ(layout->ActiveFat(), 0u);
}

// Each damage makes the region unusable, whether it breaks a field's range or only the checksum.
TEST(ExFatBootRegion, DamagedRegionsAreRefused) {
  struct Case {
    const char* What;
    std::function<void(std::span<std::byte>)> Damage;
    bool FixChecksum;
  };
  // Rows with true get a matching checksum, so only the rule they name can refuse them. For
  // example, 512-byte sectors shifted by 17 make 64 MiB clusters; the two boot regions take
  // sectors 0 to 23, so a FAT at 12 lies inside them; one FAT sector holds 128 entries where 1000
  // clusters need 1002; valid clusters run from 2 to 1001, which rules out a root at 1 or 2000.
  const Case cases[] = {
      {"file system name", [](auto r) { r[3] = std::byte{'F'}; }, true},
      {"jump", [](auto r) { r[0] = std::byte{0xE9}; }, true},
      {"boot signature", [](auto r) { r[510] = std::byte{0}; }, true},
      {"must-be-zero field", [](auto r) { r[40] = std::byte{1}; }, true},
      {"sector shift 8", [](auto r) { r[108] = std::byte{8}; }, true},
      {"sector shift 13", [](auto r) { r[108] = std::byte{13}; }, true},
      {"cluster beyond 32 MiB", [](auto r) { r[109] = std::byte{17}; }, true},
      {"three FATs", [](auto r) { r[110] = std::byte{3}; }, true},
      {"FAT inside the boot regions", [](auto r) { StoreLittleEndian<std::uint32_t>(r, 80, 12); },
       true},
      {"heap overlapping the FAT", [](auto r) { StoreLittleEndian<std::uint32_t>(r, 88, 25); },
       true},
      {"FAT too short for its clusters", [](auto r) { StoreLittleEndian<std::uint32_t>(r, 84, 1); },
       true},
      {"clusters past the volume's end",
       [](auto r) { StoreLittleEndian<std::uint32_t>(r, 92, 0xFFFFFF00u); }, true},
      {"root folder cluster 1", [](auto r) { StoreLittleEndian<std::uint32_t>(r, 96, 1); }, true},
      {"root folder past the last cluster",
       [](auto r) { StoreLittleEndian<std::uint32_t>(r, 96, 2000); }, true},
      {"serial number changed, checksum not", [](auto r) { r[100] = std::byte{0x55}; }, false},
      {"extended boot sector changed, checksum not", [](auto r) { r[600] = std::byte{1}; }, false},
  };
  for (const Case& c : cases) {
    ExFatImage image({.ClusterCount = 1000});
    c.Damage(MainRegion(image));
    // Has to come after the damage, since the checksum is taken over the changed bytes. Without it
    // the rows would fail on the checksum and prove nothing about the field checks.
    if (c.FixChecksum) image.RewriteBootChecksum();
    EXPECT_FALSE(CheckBootRegion(MainRegion(image))) << c.What;
  }
}

TEST(ExFatBootRegion, FlagsAndPercentInUseAreOutsideTheChecksum) {
  // Two FATs are needed, because the flag set below names the second one as active.
  ExFatImage image({.NumberOfFats = 2});
  auto region = MainRegion(image);
  region[106] = std::byte{0x03};  // second FAT active, volume dirty
  region[112] = std::byte{42};
  const auto layout = CheckBootRegion(region);
  ASSERT_TRUE(layout) << "volume flags and the percentage change while a volume is used";
  EXPECT_EQ(layout->ActiveFat(), 1u);
  // No checksum is rewritten in this test, so the flags and the percentage pass while this byte,
  // right beside the flags, does not.
  region[104] = std::byte{0x02};  // the revision is covered
  EXPECT_FALSE(CheckBootRegion(region));
}

// The lost drive search meets a volume's main region and, twelve sectors on, its backup: both
// must lead to the volume's true start.
TEST(ExFatBootRegion, RecognisedAtAnySectorWithTheVolumesTrueStart) {
  for (const std::uint32_t sectorBytes : {512u, 4096u}) {
    ExFatImage volume({.BytesPerSector = sectorBytes, .SectorsPerCluster = 1, .ClusterCount = 500});
    const std::uint64_t before = 7;  // device sectors in front of the volume
    std::vector<std::byte> disk(before * 512, std::byte{0});
    disk.insert(disk.end(), volume.Image().begin(), volume.Image().end());
    test::ExFatEngine engine;
    (void)engine.OpenImage(disk, 512, before);
    disk::TDevice& device = engine.Device();
    // Device sectors are 512 bytes whatever the volume uses: the backup is at 7 + 12 = 19 for
    // 512-byte sectors and at 7 + 96 = 103 for 4096-byte ones.
    const std::uint64_t backup = before + 12ull * sectorBytes / 512;
    struct Case {
      std::uint64_t Sector;
      bool Found;
      bool FromBackup;
    };
    // Sector 8 lies inside the main region but is not its start, and sector 0 is blank. Found
    // through its backup, the volume must still be placed at sector 7.
    for (const Case& c : {Case{before, true, false}, Case{backup, true, true},
                          Case{before + 1, false, false}, Case{0, false, false}}) {
      const auto found = RecognizeBootRegion(device, c.Sector);
      ASSERT_EQ(found.has_value(), c.Found) << sectorBytes << " at " << c.Sector;
      if (!found) continue;
      EXPECT_EQ(found->BaseSector, before) << sectorBytes << " at " << c.Sector;
      EXPECT_EQ(found->FromBackup, c.FromBackup);
      EXPECT_EQ(found->Layout.BytesPerSector, sectorBytes);
    }
  }
}

}  // namespace
}  // namespace vestrand::exfat
