// The FAT items and drive behind the operations of the abstract model that the CLI and the window
// use for every file system alike.
#include <memory>

#include "fat/fat_items.h"
#include "fat/file_content.h"

namespace vestrand::fat {
namespace {

// A TFATStream seen through the model's stream interface.
class FatFileStream final : public disk::TFileStream {
 public:
  FatFileStream(TFATdrive& drive, std::uint8_t fatMode, std::uint32_t size,
                std::uint32_t firstCluster)
      : stream_(drive, fatMode, size, firstCluster) {}

  [[nodiscard]] std::size_t Read(std::span<std::byte> buffer) override {
    if (stream_.Position() < 0 || stream_.Position() >= std::int64_t{stream_.Size()}) return 0;
    return stream_.Read(buffer);
  }
  std::int64_t Seek(std::int64_t offset, disk::StreamOrigin origin) override {
    switch (origin) {
      case disk::StreamOrigin::Begin:
        return stream_.Seek(offset, SeekOrigin::Begin);
      case disk::StreamOrigin::Current:
        return stream_.Seek(offset, SeekOrigin::Current);
      case disk::StreamOrigin::End:
        return stream_.Seek(offset, SeekOrigin::End);
    }
    return stream_.Position();
  }
  [[nodiscard]] std::int64_t Position() const override { return stream_.Position(); }
  [[nodiscard]] std::uint64_t Size() const override { return stream_.Size(); }

 private:
  TFATStream stream_;
};

}  // namespace

std::unique_ptr<disk::TFileStream> TFATFile::OpenStream(std::uint8_t mode) {
  return std::make_unique<FatFileStream>(FatDrive(), mode, Size, FirstCluster);
}

std::optional<disk::FolderPlace> TFATDirectory::PlaceOnDisk() const {
  // Lost and Searched are in memory only; every other folder starts at a cluster or, the fixed
  // root region of FAT12/16, at a sector.
  // The place is the folder's first sector on the device: the folders of an earlier layout of the
  // volume (old_layout.h) count their clusters in another geometry over the same sectors.
  if (FirstCluster == 0 && FirstSector == 0) return std::nullopt;
  const TFATdrive& drive = FatDrive();
  const std::int64_t sector = FirstCluster != 0 ? drive.ClusterToSector(FirstCluster) : FirstSector;
  return disk::FolderPlace{0, drive.BaseSector + sector};
}

std::string TFATdrive::FileSystemName() const {
  switch (geometry_.FATType) {
    case FatType::Fat12:
      return "FAT12";
    case FatType::Fat16:
      return "FAT16";
    case FatType::Fat32:
      return "FAT32";
    case FatType::Unknown:
      break;
  }
  return {};
}

}  // namespace vestrand::fat
