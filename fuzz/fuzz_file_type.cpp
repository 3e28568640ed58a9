// The bytes of one cluster, as the lost data scan hands them to file type detection.
#include "fuzz_engine.h"
#include "recovery/file_type.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)vestrand::recovery::DetectFileType(std::as_bytes(std::span(data, size)));
  return 0;
}
