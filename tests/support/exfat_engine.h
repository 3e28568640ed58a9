// The engine as the programs build it, for exFAT tests: an image file or an image held in memory as
// a device, read as one exFAT volume, with scripted prompts, a debug log and default settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "disk/debug_trace.h"
#include "disk/progress.h"
#include "engine/engine.h"
#include "exfat/exfat_drive.h"
#include "exfat/exfat_items.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/silent_progress.h"
#include "support/test_sources.h"

namespace vestrand::test {

class ExFatEngine {
 public:
  ExFatEngine();
  ExFatEngine(const ExFatEngine&) = delete;
  ExFatEngine& operator=(const ExFatEngine&) = delete;

  // Lists the image as a device (imageSectorSize bytes a sector) and opens the whole of it as an
  // exFAT drive starting at device sector first. Open's result is in Opened.
  exfat::TExFATdrive& OpenImageFile(const std::filesystem::path& path,
                                    std::uint32_t imageSectorSize = 512, std::uint64_t first = 0);
  exfat::TExFATdrive& OpenImage(std::vector<std::byte> image, std::uint32_t deviceSectorSize = 512,
                                std::uint64_t first = 0);

  [[nodiscard]] disk::TDevice& Device() { return engine_.Devices().Items(0); }
  [[nodiscard]] MemoryDisk& Disk() { return memory_.Disk(memoryName_); }
  [[nodiscard]] disk::TStatusDialog& Progress() { return progress_; }

  ScriptedPrompts Prompts;
  disk::DebugLog Log;
  bool Opened = false;

 private:
  exfat::TExFATdrive& OpenDrive(std::uint32_t sectorSize, std::uint64_t first);

  MemoryOpener memory_;
  std::string memoryName_;
  SteppingClock clock_{200};
  engine::Engine engine_;
  SilentProgressView view_;
  disk::TStatusDialog progress_{view_, clock_};
  std::unique_ptr<exfat::TExFATdrive> drive_;
};

// The item at a path of display names below a top folder ("DOCS/A.TXT"), read as the file list
// reads folders; null when there is none.
[[nodiscard]] disk::TCustomItem* ExItemAt(exfat::TExFATDirectory& top, std::string_view path);
[[nodiscard]] exfat::TExFATFile* ExFileAt(exfat::TExFATDirectory& top, std::string_view path);
[[nodiscard]] exfat::TExFATDirectory* ExFolderAt(exfat::TExFATDirectory& top,
                                                 std::string_view path);

// A file's data through the model's stream, read to its end in blocks of the given size.
[[nodiscard]] std::vector<std::byte> ReadStream(disk::TCustomFile& file, std::uint8_t mode,
                                                std::size_t block = 65536);

// Every file below top with its path ("DOCS/A.TXT"), deleted files only below Deleted.
[[nodiscard]] std::vector<std::pair<std::string, disk::TCustomFile*>> FilesBelow(
    disk::TCustomDirectory& top, bool includeDeleted);

}  // namespace vestrand::test
