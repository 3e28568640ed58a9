// The engine as the programs build it, for the fuzz targets: one disk image held in memory, read as
// the device scan lists an image file, with prompts that answer Abort and show nothing, a debug
// log, default settings with the read cache switched on, and a progress dialog over a view that
// shows nothing with a clock that moves on by itself.
//
// Everything a target does beyond calling the engine is bounded here: each file is read up to
// kBytesPerFile, all files of one input together up to kBytesPerInput, and a walk stops after as
// many items as the image has records (each folder is walked once, so a walk that goes on longer
// has found something). So however the image is made, the time and memory one input takes are
// the engine's, and a target that runs long or grows has found something in the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "disk/debug_trace.h"
#include "disk/progress.h"
#include "disk/prompts.h"
#include "engine/engine.h"
#include "fat/drive_list.h"
#include "fat/fat_items.h"
#include "fat/file_content.h"

// The entry point libFuzzer calls, and the replay program too. Each target defines it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace vestrand::fuzz {

inline constexpr std::size_t kBytesPerFile = 1 << 20;
inline constexpr std::size_t kBytesPerInput = 8 << 20;
// A walk lists at most one item per record the image holds, and a few more for its own folders.
inline constexpr std::size_t kBytesPerRecord = 32;
inline constexpr std::size_t kItemsBeyondRecords = 1000;

// Answers every read error with Ignore (so walks go on over what cannot be read, as far as a user
// who ignores every error would get), replaces nothing and shows nothing.
class SilentPrompts final : public disk::Prompts {
 public:
  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const disk::ReadError& error) override;
  void ShowMessage(const disk::Message& message) override;
  [[nodiscard]] disk::ReplaceAnswer AskReplace(const disk::Message& question) override;
  [[nodiscard]] bool Confirm(const disk::Message& question) override;
};

// Shows nothing.
class HiddenProgressView final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4) override;
  void ShowBar(bool visible, int percent) override;
  void ShowTimeLeft(const std::string& text) override;
  void SetVisible(bool visible) override;
};

// One millisecond later on every reading, so timed loops (the cache measurement, progress
// refreshes) run the same way on every run and always end.
class SteppingClock final : public platform::MillisecondClock {
 public:
  [[nodiscard]] std::uint64_t NowMs() const override { return ++now_; }

 private:
  mutable std::uint64_t now_ = 0;
};

// How much of a top folder a walk takes in.
enum class WalkFiles { NamesOnly, ReadData };
// Which top folders of each drive are walked.
enum class WalkTops { RootOnly, RootAndDeleted };

// One fuzz input as a disk image and the engine over it. Create one per input.
class FuzzEngine {
 public:
  // The image is the input padded with zeros to a whole number of deviceSectorSize-byte sectors,
  // at least one, so that the device scan lists it.
  explicit FuzzEngine(std::span<const std::uint8_t> input, std::uint32_t deviceSectorSize = 512);
  FuzzEngine(const FuzzEngine&) = delete;
  FuzzEngine& operator=(const FuzzEngine&) = delete;

  // Lists the image as the device scan lists an image file, with the given sector size or, when
  // none is given, the one its GPT shows. Null when the scan does not list it.
  [[nodiscard]] disk::TDevice* OpenDevice(std::optional<std::uint32_t> imageSectorSize = {});

  // Adds the drives of the device: the whole device as one volume, or those of its partition
  // tables.
  void AddDrives(disk::TDevice& device, bool partitioned);

  [[nodiscard]] fat::TDriveList& Drives() { return engine_.Drives(); }
  [[nodiscard]] disk::EngineContext& Context() { return engine_.Context(); }
  [[nodiscard]] disk::TStatusDialog& Progress() { return progress_; }

  // Walks a top folder's whole tree (below Deleted with deleted entries), asks every item for its
  // path and display name and, with ReadData, reads every file.
  void WalkTree(fat::TFATDirectory& top, WalkFiles files);
  // The most items a walk of this image lists: one per record it can hold, and a few more.
  [[nodiscard]] std::size_t MostItemsPerWalk() const;
  // The top folders of every drive in the list.
  void WalkAllDrives(WalkFiles files, WalkTops tops);

  // Reads the file as consecutive clusters and along its chain in the drive's FAT copy (the
  // first when the drive uses none), each up to kBytesPerFile, then once more from its middle.
  void ReadFile(fat::TFATFile& file);
  // Reads a file through the model's stream in the given reading mode, up to kBytesPerFile and
  // once more from its middle, checking the stream's promises.
  void ReadStream(disk::TCustomFile& file, std::uint8_t mode);

 private:
  void ReadWith(fat::TFATFile& file, std::uint8_t fatMode);
  // Reads one piece of at most want bytes; false when the stream gives nothing more.
  [[nodiscard]] bool ReadPiece(fat::TFATStream& stream, std::size_t want);

  SilentPrompts prompts_;
  disk::DebugLog log_;
  std::vector<std::byte> image_;
  std::uint32_t deviceSectorSize_;
  SteppingClock clock_;
  HiddenProgressView view_;
  disk::TStatusDialog progress_{view_, clock_};
  engine::Engine engine_;
  std::vector<std::byte> buffer_;
  std::size_t bytesRead_ = 0;
};

}  // namespace vestrand::fuzz
