#include "fuzz_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "disk/sector_cache.h"
#include "disk/sector_source.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"

namespace vestrand::fuzz {
namespace {

// The made-up path the image is listed under; only the fuzz opener knows it.
constexpr const char* kImagePath = "memory:fuzz";

// Devices under 2048 sectors are never measured for the cache; they get this many sectors per
// fill instead, so that their reads pass through the cache as a large device's do.
constexpr std::uint32_t kSmallDeviceCacheBlock = 16;

// Reads that start and end off sector boundaries, so the partial-sector paths are taken.
constexpr std::size_t kOddPiece = 1000;
constexpr std::size_t kReadBlock = 65536;

// The cache the fuzz engines read through: allocated once for the whole run (it is 10 MiB), and
// left empty by every device when it goes, so no input sees another's sectors.
disk::SectorCache& FuzzCache() {
  static disk::SectorCache cache;
  return cache;
}

// The settings of every fuzz engine: the defaults, with the read cache switched on.
disk::EngineSettings FuzzSettings() {
  disk::EngineSettings settings;
  settings.EnableCache = true;
  return settings;
}

// A promise of the engine that holds for every input; breaking it is a finding like a crash.
void Expect(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "engine promise broken: %s\n", promise);
  std::abort();
}

}  // namespace

disk::ReadErrorAnswer SilentPrompts::AskReadError(const disk::ReadError&) {
  return disk::ReadErrorAnswer::Ignore;
}

void SilentPrompts::ShowMessage(const disk::Message&) {}

disk::ReplaceAnswer SilentPrompts::AskReplace(const disk::Message&) {
  return disk::ReplaceAnswer::No;
}

bool SilentPrompts::Confirm(const disk::Message&) {
  return false;
}

void HiddenProgressView::ShowTexts(const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::string&) {}
void HiddenProgressView::ShowBar(bool, int) {}
void HiddenProgressView::ShowTimeLeft(const std::string&) {}
void HiddenProgressView::SetVisible(bool) {}

FuzzEngine::FuzzEngine(std::span<const std::uint8_t> input, std::uint32_t deviceSectorSize)
    : image_(std::max<std::size_t>(1, (input.size() + deviceSectorSize - 1) / deviceSectorSize) *
             deviceSectorSize),
      deviceSectorSize_(deviceSectorSize),
      engine_({.Prompts = prompts_,
               .Debug = log_,
               .Settings = FuzzSettings(),
               .Opener = [this](const std::string& path, disk::OpenPurpose,
                                disk::SystemError& error) -> std::unique_ptr<disk::SectorSource> {
                 if (path != kImagePath) {
                   error.Code = ENOENT;
                   return nullptr;
                 }
                 return std::make_unique<disk::MemorySectorSource>(image_, deviceSectorSize_);
               },
               .Clock = clock_,
               .Cache = &FuzzCache()}),
      buffer_(kReadBlock) {
  if (!input.empty()) std::memcpy(image_.data(), input.data(), input.size());
}

disk::TDevice* FuzzEngine::OpenDevice(std::optional<std::uint32_t> imageSectorSize) {
  disk::ReadLayer& images = engine_.Layers().Images();
  if (images.Entries().empty()) (void)images.AddEntry(kImagePath);
  disk::ScanOptions options;
  options.IncludeSystemDevices = false;
  options.ImageSectorSize = imageSectorSize;
  options.Progress = &progress_;
  Drives().Clear();  // the drives refer to the devices the scan replaces
  disk::TDeviceList& devices = engine_.Devices();
  (void)devices.Scan(options);
  if (devices.Count() == 0) return nullptr;
  disk::TDevice& device = devices.Items(0);
  if (device.CacheBlock == 0) device.CacheBlock = kSmallDeviceCacheBlock;
  return &device;
}

void FuzzEngine::AddDrives(disk::TDevice& device, bool partitioned) {
  device.HasPartitionTable = partitioned ? 1 : 0;
  Drives().AddDrivesOfDevice(device);
}

void FuzzEngine::WalkTree(fat::TFATDirectory& top, WalkFiles files) {
  const bool includeDeleted = &top == top.FatDrive().Deleted();
  std::size_t items = 0;
  const std::size_t mostItems = MostItemsPerWalk();
  top.ForEachItem(
      [&](disk::TCustomItem& item) {
        // A path costs the folder's depth to make: looked at now and then, not for every item.
        constexpr std::size_t kPathCheckEvery = 4096;
        if (items % kPathCheckEvery == 0) {
          Expect(item.GetPath(&top).size() < (std::size_t{1} << 30), "paths stay bounded");
        }
        Expect(item.DisplayName().size() < (std::size_t{1} << 20), "names stay bounded");
        auto* file = dynamic_cast<fat::TFATFile*>(&item);
        if (files == WalkFiles::ReadData && file != nullptr) ReadFile(*file);
        return ++items < mostItems;
      },
      includeDeleted, true, true);
}

std::size_t FuzzEngine::MostItemsPerWalk() const {
  return image_.size() / kBytesPerRecord + kItemsBeyondRecords;
}

void FuzzEngine::WalkAllDrives(WalkFiles files, WalkTops tops) {
  for (std::size_t i = 0; i < Drives().Count(); ++i) {
    // The FAT drives; exFAT volumes have their own target.
    fat::TFATdrive* fatDrive = Drives().FatDrive(i);
    if (fatDrive == nullptr) continue;
    fat::TFATdrive& drive = *fatDrive;
    if (drive.Root() == nullptr) continue;  // the boot sector could not be read
    WalkTree(*drive.Root(), files);
    if (tops == WalkTops::RootAndDeleted) WalkTree(*drive.Deleted(), files);
  }
}

void FuzzEngine::ReadFile(fat::TFATFile& file) {
  ReadWith(file, fat::kConsecutiveClusters);
  ReadWith(file, std::max<std::uint8_t>(file.FatDrive().ChainMode(), 1));
  if (file.IsDeleted()) {
    // Around the clusters others own, as a deleted file is read by default; and what is said of
    // it: the check of its content and the reason for its condition.
    ReadWith(file, fat::kOwnedClusters);
    (void)fat::CheckFileContent(file, fat::kOwnedClusters, false);
    Expect(fat::ConditionReason(file, fat::kOwnedClusters).size() < (std::size_t{1} << 20),
           "a reason stays bounded");
    for (const fat::ClusterExtent& run :
         file.FatDrive().ClustersRead(file.FirstCluster, file.Size, fat::kOwnedClusters)) {
      Expect(run.Count > 0 && !file.FatDrive().Owners().IsLive(run.First),
             "a deleted file is never read from a live chain");
    }
  }
}

void FuzzEngine::ReadWith(fat::TFATFile& file, std::uint8_t fatMode) {
  fat::TFATStream stream(file.FatDrive(), fatMode, file.Size, file.FirstCluster);
  const auto end = static_cast<std::int64_t>(std::min<std::size_t>(file.Size, kBytesPerFile));
  bool more = ReadPiece(stream, kOddPiece);
  while (more && stream.Position() < end) {
    more = ReadPiece(stream, static_cast<std::size_t>(end - stream.Position()));
  }
  Expect(stream.Position() <= std::int64_t{stream.Size()},
         "a file is read no further than its size");
  // A seek that cannot reach its place moves Position only, as a stream does past its end; the
  // read after it must still keep to the other promises.
  if (file.Size > 1) {
    (void)stream.Seek(file.Size / 2, fat::SeekOrigin::Begin);
    (void)ReadPiece(stream, kOddPiece);
  }
}

void FuzzEngine::ReadStream(disk::TCustomFile& file, std::uint8_t mode) {
  const auto stream = file.OpenStream(mode);
  if (stream == nullptr) return;
  Expect(stream->Size() <= file.Length(), "a stream is no longer than its file");
  const auto end =
      static_cast<std::int64_t>(std::min<std::uint64_t>(stream->Size(), kBytesPerFile));
  for (bool first = true;; first = false) {
    if (bytesRead_ >= kBytesPerInput || stream->Position() >= end) break;
    const std::size_t want =
        std::min({first ? kOddPiece : buffer_.size(), kBytesPerInput - bytesRead_,
                  static_cast<std::size_t>(end - stream->Position())});
    const std::int64_t before = stream->Position();
    const std::size_t got = stream->Read(std::span(buffer_).first(want));
    Expect(got <= want, "a read delivers no more than asked");
    Expect(stream->Position() == before + static_cast<std::int64_t>(got),
           "a read moves the position by what it delivered");
    bytesRead_ += got;
    if (got == 0) break;
  }
  if (stream->Size() > 1 && bytesRead_ < kBytesPerInput) {
    (void)stream->Seek(static_cast<std::int64_t>(stream->Size() / 2), disk::StreamOrigin::Begin);
    const std::size_t want = std::min(kOddPiece, kBytesPerInput - bytesRead_);
    bytesRead_ += stream->Read(std::span(buffer_).first(want));
  }
}

bool FuzzEngine::ReadPiece(fat::TFATStream& stream, std::size_t want) {
  if (bytesRead_ >= kBytesPerInput) return false;
  want = std::min({want, buffer_.size(), kBytesPerInput - bytesRead_});
  const std::int64_t before = stream.Position();
  const std::size_t got = stream.Read(std::span(buffer_).first(want));
  Expect(got <= want, "a read delivers no more than asked");
  Expect(stream.Position() == before + static_cast<std::int64_t>(got),
         "a read moves the position by what it delivered");
  bytesRead_ += got;
  return got > 0;
}

}  // namespace vestrand::fuzz
