// fat_bench: times the FAT engine on one image, for bench/fat-read-compare,
// bench/fat-save-compare, bench/fat-scan-compare and bench/fat-drive-search-compare.
//
//   fat_bench read IMAGE NAME           reads the file NAME of the root folder in 1 MiB blocks
//   fat_bench list IMAGE                walks the Deleted folder tree, counting what it holds
//   fat_bench save IMAGE PATH TARGET    saves the item PATH below Deleted ("_IG.BIN",
//                                       "Archive/Folder-07") into the folder TARGET as the save
//                                       command does: a folder with the deleted files below it
//   fat_bench scan IMAGE                finds lost data in every cluster of the volume, as the
//                                       lost data scan does, and counts what it found
//   fat_bench drives IMAGE              searches every sector of the disk image for lost drives,
//                                       as the lost drive search does, and lists those it found
//   fat_bench checksum FILE             the checksum of a plain file, to compare with a read
//
// Each mode prints one line of key=value pairs: what it counted, and for read, list, save, scan and
// drives setup_ms (registering the image, scanning it as a device, opening its drive, finding the
// item) and run_ms (the read, the walk, the save, the lost data scan or the lost drive search
// alone). A failure is one line on standard error and exit status 1; wrong arguments give status
// 2. A save that is not complete is a failure: TARGET must not hold the items already, since the
// benchmark answers No when asked to replace them. A scan's counts come from reading what it found
// after the clock has stopped. The drives a search found are those it added to the drives the
// partition tables describe, listed by their first sector (bases=2048,4196352) and FAT type
// (types=FAT16,FAT32) in the order found.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "disk/debug_trace.h"
#include "disk/engine_settings.h"
#include "disk/progress.h"
#include "disk/prompts.h"
#include "engine/engine.h"
#include "fat/drive_list.h"
#include "fat/fat_drive.h"
#include "fat/fat_items.h"
#include "fat/file_content.h"
#include "fat/saving.h"
#include "platform/clock.h"
#include "recovery/lost_data.h"
#include "recovery/lost_drives.h"

namespace vestrand::bench {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A benchmark has nobody to ask: a read error ends the run, what exists already is kept,
// messages are dropped (a save's report counts what went wrong).
class AbortingPrompts final : public disk::Prompts {
 public:
  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const disk::ReadError& /*error*/) override {
    return disk::ReadErrorAnswer::Abort;
  }
  void ShowMessage(const disk::Message& /*message*/) override {}
  [[nodiscard]] disk::ReplaceAnswer AskReplace(const disk::Message& /*question*/) override {
    return disk::ReplaceAnswer::No;
  }
  [[nodiscard]] bool Confirm(const disk::Message& /*question*/) override { return false; }
};

// Nobody watches a benchmark's progress.
class SilentProgress final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string& /*caption*/, const std::string& /*line1*/,
                 const std::string& /*line2*/, const std::string& /*line3*/,
                 const std::string& /*line4*/) override {}
  void ShowBar(bool /*visible*/, int /*percent*/) override {}
  void ShowTimeLeft(const std::string& /*text*/) override {}
  void SetVisible(bool /*visible*/) override {}
};

// An order-sensitive 64-bit checksum cheap enough not to weigh on a read from the page cache:
// four lanes of Fletcher-style sums over 64-bit words (each lane's second sum weights a word by
// its position). Bytes may arrive in pieces of any size; the value depends only on the bytes.
class StreamChecksum {
 public:
  void Add(std::span<const std::byte> bytes) {
    if (bytes.empty()) return;
    total_ += bytes.size();
    if (pendingSize_ > 0) {
      const std::size_t take = std::min(bytes.size(), kBlock - pendingSize_);
      std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
      pendingSize_ += take;
      bytes = bytes.subspan(take);
      if (pendingSize_ < kBlock) return;
      AddBlocks(pending_);
      pendingSize_ = 0;
    }
    const std::size_t whole = bytes.size() - bytes.size() % kBlock;
    AddBlocks(bytes.first(whole));
    bytes = bytes.subspan(whole);
    std::memcpy(pending_.data(), bytes.data(), bytes.size());
    pendingSize_ = bytes.size();
  }

  [[nodiscard]] std::uint64_t Value() const {
    StreamChecksum last = *this;
    std::fill(last.pending_.begin() + static_cast<std::ptrdiff_t>(pendingSize_),
              last.pending_.end(), std::byte{0});
    last.AddBlocks(last.pending_);
    std::uint64_t value = total_;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      value = std::rotl(value, 23) ^ (last.low_[lane] * kMix) ^ (last.high_[lane] * kMix2);
    }
    return value;
  }

 private:
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kBlock = kLanes * sizeof(std::uint64_t);
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15;
  static constexpr std::uint64_t kMix2 = 0xC2B2AE3D27D4EB4F;

  // bytes holds whole blocks. The sums live in locals so the loop stays in vector registers.
  void AddBlocks(std::span<const std::byte> bytes) {
    std::array<std::uint64_t, kLanes> low = low_;
    std::array<std::uint64_t, kLanes> high = high_;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
      std::array<std::uint64_t, kLanes> words{};
      std::memcpy(words.data(), bytes.data() + at, kBlock);
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        low[lane] += words[lane];
        high[lane] += low[lane];
      }
    }
    low_ = low;
    high_ = high;
  }

  std::array<std::uint64_t, kLanes> low_{};
  std::array<std::uint64_t, kLanes> high_{};
  std::array<std::byte, kBlock> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

using Clock = std::chrono::steady_clock;

[[nodiscard]] double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[nodiscard]] std::string Hex(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

// The settings the benchmarks run with: the defaults, with the program's read cache on (the lost
// data scan and the lost drive search switch the device's own caching on and off).
disk::EngineSettings BenchSettings() {
  disk::EngineSettings settings;
  settings.EnableCache = true;
  return settings;
}

// The engine as the command-line tool builds it, over one image: the image as a device, with the
// drives its partition tables describe (or the whole image as one volume).
class EngineOnImage {
 public:
  explicit EngineOnImage(const std::string& image)
      : image_(image), engine_({.Prompts = prompts_, .Debug = log_, .Settings = BenchSettings()}) {
    (void)engine_.Layers().Images().AddEntry(image);
    disk::ScanOptions options;
    options.IncludeSystemDevices = false;
    const disk::ScanReport report = engine_.Devices().Scan(options);
    if (!report.ImageProblems.empty() || engine_.Devices().Count() == 0) {
      throw std::runtime_error("cannot read '" + image + "'");
    }
    engine_.Drives().AddDrivesOfDevice(Device());
  }
  EngineOnImage(const EngineOnImage&) = delete;
  EngineOnImage& operator=(const EngineOnImage&) = delete;

  [[nodiscard]] disk::TDevice& Device() { return engine_.Devices().Items(0); }
  [[nodiscard]] fat::TDriveList& Drives() { return engine_.Drives(); }

  // The image's first drive; an image whose first drive is no FAT volume that can be read is an
  // error.
  [[nodiscard]] fat::TFATdrive& Drive() {
    fat::TDriveList& drives = engine_.Drives();
    fat::TFATdrive* drive = drives.Count() == 0 ? nullptr : drives.FatDrive(0);
    if (drive == nullptr || drive->RootDir == nullptr ||
        drive->Geometry().FATType == fat::FatType::Unknown) {
      throw std::runtime_error("'" + image_ + "' holds no FAT volume that can be read");
    }
    return *drive;
  }

 private:
  std::string image_;
  AbortingPrompts prompts_;
  disk::DebugLog log_;
  engine::Engine engine_;
};

// The first item called name in folder, which is read as the file list reads it; null when
// there is none.
[[nodiscard]] disk::TCustomItem* Child(fat::TFATDirectory& folder, std::string_view name,
                                       bool includeDeleted) {
  if (!folder.Items) folder.ReadItems(includeDeleted, true);
  if (!folder.Items) return nullptr;
  for (const auto& item : *folder.Items) {
    if (item->DisplayName() == name) return item.get();
  }
  return nullptr;
}

// The item at path below top, display names separated by "/"; null when there is none.
[[nodiscard]] disk::TCustomItem* FindItem(fat::TFATDirectory& top, std::string_view path,
                                          bool includeDeleted) {
  disk::TCustomItem* item = &top;
  while (!path.empty() && item != nullptr) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    auto* folder = dynamic_cast<fat::TFATDirectory*>(item);
    item = folder == nullptr ? nullptr : Child(*folder, name, includeDeleted);
  }
  return item;
}

int Read(const std::string& image, const std::string& name) {
  const Clock::time_point setupStart = Clock::now();
  EngineOnImage engine(image);
  fat::TFATdrive& drive = engine.Drive();
  const auto* file =
      dynamic_cast<const fat::TFATFile*>(FindItem(*drive.Root(), name, /*includeDeleted=*/false));
  if (file == nullptr) throw std::runtime_error("no file '" + name + "' in the root folder");
  const double setupMs = MillisecondsSince(setupStart);

  const Clock::time_point runStart = Clock::now();
  fat::TFATStream stream(drive, drive.ChainMode(), file->Size, file->FirstCluster);
  std::vector<std::byte> buffer(kBlockBytes);
  StreamChecksum checksum;
  while (stream.Position() < stream.Size()) {
    const std::size_t got = stream.Read(buffer);
    if (got == 0) throw std::runtime_error("'" + name + "' could not be read to its end");
    checksum.Add(std::span(buffer).first(got));
  }
  const double runMs = MillisecondsSince(runStart);
  std::printf("mode=read bytes=%u checksum=%s unreadable_sectors=%llu setup_ms=%.3f run_ms=%.3f\n",
              file->Size, Hex(checksum.Value()).c_str(),
              static_cast<unsigned long long>(drive.UnreadableDataSectors()), setupMs, runMs);
  return 0;
}

[[nodiscard]] bool IsFolder(const disk::TCustomItem& item) {
  return dynamic_cast<const disk::TCustomDirectory*>(&item) != nullptr;
}

struct ListCounts {
  std::uint64_t Items = 0;
  std::uint64_t Folders = 0;
  std::uint64_t Deleted = 0;  // deleted files and folders; present folders lead to them
};

int List(const std::string& image) {
  const Clock::time_point setupStart = Clock::now();
  EngineOnImage engine(image);
  fat::TFATdrive& drive = engine.Drive();
  const double setupMs = MillisecondsSince(setupStart);

  const Clock::time_point runStart = Clock::now();
  ListCounts counts;
  drive.Deleted()->ForEachItem(
      [&counts](disk::TCustomItem& item) {
        ++counts.Items;
        if (IsFolder(item)) ++counts.Folders;
        if (item.IsDeleted()) ++counts.Deleted;
        return true;
      },
      /*includeDeleted=*/true, /*recursive=*/true, /*onlyDeleted=*/true);
  const double runMs = MillisecondsSince(runStart);
  std::printf("mode=list items=%llu folders=%llu deleted=%llu setup_ms=%.3f run_ms=%.3f\n",
              static_cast<unsigned long long>(counts.Items),
              static_cast<unsigned long long>(counts.Folders),
              static_cast<unsigned long long>(counts.Deleted), setupMs, runMs);
  return 0;
}

// What kept a save from being complete.
[[nodiscard]] std::string Incomplete(const fat::SaveReport& report) {
  return "the save is not complete: " + std::to_string(report.FilesSaved) + " saved, " +
         std::to_string(report.ItemsKept) + " kept as they were, " +
         std::to_string(report.FilesFailed) + " failed, " +
         std::to_string(report.UnreadableSectors) + " unreadable sectors" +
         (report.OutOfSpace ? ", out of space" : "");
}

int Save(const std::string& image, const std::string& path, const std::string& target) {
  const Clock::time_point setupStart = Clock::now();
  EngineOnImage engine(image);
  fat::TFATdrive& drive = engine.Drive();
  disk::TCustomItem* item = FindItem(*drive.Deleted(), path, /*includeDeleted=*/true);
  if (item == nullptr) throw std::runtime_error("no item '" + path + "' below Deleted");
  const std::filesystem::path folder = std::filesystem::absolute(target);
  std::filesystem::create_directories(folder);
  SilentProgress view;
  disk::TStatusDialog progress(view, platform::SteadyClock::Instance());
  fat::SaveOperation save(drive,
                          fat::SaveOptions{folder, fat::kConsecutiveClusters,
                                           /*DeletedMode=*/true, /*KeepModificationTime=*/false},
                          progress);
  const double setupMs = MillisecondsSince(setupStart);

  const Clock::time_point runStart = Clock::now();
  const fat::SaveReport report = save.SaveSelected({item});
  const double runMs = MillisecondsSince(runStart);
  if (!report.Complete()) throw std::runtime_error("'" + path + "': " + Incomplete(report));
  // The save steps the progress by the bytes it copies.
  std::printf("mode=save files=%llu bytes=%llu setup_ms=%.3f run_ms=%.3f\n",
              static_cast<unsigned long long>(report.FilesSaved),
              static_cast<unsigned long long>(progress.Position), setupMs, runMs);
  return 0;
}

// What the lost data scan put into Lost, and what its folders hold.
struct LostCounts {
  std::uint64_t Folders = 0;       // folders whose parent no longer reaches them
  std::uint64_t Files = 0;         // files found by their first cluster's signature
  std::uint64_t FoldersBelow = 0;  // the sub-folders, at any depth, of the lost folders
  std::uint64_t FilesBelow = 0;    // the files, at any depth, of the lost folders
};

// Counts what Lost holds; its folders are read from the image for it, so that a scan that missed
// their contents shows.
[[nodiscard]] LostCounts CountLost(fat::TFATDirectory& lost) {
  LostCounts counts;
  for (const auto& item : *lost.Items) {
    if (IsFolder(*item)) {
      ++counts.Folders;
    } else {
      ++counts.Files;
    }
  }
  std::uint64_t items = 0;
  std::uint64_t folders = 0;
  lost.ForEachItem(
      [&items, &folders](disk::TCustomItem& item) {
        ++items;
        if (IsFolder(item)) ++folders;
        return true;
      },
      /*includeDeleted=*/false, /*recursive=*/true, /*onlyDeleted=*/false);
  counts.FoldersBelow = folders - counts.Folders;
  counts.FilesBelow = items - folders - counts.Files;
  return counts;
}

int Scan(const std::string& image) {
  const Clock::time_point setupStart = Clock::now();
  EngineOnImage engine(image);
  fat::TFATdrive& drive = engine.Drive();
  SilentProgress view;
  disk::TStatusDialog progress(view, platform::SteadyClock::Instance());
  const double setupMs = MillisecondsSince(setupStart);

  const Clock::time_point runStart = Clock::now();
  recovery::FindLostData(drive, {2, drive.Geometry().ClusterCount + 1}, progress);
  const double runMs = MillisecondsSince(runStart);
  if (progress.Cancelled) throw std::runtime_error("the lost data scan stopped early");
  const LostCounts counts = CountLost(*drive.Lost());
  std::printf(
      "mode=scan lost_folders=%llu lost_files=%llu folders_below=%llu files_below=%llu "
      "data_bytes=%llu setup_ms=%.3f run_ms=%.3f\n",
      static_cast<unsigned long long>(counts.Folders),
      static_cast<unsigned long long>(counts.Files),
      static_cast<unsigned long long>(counts.FoldersBelow),
      static_cast<unsigned long long>(counts.FilesBelow),
      static_cast<unsigned long long>(std::uint64_t{drive.Geometry().ClusterCount} *
                                      drive.Geometry().BytesPerCluster),
      setupMs, runMs);
  return 0;
}

[[nodiscard]] std::string_view TypeName(fat::FatType type) {
  switch (type) {
    case fat::FatType::Fat12:
      return "FAT12";
    case fat::FatType::Fat16:
      return "FAT16";
    case fat::FatType::Fat32:
      return "FAT32";
    case fat::FatType::Unknown:
      break;
  }
  return "unknown";
}

// The drives of the list from index first on, as "bases=...,... types=...,..." (both "-" when
// there are none).
[[nodiscard]] std::string DrivesFrom(const fat::TDriveList& drives, std::size_t first) {
  std::string bases;
  std::string types;
  for (std::size_t i = first; i < drives.Count(); ++i) {
    const std::string_view comma = i == first ? "" : ",";
    bases.append(comma).append(std::to_string(drives.Items(i).BaseSector));
    const fat::TFATdrive* fatDrive = drives.FatDrive(i);
    types.append(comma).append(fatDrive != nullptr ? TypeName(fatDrive->Geometry().FATType)
                                                   : "exFAT");
  }
  return "bases=" + (bases.empty() ? "-" : bases) + " types=" + (types.empty() ? "-" : types);
}

int Drives(const std::string& image) {
  const Clock::time_point setupStart = Clock::now();
  EngineOnImage engine(image);
  disk::TDevice& device = engine.Device();
  fat::TDriveList& drives = engine.Drives();
  const std::size_t listed = drives.Count();
  SilentProgress view;
  disk::TStatusDialog progress(view, platform::SteadyClock::Instance());
  const recovery::SectorRange whole{0, device.SizeInSectors == 0 ? 0 : device.SizeInSectors - 1};
  const double setupMs = MillisecondsSince(setupStart);

  const Clock::time_point runStart = Clock::now();
  recovery::FindLostDrives(device, drives, whole, progress);
  const double runMs = MillisecondsSince(runStart);
  if (progress.Cancelled) throw std::runtime_error("the lost drive search stopped early");
  std::printf(
      "mode=drives sectors=%llu bytes=%llu listed=%zu found=%zu %s setup_ms=%.3f "
      "run_ms=%.3f\n",
      static_cast<unsigned long long>(device.SizeInSectors),
      static_cast<unsigned long long>(device.SizeInSectors * device.BytesPerSector), listed,
      drives.Count() - listed, DrivesFrom(drives, listed).c_str(), setupMs, runMs);
  return 0;
}

int Checksum(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open '" + path + "'");
  std::vector<char> buffer(kBlockBytes);
  StreamChecksum checksum;
  std::uint64_t bytes = 0;
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    checksum.Add(std::as_bytes(std::span(buffer).first(got)));
    bytes += got;
  }
  if (in.bad()) throw std::runtime_error("cannot read '" + path + "'");
  std::printf("mode=checksum bytes=%llu checksum=%s\n", static_cast<unsigned long long>(bytes),
              Hex(checksum.Value()).c_str());
  return 0;
}

int Usage() {
  std::fputs(
      "usage: fat_bench read IMAGE NAME | fat_bench list IMAGE | fat_bench save IMAGE PATH TARGET"
      " | fat_bench scan IMAGE | fat_bench drives IMAGE | fat_bench checksum FILE\n",
      stderr);
  return kExitUsage;
}

int Run(std::span<char*> arguments) {
  if (arguments.size() < 3) return Usage();
  const std::string_view mode = arguments[1];
  const std::string path = arguments[2];
  if (mode == "read" && arguments.size() == 4) return Read(path, arguments[3]);
  if (mode == "list" && arguments.size() == 3) return List(path);
  if (mode == "save" && arguments.size() == 5) return Save(path, arguments[3], arguments[4]);
  if (mode == "scan" && arguments.size() == 3) return Scan(path);
  if (mode == "drives" && arguments.size() == 3) return Drives(path);
  if (mode == "checksum" && arguments.size() == 3) return Checksum(path);
  return Usage();
}

}  // namespace
}  // namespace vestrand::bench

int main(int argc, char** argv) {
  try {
    return vestrand::bench::Run(std::span(argv, static_cast<std::size_t>(argc)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fat_bench: %s\n", error.what());
    return vestrand::bench::kExitFailure;
  }
}
