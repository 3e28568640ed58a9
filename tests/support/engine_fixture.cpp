/*
 * Opens disk images through the engine and looks up what it finds there. Each open adds an entry
 * to the engine's image list and runs Rescan, which scans the devices again and builds the drive
 * list anew. The free functions then start from a folder of such a drive, read folders on the way
 * when they have not been read yet, and return items, names or file data.
 */
#include "support/engine_fixture.h"

#include <algorithm>
#include <string>

#include "fat/file_content.h"

namespace vestrand::test {
namespace {

// True only for the Deleted folder itself; a folder inside it compares unequal.
bool IsUnderDeleted(const fat::TFATDirectory& top) {
  return &top == top.Drive->DeletedDir.get();
}

}  // namespace

TestEngine::TestEngine()
    : engine_({.Prompts = Prompts,
               .Debug = Log,
               .Opener = memory_.OpenerWithFiles(),
               .Clock = clock_}) {}

void TestEngine::Rescan() {
  disk::ScanOptions options;
  options.IncludeSystemDevices = false;
  (void)Devices().Scan(options);
  Drives().Clear();
  for (std::size_t i = 0; i < Devices().Count(); ++i) {
    disk::TDevice& device = Devices().Items(i);
    // Memory images are not probed by libblkid: the test says which are whole disks.
    if (device.Path.starts_with("memory:")) {
      device.HasPartitionTable =
          std::find(partitioned_.begin(), partitioned_.end(), device.Path) != partitioned_.end();
    }
    Drives().AddDrivesOfDevice(device);
  }
}

void TestEngine::OpenImageFile(const std::filesystem::path& path) {
  (void)engine_.Layers().Images().AddEntry(path.string());
  Rescan();
}

MemoryDisk& TestEngine::OpenImage(std::vector<std::byte> image, std::uint32_t deviceSectorSize,
                                  bool partitioned) {
  // The count of entries makes each name new: memory:0 for the first image, memory:1 for the next.
  const std::string name = "memory:" + std::to_string(engine_.Layers().Images().Entries().size());
  MemoryDisk& disk = memory_.Add(name, DiskOf(std::move(image), deviceSectorSize));
  if (partitioned) partitioned_.push_back(name);
  (void)engine_.Layers().Images().AddEntry(name);
  Rescan();
  return disk;
}

// For DOCS/A.TXT the first turn finds DOCS in top and leaves A.TXT as the path, the second finds
// the file and leaves nothing. An empty path returns top itself.
disk::TCustomItem* ItemAt(fat::TFATDirectory& top, std::string_view path) {
  disk::TCustomItem* item = &top;
  const bool includeDeleted = IsUnderDeleted(top);
  while (!path.empty() && item != nullptr) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto* folder = dynamic_cast<fat::TFATDirectory*>(item);
    // Set to null before the search, so an unknown name, or a file in the middle of the path, ends
    // the walk with null.
    item = nullptr;
    if (folder == nullptr) break;
    if (!folder->Items) folder->ReadItems(includeDeleted, true);
    for (const auto& child : *folder->Items) {
      if (child->DisplayName() == name) {
        item = child.get();
        break;
      }
    }
  }
  return item;
}

fat::TFATFile* FileAt(fat::TFATDirectory& top, std::string_view path) {
  return dynamic_cast<fat::TFATFile*>(ItemAt(top, path));
}

fat::TFATDirectory* FolderAt(fat::TFATDirectory& top, std::string_view path) {
  return dynamic_cast<fat::TFATDirectory*>(ItemAt(top, path));
}

// includeDeleted counts only for a folder not yet read; one read before is listed as it was read
// then.
std::vector<std::string> NamesIn(fat::TFATDirectory& folder, bool includeDeleted) {
  if (!folder.Items) folder.ReadItems(includeDeleted, true);
  std::vector<std::string> names;
  for (const auto& item : *folder.Items)
    names.push_back(item->DisplayName());
  return names;
}

std::vector<std::byte> ReadAll(fat::TFATdrive& drive, const fat::TFATFile& file,
                               std::uint8_t fatMode, std::size_t block) {
  fat::TFATStream stream(drive, fatMode, file.Size, file.FirstCluster);
  std::vector<std::byte> data;
  std::vector<std::byte> buffer(block);
  while (stream.Position() < stream.Size()) {
    const std::size_t got = stream.Read(buffer);
    // A read of nothing ends the loop even before Size is reached, so a stream that breaks off
    // gives short data, not an endless loop.
    if (got == 0) break;
    data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return data;
}

fat::TargetVolume TargetWithRoom(std::uint64_t freeBytes) {
  return {[freeBytes](const std::filesystem::path&) { return freeBytes; },
          [](const std::filesystem::path&) { return false; },
          {}};
}

}  // namespace vestrand::test
