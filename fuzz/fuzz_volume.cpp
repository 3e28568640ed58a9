// An image that is one FAT volume: every item below Root and Deleted is named and every file is
// read, as consecutive clusters and along its chain.
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vestrand::fuzz;
  FuzzEngine engine({data, size});
  if (vestrand::disk::TDevice* device = engine.OpenDevice()) {
    engine.AddDrives(*device, false);
    engine.WalkAllDrives(WalkFiles::ReadData, WalkTops::RootAndDeleted);
  }
  return 0;
}
