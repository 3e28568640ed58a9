/*
 * Opens one exFAT volume from an image and gives tests ways to reach its items and data. Both open
 * methods put the image in the engine's list and end in OpenDrive, which scans the devices and
 * builds the drive on the first of them. The lookup functions start from a folder of that drive
 * and read folders only when they have not been read yet; ReadStream and FilesBelow work on the
 * general file and directory types.
 */
#include "support/exfat_engine.h"

#include "disk/device.h"

namespace vestrand::test {

ExFatEngine::ExFatEngine()
    : engine_({.Prompts = Prompts,
               .Debug = Log,
               .Opener = memory_.OpenerWithFiles(),
               .Clock = clock_}) {}

exfat::TExFATdrive& ExFatEngine::OpenDrive(std::uint32_t sectorSize, std::uint64_t first) {
  disk::ScanOptions options;
  options.IncludeSystemDevices = false;
  options.ImageSectorSize = sectorSize;
  // The drive points to a device of the last scan, so it is let go before the devices are scanned
  // again.
  drive_.reset();
  (void)engine_.Devices().Scan(options);
  drive_ = std::make_unique<exfat::TExFATdrive>(engine_.Context());
  disk::TDevice& device = Device();
  drive_->Device = &device;
  drive_->BootSector = drive_->BaseSector = static_cast<std::int64_t>(first);
  // With first 2048 on a device of 10000 sectors the volume gets 7952 sectors; first must not lie
  // past the device's end.
  drive_->SectorCount = device.SizeInSectors - first;
  // The drive is returned even when Open fails, so a test must look at Opened before it relies on
  // the volume.
  Opened = drive_->Open(false);
  return *drive_;
}

exfat::TExFATdrive& ExFatEngine::OpenImageFile(const std::filesystem::path& path,
                                               std::uint32_t imageSectorSize, std::uint64_t first) {
  (void)engine_.Layers().Images().AddEntry(path.string());
  return OpenDrive(imageSectorSize, first);
}

exfat::TExFATdrive& ExFatEngine::OpenImage(std::vector<std::byte> image,
                                           std::uint32_t deviceSectorSize, std::uint64_t first) {
  memoryName_ = "memory:exfat";
  memory_.Add(memoryName_, DiskOf(std::move(image), deviceSectorSize));
  (void)engine_.Layers().Images().AddEntry(memoryName_);
  return OpenDrive(deviceSectorSize, first);
}

disk::TCustomItem* ExItemAt(exfat::TExFATDirectory& top, std::string_view path) {
  disk::TCustomItem* item = &top;
  const bool includeDeleted = &top == top.Drive->DeletedDir.get();
  while (!path.empty() && item != nullptr) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The cast is to the general directory type, so the walk does not depend on each folder being
    // a TExFATDirectory.
    auto* folder = dynamic_cast<disk::TCustomDirectory*>(item);
    item = nullptr;
    if (folder == nullptr) break;
    if (!folder->Items) folder->ReadItems(includeDeleted, true);
    // If Items is still unset after the read, the path counts as not found.
    if (!folder->Items) break;
    for (const auto& child : *folder->Items) {
      if (child->DisplayName() == name) {
        item = child.get();
        break;
      }
    }
  }
  return item;
}

exfat::TExFATFile* ExFileAt(exfat::TExFATDirectory& top, std::string_view path) {
  return dynamic_cast<exfat::TExFATFile*>(ExItemAt(top, path));
}

exfat::TExFATDirectory* ExFolderAt(exfat::TExFATDirectory& top, std::string_view path) {
  return dynamic_cast<exfat::TExFATDirectory*>(ExItemAt(top, path));
}

std::vector<std::byte> ReadStream(disk::TCustomFile& file, std::uint8_t mode, std::size_t block) {
  std::vector<std::byte> data;
  auto stream = file.OpenStream(mode);
  if (stream == nullptr) return data;
  std::vector<std::byte> buffer(block);
  for (;;) {
    const std::size_t got = stream->Read(buffer);
    if (got == 0) break;
    data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return data;
}

std::vector<std::pair<std::string, disk::TCustomFile*>> FilesBelow(disk::TCustomDirectory& top,
                                                                   bool includeDeleted) {
  std::vector<std::pair<std::string, disk::TCustomFile*>> files;
  if (!top.Items) top.ReadItems(includeDeleted, true);
  // Folders stay read (the walk does not empty what was read before it), so the pointers live on.
  std::vector<disk::TCustomDirectory*> folders{&top};
  // The list works as a stack, so the folder found last is walked first: with folders A and B in
  // top, the files come from top, then from B and all below it, then from A.
  while (!folders.empty()) {
    disk::TCustomDirectory* folder = folders.back();
    folders.pop_back();
    if (!folder->Items) folder->ReadItems(includeDeleted, true);
    if (!folder->Items) continue;
    for (const auto& item : *folder->Items) {
      if (auto* sub = dynamic_cast<disk::TCustomDirectory*>(item.get())) {
        folders.push_back(sub);
      } else if (auto* file = dynamic_cast<disk::TCustomFile*>(item.get())) {
        // The path is empty for a file directly in top, which is then listed by its name alone.
        const std::string path = file->GetPath(&top);
        files.emplace_back(path.empty() ? file->DisplayName() : path + "/" + file->DisplayName(),
                           file);
      }
    }
  }
  return files;
}

}  // namespace vestrand::test
