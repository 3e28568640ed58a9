// Where the images built by the fixture scripts are, in the build tree.
#pragma once

#include <filesystem>

namespace vestrand::test {

inline const std::filesystem::path kFixtureDir = VESTRAND_FIXTURE_DIR;
inline const std::filesystem::path kSamples = kFixtureDir / "samples";
inline const std::filesystem::path kSampleFloppy = kSamples / "floppy-fat12.img";
inline const std::filesystem::path kSampleFat16 = kSamples / "volume-fat16.img";
inline const std::filesystem::path kSampleDisk = kSamples / "disk-mbr.img";
inline const std::filesystem::path kTestImages = kFixtureDir / "test-images";
// Files of the formats the content checks know, made by the real tools (make-format-samples).
inline const std::filesystem::path kFormatSamples = kFixtureDir / "formats";
// Volumes formatted again with another cluster size or FAT type (make-reformat-images).
inline const std::filesystem::path kReformatImages = kFixtureDir / "reformat-images";
inline const std::filesystem::path kExFatImages = kFixtureDir / "exfat-images";

}  // namespace vestrand::test
