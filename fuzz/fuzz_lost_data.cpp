// An image that is one FAT volume: the lost data scan over all of its clusters, then every lost
// folder and file it found is walked and read.
#include "fuzz_engine.h"
#include "recovery/lost_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vestrand::fuzz;
  FuzzEngine engine({data, size});
  vestrand::disk::TDevice* device = engine.OpenDevice();
  if (device == nullptr) return 0;
  engine.AddDrives(*device, false);
  for (std::size_t i = 0; i < engine.Drives().Count(); ++i) {
    vestrand::fat::TFATdrive* fatDrive = engine.Drives().FatDrive(i);
    if (fatDrive == nullptr) continue;  // exFAT volumes have their own target
    vestrand::fat::TFATdrive& drive = *fatDrive;
    if (drive.Lost() == nullptr) continue;  // the boot sector could not be read
    vestrand::recovery::FindLostData(drive, {2, drive.Geometry().ClusterCount + 1},
                                     engine.Progress());
    engine.WalkTree(*drive.Lost(), WalkFiles::ReadData);
  }
  return 0;
}
