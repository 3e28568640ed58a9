// The engine as the programs build it, over image files or images held in memory, with scripted
// prompts and a debug log a test can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "disk/debug_trace.h"
#include "engine/engine.h"
#include "fat/drive_list.h"
#include "fat/fat_items.h"
#include "fat/saving.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/test_sources.h"

namespace vestrand::test {

class TestEngine {
 public:
  TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  // Opens the image as a device and adds its drives. Images in memory are read with the given
  // device sector size, as one volume unless partitioned; image files as the device scan reads
  // them (512-byte sectors, or 4096 when their GPT says so).
  void OpenImageFile(const std::filesystem::path& path);
  MemoryDisk& OpenImage(std::vector<std::byte> image, std::uint32_t deviceSectorSize = 512,
                        bool partitioned = false);

  [[nodiscard]] fat::TFATdrive& Drive(std::size_t index = 0) { return *Drives().FatDrive(index); }
  [[nodiscard]] fat::TDriveList& Drives() { return engine_.Drives(); }
  [[nodiscard]] disk::TDeviceList& Devices() { return engine_.Devices(); }
  // The settings (default values) are changed through the engine.
  [[nodiscard]] engine::Engine& Engine() { return engine_; }

  ScriptedPrompts Prompts;
  disk::DebugLog Log;

 private:
  void Rescan();

  MemoryOpener memory_;
  std::vector<std::string> partitioned_;  // memory images read as whole disks
  SteppingClock clock_{200};
  engine::Engine engine_;
};

// The item at a path of display names below a top folder ("DOCS/A.TXT"), read as the file list
// reads folders; null when there is none.
[[nodiscard]] disk::TCustomItem* ItemAt(fat::TFATDirectory& top, std::string_view path);
[[nodiscard]] fat::TFATFile* FileAt(fat::TFATDirectory& top, std::string_view path);
[[nodiscard]] fat::TFATDirectory* FolderAt(fat::TFATDirectory& top, std::string_view path);

// Display names of a folder's items, in record order.
[[nodiscard]] std::vector<std::string> NamesIn(fat::TFATDirectory& folder, bool includeDeleted);

// A file's data read to its end in blocks of the given size.
[[nodiscard]] std::vector<std::byte> ReadAll(fat::TFATdrive& drive, const fat::TFATFile& file,
                                             std::uint8_t fatMode, std::size_t block = 65536);

// A local target folder with freeBytes free and no check for the examined disk.
[[nodiscard]] fat::TargetVolume TargetWithRoom(std::uint64_t freeBytes = std::uint64_t{1} << 40);

}  // namespace vestrand::test
