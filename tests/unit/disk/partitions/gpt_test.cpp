// GUID partition tables: the protective MBR, the used entries of the primary table, the fall back
// to the backup table when the primary is damaged, and headers whose fields cannot be believed.
#include "disk/partitions/gpt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string_view>

#include "disk/crc32.h"
#include "disk/partitions/mbr.h"
#include "support/engine_fixture.h"
#include "support/fixture_paths.h"
#include "support/image_builder.h"
#include "support/image_guard.h"

namespace vestrand::disk::partitions {

// GoogleTest finds this through the namespace of its argument when an expectation fails, so it has
// to stay outside the unnamed namespace below. The type bytes are printed in decimal, in disk
// order.
void PrintTo(const GptPartition& partition, std::ostream* out) {
  *out << "{" << partition.FirstSector << ".." << partition.LastSector << ", type";
  for (const std::byte b : partition.Type)
    *out << ' ' << std::to_integer<unsigned>(b);
  *out << "}";
}

namespace {

using test::StoreLittleEndian;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Optional;

constexpr std::string_view kEspType = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B";
constexpr std::string_view kBasicDataType = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
constexpr std::string_view kLinuxType = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";

// Header fields the tests change.
constexpr std::size_t kHeaderSize = 12, kHeaderCrc = 16, kMyLba = 24, kArrayLba = 72,
                      kEntryCount = 80, kEntrySize = 84;

// A GUID as text, in the byte order of the disk: the first three groups little-endian.
std::array<std::byte, 16> GuidBytes(std::string_view text) {
  std::array<std::byte, 16> bytes{};
  std::size_t at = 0;
  // Takes two digits per round: i++ in substr steps over the first and the loop's own ++i over the
  // second, while a dash uses up one round alone. Too many digits make bytes.at throw.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '-') continue;
    const std::string pair(text.substr(i++, 2));
    bytes.at(at++) = static_cast<std::byte>(std::stoul(pair, nullptr, 16));
  }
  // C12A7328-F81F-11D2 is first stored as C1 2A 73 28 F8 1F 11 D2; the three reversals turn that
  // into 28 73 2A C1 1F F8 D2 11. The last eight bytes keep the order of the text.
  std::reverse(bytes.begin(), bytes.begin() + 4);
  std::reverse(bytes.begin() + 4, bytes.begin() + 6);
  std::reverse(bytes.begin() + 6, bytes.begin() + 8);
  return bytes;
}

GptPartition Partition(std::uint64_t first, std::uint64_t last, std::string_view type) {
  return {first, last, GuidBytes(type)};
}

// One slot of an entry array; an empty type leaves the slot unused (all zeros).
struct Slot {
  std::string_view Type;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

// With the defaults an array takes 128 * 128 = 16384 bytes, which is 32 sectors of 512 or 4 of
// 4096. At 512 the primary array fills sectors 2 to 33 and the backup array 167 to 198, so sectors
// 34 to 166 are free for partitions at either size.
struct GptLayout {
  std::uint32_t SectorSize = 512;
  std::uint64_t Sectors = 200;
  std::uint32_t EntryCount = 128;
  std::uint32_t EntrySize = 128;
  std::vector<Slot> Entries;
  std::optional<std::vector<Slot>> BackupEntries = std::nullopt;  // unset: the same as Entries
  std::optional<std::uint64_t> BackupHeader = std::nullopt;       // unset: the last sector
};

// A disk as partitioning tools write it: a protective MBR, the primary header in sector 1 with its
// array from sector 2, and the backup array just before the backup header.
class GptDisk {
 public:
  static constexpr std::uint64_t kPrimary = 1;

  explicit GptDisk(GptLayout layout)
      : layout_(std::move(layout)), image_(layout_.Sectors * layout_.SectorSize) {
    WriteProtectiveMbr();
    const std::uint64_t backup = BackupHeader();
    const std::uint64_t backupArray = backup - ArraySectors();
    // The arrays go in before the headers, because WriteHeader stores a checksum over the array it
    // points to.
    WriteArray(kPrimary + 1, layout_.Entries);
    WriteArray(backupArray, layout_.BackupEntries.value_or(layout_.Entries));
    WriteHeader(kPrimary, backup, kPrimary + 1);
    WriteHeader(backup, kPrimary, backupArray);
  }

  [[nodiscard]] std::uint64_t BackupHeader() const {
    return layout_.BackupHeader.value_or(layout_.Sectors - 1);
  }
  [[nodiscard]] std::uint64_t BackupArray() const { return BackupHeader() - ArraySectors(); }
  [[nodiscard]] std::span<std::byte> Sector(std::uint64_t sector) {
    return std::span(image_).subspan(sector * layout_.SectorSize, layout_.SectorSize);
  }
  [[nodiscard]] const std::vector<std::byte>& Image() const { return image_; }

  // Sets a header field and signs the header again, so that the field is all that is wrong.
  template <std::unsigned_integral T>
  void SetHeaderField(std::uint64_t header, std::size_t offset, T value) {
    // The width of T decides how many bytes are overwritten, so it has to match the field: 64 bits
    // for kMyLba and kArrayLba, 32 for the sizes and the count.
    StoreLittleEndian(Sector(header), offset, value);
    Sign(header);
  }

  // A FAT12 volume labelled label at sector first, in the disk's sector size.
  void PutVolume(std::uint64_t first, const std::string& label) {
    test::FatLayout volume;
    volume.Bits = 12;
    volume.BytesPerSector = static_cast<std::uint16_t>(layout_.SectorSize);
    volume.SectorsPerCluster = 1;
    volume.RootEntries = 16;
    volume.ClusterCount = 20;
    volume.VolumeLabel = label;
    const test::FatImage image(volume);
    std::ranges::copy(image.Image(), Sector(first).begin());
  }

 private:
  [[nodiscard]] std::uint64_t ArraySectors() const {
    // Multiplied in 64 bits, so that a large count and size cannot wrap.
    const std::uint64_t bytes = std::uint64_t{layout_.EntryCount} * layout_.EntrySize;
    // Rounds up to whole sectors: one entry of 128 bytes gives (128 + 511) / 512 = 1, and an array
    // without entries gives 0.
    return (bytes + layout_.SectorSize - 1) / layout_.SectorSize;
  }
  [[nodiscard]] std::span<std::byte> Array(std::uint64_t first) {
    // Covers exactly the entries, not the rest of the last sector, since this is also the range
    // the array checksum is computed over.
    return std::span(image_).subspan(first * layout_.SectorSize,
                                     std::size_t{layout_.EntryCount} * layout_.EntrySize);
  }

  void WriteProtectiveMbr() {
    const auto mbr = Sector(0);
    // The first MBR entry starts at byte 446, with its type at 4, its first sector at 8 and its
    // sector count at 12. Type 0xEE from sector 1 with the largest count makes the whole disk look
    // taken to tools that know no GPT.
    mbr[446 + 4] = std::byte{0xEE};
    StoreLittleEndian<std::uint32_t>(mbr, 446 + 8, 1);
    StoreLittleEndian<std::uint32_t>(mbr, 446 + 12, 0xFFFFFFFF);
    // The boot signature stays at bytes 510 and 511 even when the sector has 4096 bytes.
    mbr[510] = std::byte{0x55};
    mbr[511] = std::byte{0xAA};
  }

  void WriteArray(std::uint64_t first, const std::vector<Slot>& slots) {
    const auto array = Array(first);
    // Slots beyond EntryCount are dropped, so a layout with a count of 0 may still list entries.
    for (std::size_t i = 0; i < std::min<std::size_t>(slots.size(), layout_.EntryCount); ++i) {
      // Skipping leaves zeros but still uses up the index, so later entries keep their slot
      // number.
      if (slots[i].Type.empty()) continue;
      const auto entry = array.subspan(i * layout_.EntrySize, layout_.EntrySize);
      std::ranges::copy(GuidBytes(slots[i].Type), entry.begin());
      entry[16] = static_cast<std::byte>(i + 1);  // the partition's own GUID
      // Both bounds are sector numbers and the last one is included: 90 to 113 is 24 sectors.
      StoreLittleEndian(entry, 32, slots[i].First);
      StoreLittleEndian(entry, 40, slots[i].Last);
    }
  }

  void WriteHeader(std::uint64_t at, std::uint64_t alternate, std::uint64_t arrayLba) {
    const auto header = Sector(at);
    std::ranges::copy(std::string_view("EFI PART"), reinterpret_cast<char*>(header.data()));
    StoreLittleEndian<std::uint32_t>(header, 8, 0x00010000);
    // The header's length in bytes, which Sign reads back to know how much to cover.
    StoreLittleEndian<std::uint32_t>(header, kHeaderSize, 92);
    StoreLittleEndian(header, kMyLba, at);
    StoreLittleEndian(header, 32, alternate);
    StoreLittleEndian(header, 40, kPrimary + 1 + ArraySectors());  // first usable
    StoreLittleEndian(header, 48, BackupArray() - 1);              // last usable
    header[56] = std::byte{0x42};                                  // disk GUID
    StoreLittleEndian(header, kArrayLba, arrayLba);
    StoreLittleEndian(header, kEntryCount, layout_.EntryCount);
    StoreLittleEndian(header, kEntrySize, layout_.EntrySize);
    StoreLittleEndian(header, 88, disk::Crc32(Array(arrayLba)));
    // Comes last, as the header checksum covers the fields stored above.
    Sign(at);
  }

  void Sign(std::uint64_t at) {
    const auto header = Sector(at);
    // The checksum is defined with its own field as zero. Without this, signing a header a second
    // time would include the old value.
    StoreLittleEndian<std::uint32_t>(header, kHeaderCrc, 0);
    // The length comes from the header itself, so a changed size field is honoured. It is capped
    // at the sector: 0x10000 in a 512-byte sector covers 512 bytes.
    const auto size = test::LoadLittleEndian<std::uint32_t>(header, kHeaderSize);
    StoreLittleEndian(header, kHeaderCrc,
                      disk::Crc32(header.first(std::min<std::size_t>(size, header.size()))));
  }

  // Must stay declared before image_, whose size the constructor computes from it.
  GptLayout layout_;
  std::vector<std::byte> image_;
};

// Three partitions, out of disk order, between unused slots.
const std::vector<Slot> kSlots = {{kBasicDataType, 90, 113}, {}, {kEspType, 40, 63}, {}, {},
                                  {kLinuxType, 120, 129}};
// Kept in slot order, not disk order: a reader that sorted by first sector would put 40 before 90
// and fail.
const std::vector<GptPartition> kPartitions = {Partition(90, 113, kBasicDataType),
                                               Partition(40, 63, kEspType),
                                               Partition(120, 129, kLinuxType)};
// What the backup table of the damage tests lists instead, so a test can tell which was read.
const std::vector<Slot> kBackupSlots = {{kBasicDataType, 90, 113}};
const std::vector<GptPartition> kBackupPartitions = {Partition(90, 113, kBasicDataType)};

// The disk opened on a test engine, with its reads from now on recorded.
struct OpenDisk {
  test::TestEngine Engine;
  test::MemoryDisk* Memory = nullptr;

  explicit OpenDisk(const GptDisk& disk, std::uint32_t sectorSize) {
    Memory = &Engine.OpenImage(disk.Image(), sectorSize, true);
    // Forgets whatever opening the image has read, so that Reads shows just what the test itself
    // causes.
    Memory->Reads.clear();
  }
  [[nodiscard]] disk::TDevice& Device() { return Engine.Devices().Items(0); }
};

// The volume label in a FAT12/16 boot sector at sector of the device.
std::string LabelAt(disk::TDevice& device, std::uint64_t sector) {
  std::vector<std::byte> boot(device.BytesPerSector);
  // This text has 10 characters and a label 11, so a failed read can never pass for the expected
  // label.
  if (!device.ReadSectors(static_cast<std::int64_t>(sector), 1, boot, false)) return "unreadable";
  std::string label;
  // The label field is 11 bytes at offset 43, padded with spaces, which is why the tests expect
  // "EFI" followed by eight of them.
  for (std::size_t i = 43; i < 43 + 11; ++i)
    label += static_cast<char>(boot[i]);
  return label;
}

class GptSectorSizes : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(GptSectorSizes, UsedEntriesComeInEntryOrderAndStartOnTheirVolumes) {
  GptDisk disk({.SectorSize = GetParam(), .Entries = kSlots});
  // Volumes at two of the partitions check that the sector numbers count in the device's own
  // sectors: sector 40 is byte 20480 at 512 but byte 163840 at 4096.
  disk.PutVolume(40, "EFI");
  disk.PutVolume(90, "DATA");
  OpenDisk open(disk, GetParam());
  ASSERT_EQ(open.Device().BytesPerSector, GetParam());
  const auto partitions = ReadGptPartitions(open.Device());
  EXPECT_THAT(partitions, Optional(ElementsAreArray(kPartitions)));
  EXPECT_EQ(LabelAt(open.Device(), 40), "EFI        ");
  EXPECT_EQ(LabelAt(open.Device(), 90), "DATA       ");
}

// What goes wrong with the tables, and which of them is then read.
enum class Expect { Primary, Backup, Nothing };
struct Damage {
  const char* Name;
  // Runs before the disk is opened. It may change the image or note unreadable sectors; of the
  // MemoryDisk only BadSectors is used afterwards.
  std::function<void(GptDisk&, test::MemoryDisk&)> Apply;
  Expect Result;
  // With 150 the last sector, 199, stays all zeros, so a reader that looks for the backup there
  // finds no header.
  std::optional<std::uint64_t> BackupHeader = std::nullopt;  // unset: the last sector
};

// Does not sign again, unlike SetHeaderField, so the checksum over this byte no longer fits.
// Offset 56 of a header is in the disk GUID, where any value is possible and the checksum alone
// gives the change away.
void FlipByte(GptDisk& disk, std::uint64_t sector, std::size_t offset) {
  disk.Sector(sector)[offset] ^= std::byte{0x01};
}

// PrimaryArrayCrc flips byte 1000 % 512 = 488 of sector 2. That is in slot 3 (bytes 384 to 511),
// which is unused, so the listed partitions still look right and just the checksum over the whole
// array tells. PrimaryMyLba is signed again, so there the wrong sector number is the sole clue.
const Damage kDamages[] = {
    {"Intact", [](GptDisk&, test::MemoryDisk&) {}, Expect::Primary},
    {"PrimaryHeaderCrc", [](GptDisk& d, test::MemoryDisk&) { FlipByte(d, 1, 56); }, Expect::Backup},
    {"PrimarySignature", [](GptDisk& d, test::MemoryDisk&) { FlipByte(d, 1, 0); }, Expect::Backup},
    {"PrimaryMyLba",
     [](GptDisk& d, test::MemoryDisk&) { d.SetHeaderField<std::uint64_t>(1, kMyLba, 2); },
     Expect::Backup},
    {"PrimaryArrayCrc", [](GptDisk& d, test::MemoryDisk&) { FlipByte(d, 2, 1000 % 512); },
     Expect::Backup},
    {"PrimaryArrayUnreadable", [](GptDisk&, test::MemoryDisk& m) { m.BadSectors.insert(2); },
     Expect::Backup},
    {"PrimaryHeaderUnreadable", [](GptDisk&, test::MemoryDisk& m) { m.BadSectors.insert(1); },
     Expect::Backup},
    // A disk copied onto a bigger one: the primary header knows where its backup is.
    {"PrimaryArrayCrcBackupBeforeTheEnd", [](GptDisk& d, test::MemoryDisk&) { FlipByte(d, 2, 3); },
     Expect::Backup, 150},
    // Without an intact primary header only the last sector is looked at.
    {"PrimaryHeaderCrcBackupBeforeTheEnd",
     [](GptDisk& d, test::MemoryDisk&) { FlipByte(d, 1, 56); }, Expect::Nothing, 150},
    {"BothHeaders",
     [](GptDisk& d, test::MemoryDisk&) {
       FlipByte(d, 1, 56);
       FlipByte(d, d.BackupHeader(), 56);
     },
     Expect::Nothing},
    {"PrimaryHeaderAndBackupArray",
     [](GptDisk& d, test::MemoryDisk&) {
       FlipByte(d, 1, 56);
       FlipByte(d, d.BackupArray(), 0);
     },
     Expect::Nothing},
    {"PrimaryArrayAndBackupHeader",
     [](GptDisk& d, test::MemoryDisk&) {
       // The primary header stays intact and still names the backup, whose signature is then
       // broken as well.
       FlipByte(d, 2, 0);
       FlipByte(d, d.BackupHeader(), 0);
     },
     Expect::Nothing},
    {"BackupHeaderAtSectorOne",
     [](GptDisk& d, test::MemoryDisk&) {
       FlipByte(d, 2, 0);
       // Signed again, so the checksum of the backup header holds and it is turned down for
       // claiming to be in another sector than the one it was read from.
       d.SetHeaderField<std::uint64_t>(d.BackupHeader(), kMyLba, 1);
     },
     Expect::Nothing},
};

TEST_P(GptSectorSizes, ADamagedPrimaryTableGivesWayToTheBackup) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.Name);
    // Built anew for each damage, since Apply changes the image for good. The backup lists one
    // partition instead of three, which tells the two tables apart.
    GptDisk disk({.SectorSize = GetParam(),
                  .Entries = kSlots,
                  .BackupEntries = kBackupSlots,
                  .BackupHeader = damage.BackupHeader});
    // The real memory disk exists only once the image is opened, after the damage is done, so bad
    // sectors are collected here and carried over below.
    test::MemoryDisk scratch;
    damage.Apply(disk, scratch);
    OpenDisk open(disk, GetParam());
    // Set after opening, so that the bad sectors are first met by ReadGptPartitions and not while
    // the disk is being opened.
    open.Memory->BadSectors = scratch.BadSectors;
    const auto partitions = ReadGptPartitions(open.Device());
    switch (damage.Result) {
      case Expect::Primary:
        EXPECT_THAT(partitions, Optional(ElementsAreArray(kPartitions)));
        break;
      case Expect::Backup:
        EXPECT_THAT(partitions, Optional(ElementsAreArray(kBackupPartitions)));
        break;
      case Expect::Nothing:
        EXPECT_EQ(partitions, std::nullopt);
        break;
    }
  }
}

// Header fields no partitioning tool writes, correctly signed in both headers: the table is not
// believed, and nothing past the header sectors is read.
TEST_P(GptSectorSizes, ImplausibleHeadersAreRejectedWithoutReadingTheirArrays) {
  struct Case {
    const char* Name;
    std::size_t Offset;
    std::uint64_t Value;
    bool Wide;  // a 64-bit field
  };
  // The values get round simple checks. 0xFFFFFF80 is a multiple of 128, so just its size is
  // wrong. An array at 199 starts on the disk but runs off its end. 0xFFFFFFFFFFFFFFF0 plus 32
  // array sectors wraps round to 16, which would seem to lie on the disk.
  const Case cases[] = {
      {"HugeEntryCount", kEntryCount, 0xFFFFFFFF, false},
      {"EntrySizeZero", kEntrySize, 0, false},
      {"EntrySizeBelow128", kEntrySize, 64, false},
      {"EntrySizeNotAMultipleOf128", kEntrySize, 200, false},
      {"HugeEntrySize", kEntrySize, 0xFFFFFF80, false},
      {"HeaderSizeBelow92", kHeaderSize, 91, false},
      {"HeaderSizeBeyondTheSector", kHeaderSize, 0x10000, false},
      {"ArrayPastTheEnd", kArrayLba, 199, true},
      {"ArrayFarPastTheEnd", kArrayLba, 0xFFFFFFFFFFFFFFF0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GptDisk disk({.SectorSize = GetParam(), .Entries = kSlots});
    // Both headers get the bad value; otherwise the other table would step in and the result would
    // not be empty.
    for (const std::uint64_t header : {GptDisk::kPrimary, disk.BackupHeader()}) {
      if (c.Wide) {
        disk.SetHeaderField(header, c.Offset, c.Value);
      } else {
        // Narrowed to 32 bits, because a 64-bit store at kEntryCount (80) would run over
        // kEntrySize (84) too.
        disk.SetHeaderField(header, c.Offset, static_cast<std::uint32_t>(c.Value));
      }
    }
    OpenDisk open(disk, GetParam());
    EXPECT_EQ(ReadGptPartitions(open.Device()), std::nullopt);
    // The default array has 16384 bytes, more than either sector size, so reading one in a single
    // piece would show up here.
    for (const auto& read : open.Memory->Reads)
      EXPECT_LE(read.Size, GetParam());
  }
}

// Names the runs after their sector size, so a failure shows 512 or 4096 instead of an index.
INSTANTIATE_TEST_SUITE_P(Gpt, GptSectorSizes, ::testing::Values(512u, 4096u),
                         [](const auto& size) { return std::to_string(size.param); });

TEST(Gpt, EntryArraysOfUpToOneMiBAreRead) {
  struct Case {
    std::uint32_t Count;
    std::uint32_t Size;
    bool Read;
  };
  // 8192 * 128 and 4096 * 256 are exactly 1048576 bytes and are still accepted. One entry more,
  // 8193 * 128 = 1048704 or 2049 * 512 = 1049088, is refused.
  for (const Case c : {Case{0, 128, true}, Case{1, 128, true}, Case{8192, 128, true},
                       Case{4096, 256, true}, Case{8193, 128, false}, Case{2049, 512, false}}) {
    SCOPED_TRACE(testing::Message() << c.Count << " entries of " << c.Size << " bytes");
    // Room for two arrays of just over 1 MiB, so that only their size can stop them.
    GptDisk disk({.Sectors = 4400,
                  .EntryCount = c.Count,
                  .EntrySize = c.Size,
                  .Entries = {{kEspType, 2060, 2079}}});
    // The largest arrays take 2049 sectors, 2 to 2050 and 2350 to 4398, so the partition at 2060
    // to 2079 lies clear of both.
    OpenDisk open(disk, 512);
    const auto partitions = ReadGptPartitions(open.Device());
    if (!c.Read) {
      EXPECT_EQ(partitions, std::nullopt);
    } else if (c.Count == 0) {
      // A valid table without entries gives an empty list, which differs from nullopt, the answer
      // when no table is believed.
      EXPECT_THAT(partitions, Optional(ElementsAre()));
    } else {
      EXPECT_THAT(partitions, Optional(ElementsAre(Partition(2060, 2079, kEspType))));
    }
  }
}

TEST(Gpt, WideEntriesAndSectorsBeyondFourBillionAreRead) {
  // Needs 33 bits: cut down to 32 it would become 0x23456789 and the comparison below would fail.
  constexpr std::uint64_t kFar = 0x1'2345'6789;
  GptDisk disk({.EntryCount = 64,
                .EntrySize = 256,
                .Entries = {{kLinuxType, kFar, kFar + 999}, {kEspType, 40, 63}}});
  test::TestEngine engine;
  test::MemoryDisk& memory = engine.OpenImage(disk.Image(), 512, true);
  // The same first sectors on a disk that reports 16 TiB.
  memory.ReportedBytes = std::uint64_t{1} << 44;
  disk::ScanOptions options;
  options.IncludeSystemDevices = false;
  (void)engine.Devices().Scan(options);
  // Stops here if the new size was not taken up, since the far entry would then be left out for
  // starting past the end.
  ASSERT_EQ(engine.Devices().Items(0).SizeInSectors, std::uint64_t{1} << 35);
  EXPECT_THAT(
      ReadGptPartitions(engine.Devices().Items(0)),
      Optional(ElementsAre(Partition(kFar, kFar + 999, kLinuxType), Partition(40, 63, kEspType))));
}

TEST(Gpt, EntriesThatDescribeNoReadableSectorsAreLeftOut) {
  // The disk has sectors 0 to 199. The first entry ends before it starts and the second starts
  // just past the end. The third starts on the last sector and is kept, with its end still at 300
  // and not cut to the disk.
  GptDisk disk({.Entries = {{kEspType, 50, 49}, {kEspType, 200, 210}, {kEspType, 199, 300}}});
  OpenDisk open(disk, 512);
  EXPECT_THAT(ReadGptPartitions(open.Device()),
              Optional(ElementsAre(Partition(199, 300, kEspType))));
}

TEST(Gpt, AProtectiveEntryNeedsTheBootSignature) {
  struct Case {
    const char* Name;
    std::size_t Entry;
    std::uint8_t Type;
    bool Signed;
    bool Expected;
  };
  for (const Case c :
       {Case{"FirstEntry", 0, 0xEE, true, true},
        Case{"LastEntryOfAHybridTable", 3, 0xEE, true, true},
        Case{"Unsigned", 0, 0xEE, false, false}, Case{"FatEntry", 0, 0x0C, true, false},
        Case{"EfiSystemTypeIsNotProtective", 0, 0xEF, true, false}}) {
    SCOPED_TRACE(c.Name);
    std::vector<std::byte> mbr(512);
    // Entries are 16 bytes long, so entry 3 starts at 494 and has its type at 498. That case fails
    // if the search stops at the first entry.
    mbr[446 + 16 * c.Entry + 4] = std::byte{c.Type};
    if (c.Signed) {
      mbr[510] = std::byte{0x55};
      mbr[511] = std::byte{0xAA};
    }
    EXPECT_EQ(HasProtectiveMbr(mbr), c.Expected);
    if (c.Expected) {
      // 511 bytes cut off the final 0xAA, so the signature cannot be checked and the answer has to
      // be no.
      EXPECT_FALSE(HasProtectiveMbr(std::span(mbr).first(511))) << "too short";
    }
  }
}

// Disks partitioned by sfdisk and fdisk, and the MBR sample disk, which has no GPT.
TEST(Gpt, TablesWrittenByPartitioningTools) {
  struct Case {
    std::filesystem::path Image;
    std::uint32_t SectorSize;
    std::optional<std::vector<GptPartition>> Expected;
  };
  const Case cases[] = {
      {test::kTestImages / "gpt.img", 512,
       std::vector{Partition(2048, 34815, kEspType), Partition(34816, 51199, kLinuxType),
                   Partition(51200, 198655, kBasicDataType)}},
      {test::kTestImages / "gpt-4096.img", 4096,
       std::vector{Partition(256, 70255, kBasicDataType)}},
      {test::kSampleDisk, 512, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image.filename());
    test::ImageGuard guard({c.Image});
    test::TestEngine engine;
    engine.OpenImageFile(c.Image);
    disk::TDevice& device = engine.Devices().Items(0);
    // OpenImageFile is given no sector size, so the engine has to find it. With a wrong one,
    // sector 1 would be looked for at the wrong byte, 512 instead of 4096 for the second image.
    ASSERT_EQ(device.BytesPerSector, c.SectorSize);
    std::vector<std::byte> mbr(device.BytesPerSector);
    ASSERT_TRUE(device.ReadSectors(0, 1, mbr, false));
    // The sample disk has neither a protective entry nor a GPT, so one optional answers both
    // checks.
    EXPECT_EQ(HasProtectiveMbr(mbr), c.Expected.has_value());
    EXPECT_EQ(ReadGptPartitions(device), c.Expected);
  }
}

}  // namespace
}  // namespace vestrand::disk::partitions
