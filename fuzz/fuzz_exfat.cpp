// An image that is one exFAT volume: it is opened (the backup boot region standing in for a
// damaged main one), every item below Root and Deleted is named and every file is read in each
// reading mode, the lost data scan runs over every cluster and its finds are walked and read, and
// boot regions are looked for where the lost drive search would meet them.
#include <algorithm>

#include "exfat/boot_region.h"
#include "exfat/exfat_drive.h"
#include "exfat/exfat_items.h"
#include "fuzz_engine.h"
#include "recovery/lost_data.h"

namespace {

using namespace vestrand;

void Walk(fuzz::FuzzEngine& engine, disk::TCustomDirectory& top, bool includeDeleted) {
  std::size_t items = 0;
  const std::size_t mostItems = engine.MostItemsPerWalk();
  top.ForEachItem(
      [&](disk::TCustomItem& item) {
        (void)item.GetPath(&top);
        (void)item.DisplayName();
        if (auto* file = dynamic_cast<disk::TCustomFile*>(&item)) {
          for (const std::uint8_t mode :
               {exfat::reading_mode::kConsecutive, exfat::reading_mode::kAsRecorded,
                exfat::reading_mode::kSkipInUse}) {
            engine.ReadStream(*file, mode);
          }
        }
        return ++items < mostItems;
      },
      includeDeleted, true, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzEngine engine({data, size});
  disk::TDevice* device = engine.OpenDevice();
  if (device == nullptr) return 0;
  for (const std::uint64_t sector : {std::uint64_t{0}, std::uint64_t{12}, std::uint64_t{96}}) {
    (void)exfat::RecognizeBootRegion(*device, sector);
  }
  exfat::TExFATdrive drive(engine.Context());
  drive.Device = device;
  drive.SectorCount = device->SizeInSectors;
  if (!drive.Open(true)) return 0;
  Walk(engine, *drive.Root(), false);
  Walk(engine, *drive.Deleted(), true);
  recovery::FindLostData(drive, 2, drive.DataClusters() + 1, engine.Progress());
  Walk(engine, *drive.Lost(), false);
  return 0;
}
