// A whole disk: its partition tables, then the search for lost drives over all of its sectors,
// then every drive found is walked from its root and its files read.
#include "fuzz_engine.h"
#include "recovery/lost_drives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vestrand::fuzz;
  FuzzEngine engine({data, size});
  vestrand::disk::TDevice* device = engine.OpenDevice();
  if (device == nullptr) return 0;
  engine.AddDrives(*device, true);
  vestrand::recovery::FindLostDrives(*device, engine.Drives(), {0, device->SizeInSectors - 1},
                                     engine.Progress());
  engine.WalkAllDrives(WalkFiles::ReadData, WalkTops::RootOnly);
  return 0;
}
