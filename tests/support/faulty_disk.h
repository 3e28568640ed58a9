// A disk that fails chosen sectors with EIO, for end-to-end tests: an image served read-only
// through the tests' own FUSE file system (tests/faults/faulty_disk), which answers every read on
// its own and logs it. The disk is mounted while the object lives.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vestrand::test {

class FaultyDisk {
 public:
  struct Read {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    bool Failed = false;
  };

  // Serves image at Path(); bad and flaky are lists as faulty_disk takes them ("7,100-199",
  // "42:2": fails twice, then reads).
  FaultyDisk(const std::filesystem::path& image, const std::string& bad,
             const std::string& flaky = {}, std::uint32_t sectorSize = 512);
  ~FaultyDisk();
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Whether this machine can mount FUSE file systems at all (/dev/fuse opens).
  [[nodiscard]] static bool Available();

  // Whether the disk is mounted; Problem() says why not.
  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  // The failing disk, a read-only file.
  [[nodiscard]] std::filesystem::path Path() const { return mountPoint_ / "disk.img"; }

  // Every read since the disk was mounted (or since ForgetReads), in order.
  [[nodiscard]] std::vector<Read> Reads() const;
  void ForgetReads() const;
  // How often each sector was read (in reads that succeeded and in all), over Reads().
  [[nodiscard]] std::vector<int> ReadsPerSector(std::uint64_t sectors, bool successfulOnly) const;

 private:
  void Unmount();

  std::filesystem::path folder_;
  std::filesystem::path mountPoint_;
  std::filesystem::path log_;
  std::uint32_t sectorSize_;
  pid_t pid_ = -1;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace vestrand::test
