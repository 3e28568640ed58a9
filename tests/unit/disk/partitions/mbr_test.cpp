// The master boot record walk: every partition of the table and of the extended chain, whatever
// its type, with its first sector counted from the disk's start; chains that loop or lead off the
// disk end.
#include "disk/partitions/mbr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/engine_fixture.h"
#include "support/image_builder.h"

namespace vestrand::disk::partitions {

void PrintTo(const MbrPartition& partition, std::ostream* out) {
  *out << "{type " << unsigned{partition.Type} << " at " << partition.FirstSector << ", "
       << partition.SectorCount << " sectors}";
}

namespace {

using test::WritePartitionTable;

struct WalkCase {
  std::string Name;
  std::function<void(std::vector<std::byte>&)> WriteTables;
  std::vector<MbrPartition> Expected;
};

class MbrWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MbrWalk, ListsEveryPartitionOnceInTableOrder) {
  std::vector<std::byte> disk(4000 * 512);
  GetParam().WriteTables(disk);
  test::TestEngine engine;
  engine.OpenImage(disk, 512, true);
  EXPECT_EQ(ReadMbrPartitions(engine.Devices().Items(0)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, MbrWalk,
    ::testing::Values(
        WalkCase{"PrimaryOnly",
                 [](auto& disk) {
                   WritePartitionTable(disk, 0, {{0x0C, 100, 300}, {0x83, 500, 9}});
                 },
                 {{0x0C, 100, 300}, {0x83, 500, 9}}},
        // Logical partitions count from their own record; links from the outermost extended
        // partition. The second record links back to the first.
        WalkCase{"ExtendedChainAfterItsTable",
                 [](auto& disk) {
                   WritePartitionTable(disk, 0, {{0x0F, 1000, 2000}, {0x0C, 100, 300}});
                   WritePartitionTable(disk, 1000, {{0x06, 10, 300}, {0x05, 500, 400}});
                   WritePartitionTable(disk, 1500, {{0x01, 20, 300}, {0x05, 0, 400}});
                 },
                 {{0x0C, 100, 300}, {0x06, 1010, 300}, {0x01, 1520, 300}}},
        WalkCase{"RecordThatLinksToItself",
                 [](auto& disk) {
                   WritePartitionTable(disk, 0, {{0x05, 1000, 2000}});
                   WritePartitionTable(disk, 1000, {{0x07, 5, 50}, {0x05, 0, 400}});
                 },
                 {{0x07, 1005, 50}}},
        WalkCase{"LinkPastTheDisk",
                 [](auto& disk) {
                   WritePartitionTable(disk, 0, {{0x0E, 64, 100}, {0x05, 0xFFFFFF00, 10}});
                 },
                 {{0x0E, 64, 100}}}),
    [](const ::testing::TestParamInfo<WalkCase>& param) { return param.param.Name; });

}  // namespace
}  // namespace vestrand::disk::partitions
