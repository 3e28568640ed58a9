/*
 * Copies a disk into an image file and records in a map what became of each stretch, so that a
 * stopped copy can go on later. ImageDisk checks the request, loads or creates the map, opens the
 * image and passes all of it to DiskCopier. Its phases run from large reads down to single
 * sectors, each choosing blocks by their status in the map and sending them through CopyPiece,
 * which reads, writes and marks. A failed read just changes a status, whereas a failed write ends
 * the run. Image data is synced before the map that describes it is saved.
 */
#include "disk/disk_imaging.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "disk/helpers.h"
#include "disk/rescue_map.h"
#include "platform/image_output.h"

namespace vestrand::disk {
namespace {

namespace fs = std::filesystem;
using platform::ImageOutputFile;

constexpr int kCopyingPasses = 3;  // forwards with skipping, backwards with skipping, forwards
// Caps the skip at 1 GiB, which takes effect on disks larger than 100 GiB, where a hundredth would
// be more.
constexpr std::uint64_t kLargestSkip = std::uint64_t{1} << 30;
constexpr std::uint64_t kSkipShareOfDisk = 100;  // the skip grows up to a hundredth of the disk
constexpr std::uint32_t kProgressIntervalMs = 500;
constexpr std::uint64_t kRateWindowMs = 1000;

// Works for units that are not powers of two; the unit must not be 0. With a unit of 512, 1300
// goes down to 1024 and AlignUp takes it to 1536, while AlignUp leaves 1024 as it is.
std::uint64_t AlignDown(std::uint64_t value, std::uint64_t unit) {
  return value / unit * unit;
}
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) {
  return value % unit == 0 ? value : AlignDown(value, unit) + unit;
}

const char* PhaseName(RescuePhase phase) {
  switch (phase) {
    case RescuePhase::Copying:
      return "copying";
    case RescuePhase::Trimming:
      return "trimming";
    case RescuePhase::Scraping:
      return "scraping";
    case RescuePhase::Retrying:
      return "retrying";
    case RescuePhase::Finished:
      break;
  }
  return "finished";
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The read buffer, on a page boundary: a disk is read in whole pages then (the kernel splits a
// read into a buffer that straddles pages), which is also what direct I/O needs.
class PageAlignedBuffer {
 public:
  static constexpr std::size_t kPage = 4096;
  // The size is rounded up to whole pages because std::aligned_alloc may require a multiple of the
  // alignment. Bytes() still gives the size that was asked for.
  explicit PageAlignedBuffer(std::size_t size)
      : size_(size),
        data_(static_cast<std::byte*>(std::aligned_alloc(kPage, AlignUp(size, kPage)))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  [[nodiscard]] std::span<std::byte> Bytes() const { return {data_.get(), size_}; }

 private:
  // Memory from std::aligned_alloc has to go back through std::free; the default deleter would use
  // delete.
  struct Free {
    void operator()(std::byte* bytes) const { std::free(bytes); }
  };
  std::size_t size_;
  std::unique_ptr<std::byte, Free> data_;
};

// One run of the copy over an opened source, image and map.
class DiskCopier {
 public:
  // The block is CopyBlockBytes rounded down to whole sectors, but at least one sector: with
  // 512-byte sectors, 1000 and 100 both give 512. The largest skip is a multiple of the block and
  // at least one block. Both byte totals start from the map, so a resumed copy shows what earlier
  // runs achieved.
  DiskCopier(const ImagingRequest& request, ImagingEnvironment& environment, SectorSource& source,
             ImageOutputFile& output, RescueMap& map, ImagingResult& result)
      : request_(request),
        environment_(environment),
        progress_(environment.Progress),
        source_(source),
        output_(output),
        map_(map),
        result_(result),
        sector_(result.SectorSize),
        block_(std::max<std::uint64_t>(AlignDown(request.CopyBlockBytes, sector_), sector_)),
        largestSkip_(std::max(
            block_,
            AlignDown(std::min(kLargestSkip, result.DeviceBytes / kSkipShareOfDisk), block_))),
        buffer_(static_cast<std::size_t>(block_)),
        copied_(map.BytesWith(BlockStatus::Finished)),
        unreadable_(map.BytesWith(BlockStatus::BadSector)) {}

  // Runs every phase the map still needs, then fills the bad sectors of the image with zeros and
  // saves the map. False when the image or the map could not be written.
  bool Run() {
    StartProgress();
    RunPhases();
    // The last step always shows, however soon after the one before it comes.
    progress_.Step = static_cast<std::int64_t>(resolvedSinceStep_);
    progress_.LastUpdateTick = 0;
    progress_.StepIt();
    ShowTexts();
    // This happens after a cancelled run too, so the bad sectors found so far hold zeros whenever
    // the image could be written.
    if (!writeFailed_) FillUnreadable();
    // Bad sectors do not stand in the way of Finished; blocks still waiting for a copying,
    // trimming or scraping read do.
    if (!Stopped() && Unresolved() == 0) {
      map_.Phase = RescuePhase::Finished;
      map_.CurrentPosition = 0;
    }
    // The result can be ignored, as a failure sets writeFailed_, which the return value reports.
    SaveMap();
    result_.ReadErrors = readErrors_;
    return !writeFailed_;
  }

  [[nodiscard]] bool Cancelled() const { return progress_.Cancelled; }
  // Writes the map as it stands; false when it cannot be written (and the run stops).
  bool SaveMap() {
    platform::SystemError error;
    // The sync must come first. Otherwise a power cut could leave a map that calls data copied
    // although it never reached the image. If the sync fails, the map is not replaced and the
    // earlier one stays.
    if (!output_.SyncData(error) ||
        !platform::ReplaceFileContents(request_.Map, map_.Format(request_.ProgramName), error)) {
      WriteFailed(request_.Map, error);
      return false;
    }
    lastMapSave_ = environment_.Clock.NowMs();
    return true;
  }

 private:
  // Bytes whose fate is still open. Bad sectors are not among them, even though retrying may yet
  // read them.
  [[nodiscard]] std::uint64_t Unresolved() const {
    return map_.BytesWith(BlockStatus::NonTried) + map_.BytesWith(BlockStatus::NonTrimmed) +
           map_.BytesWith(BlockStatus::NonScraped);
  }

  // Resumes from the map. A copy stopped in pass 2 goes on backwards from the saved position, then
  // does pass 3 from the start. The later phases ignore that position and search the whole map for
  // their status, so work already done is not found again.
  void RunPhases() {
    const bool resumeCopying = map_.Phase == RescuePhase::Copying;
    // The pass number comes from a text file, so it is forced into 1 to 3; the position is
    // likewise limited to the disk's size.
    const int firstPass = resumeCopying ? std::clamp(map_.Pass, 1, kCopyingPasses) : 1;
    for (int pass = firstPass; pass <= kCopyingPasses && !Stopped(); ++pass) {
      const bool resumeHere = resumeCopying && pass == firstPass;
      const std::uint64_t from = resumeHere ? std::min(map_.CurrentPosition, result_.DeviceBytes)
                                            : (pass == 2 ? result_.DeviceBytes : 0);
      EnterPhase(RescuePhase::Copying, pass);
      if (pass == 2) {
        CopyBackwards(from);
      } else {
        CopyForwards(from, pass == 1);
      }
    }
    // With no blocks of the wanted status, these phases end without a read, so running them on a
    // finished map costs nothing but the requested retries.
    if (!Stopped()) Trim();
    if (!Stopped()) ReadEachSector(RescuePhase::Scraping, BlockStatus::NonScraped, 1);
    for (std::uint32_t pass = 1; pass <= request_.RetryPasses && !Stopped(); ++pass) {
      ReadEachSector(RescuePhase::Retrying, BlockStatus::BadSector, static_cast<int>(pass));
    }
  }

  void EnterPhase(RescuePhase phase, int pass) {
    map_.Phase = phase;
    map_.Pass = pass;
  }

  [[nodiscard]] bool Stopped() const { return writeFailed_ || Cancelled(); }

  // Large reads forwards over the blocks not tried yet, from position on. With skipping, a
  // failed read makes the pass jump ahead, further while reads keep failing.
  void CopyForwards(std::uint64_t position, bool skipping) {
    std::uint64_t skip = 0;
    while (const auto block = map_.NextBlock(position, BlockStatus::NonTried)) {
      position = std::max(position, block->Position);
      // The piece ends at the next block boundary, which brings later reads back into alignment.
      // With a block of 4096, position 5120 gives a piece of 3072 bytes, up to 8192.
      const std::uint64_t piece =
          std::min(AlignDown(position, block_) + block_, block->End()) - position;
      if (!Proceed(position)) return;
      const bool copied = CopyPiece(position, piece, BlockStatus::NonTrimmed);
      position += piece;
      if (copied || !skipping) {
        skip = 0;
        continue;
      }
      // The skip starts at one block and doubles with each further failure up to largestSkip_.
      // With 64 KiB blocks, a failure at 0 moves on to 128 KiB, and a failure there to 320 KiB.
      // What is jumped over keeps the status NonTried, so a later pass still reads it.
      skip = skip == 0 ? block_ : std::min(skip * 2, largestSkip_);
      position = AlignUp(position + skip, block_);
    }
  }

  // Large reads backwards over the blocks not tried yet that start before end.
  void CopyBackwards(std::uint64_t end) {
    // Coming from the other end narrows the stretches that the forward pass jumped over, by
    // approaching a damaged area from behind.
    std::uint64_t skip = 0;
    while (const auto block = map_.PreviousBlock(end, BlockStatus::NonTried)) {
      end = std::min(end, block->End());
      // The minus one matters when end lies on a boundary: with a block of 4096, an end of 8192
      // gives the start 4096 rather than an empty piece.
      const std::uint64_t start = std::max(block->Position, AlignDown(end - 1, block_));
      if (!Proceed(start)) return;
      const bool copied = CopyPiece(start, end - start, BlockStatus::NonTrimmed);
      end = start;
      if (copied) {
        skip = 0;
        continue;
      }
      skip = skip == 0 ? block_ : std::min(skip * 2, largestSkip_);
      // Stops at 0 where the unsigned subtraction would wrap around.
      end = end > skip ? AlignDown(end - skip, block_) : 0;
    }
  }

  // Each block whose large read failed: sector by sector in from both edges up to the first
  // sector that fails on each side; the inside is left for scraping.
  void Trim() {
    // If sectors 2 and 5 of an eight-sector block (0 to 7) are bad, the front loop copies 0 and 1
    // and fails at 2, the back loop copies 7 and 6 and fails at 5, and sectors 3 and 4 become
    // NonScraped. A stop part-way leaves the untouched inside NonTrimmed for the next run.
    EnterPhase(RescuePhase::Trimming, 1);
    std::uint64_t position = 0;
    while (const auto block = map_.NextBlock(position, BlockStatus::NonTrimmed)) {
      std::uint64_t start = block->Position;
      std::uint64_t end = block->End();
      position = end;
      bool failed = false;
      while (start < end && !failed) {
        if (!Proceed(start)) return;
        const std::uint64_t piece = SectorPieceAt(start, end);
        failed = !CopyPiece(start, piece, BlockStatus::BadSector);
        start += piece;
      }
      // Cleared so that a failure at the front does not keep the back edge from being read. If the
      // front loop used up the block, start equals end and nothing is left to do.
      failed = false;
      while (end > start && !failed) {
        const std::uint64_t pieceStart = std::max(start, AlignDown(end - 1, sector_));
        if (!Proceed(pieceStart)) return;
        failed = !CopyPiece(pieceStart, end - pieceStart, BlockStatus::BadSector);
        end = pieceStart;
      }
      if (start < end) map_.Mark(start, end - start, BlockStatus::NonScraped);
    }
  }

  // Every sector of the blocks with the status, one read each: scraping what trimming left, or
  // retrying the bad sectors.
  void ReadEachSector(RescuePhase phase, BlockStatus status, int pass) {
    EnterPhase(phase, pass);
    std::uint64_t position = 0;
    // The position keeps moving forward, which is what ends a retry pass: sectors that fail again
    // keep the status being searched for and would otherwise be found endlessly.
    while (const auto block = map_.NextBlock(position, status)) {
      for (position = std::max(position, block->Position); position < block->End();) {
        if (!Proceed(position)) return;
        const std::uint64_t piece = SectorPieceAt(position, block->End());
        (void)CopyPiece(position, piece, BlockStatus::BadSector);
        position += piece;
      }
    }
  }

  // One sector from position, or less where end (or the end of the disk) comes first.
  [[nodiscard]] std::uint64_t SectorPieceAt(std::uint64_t position, std::uint64_t end) const {
    // A position inside a sector gives a piece up to that sector's end, so later pieces are
    // aligned again. With 512-byte sectors, 700 gives 324 bytes, up to 1024.
    return std::min(AlignDown(position, sector_) + sector_, end) - position;
  }

  // Reads [position, position + size), writes what was read (whole sectors) into the image and
  // marks it copied; what failed gets failedStatus. True when all of it was copied.
  bool CopyPiece(std::uint64_t position, std::uint64_t size, BlockStatus failedStatus) {
    // Must be read before Mark changes it. The status at the first byte stands for the whole
    // piece, so callers pass pieces that lie within one block of the map and are no larger than
    // the buffer.
    const auto wasBad = map_.BlockAt(position)->Status == BlockStatus::BadSector;
    const auto piece = buffer_.Bytes().first(static_cast<std::size_t>(size));
    const ReadOutcome outcome = source_.ReadAt(position, piece);
    // A short read keeps its whole sectors. If 1300 of 4096 bytes arrive with 512-byte sectors,
    // 1024 are written and the other 3072 get failedStatus. A full read counts entirely, even
    // where the disk's end is not a multiple of the sector size.
    const std::uint64_t good =
        outcome.BytesRead >= size ? size : AlignDown(outcome.BytesRead, sector_);
    if (good > 0) {
      platform::SystemError error;
      // Written before it is marked, so the map does not call bytes finished that the image failed
      // to take. The false returned here looks like a read failure to the caller, but the next
      // Proceed sees writeFailed_ and stops the loop.
      if (!output_.WriteAt(position, piece.first(static_cast<std::size_t>(good)), error)) {
        WriteFailed(request_.Output, error);
        return false;
      }
      map_.Mark(position, good, BlockStatus::Finished);
      copied_ += good;
      // Bytes that were bad had already counted as resolved when they were marked so. Recovering
      // them lowers the unreadable total but does not advance the progress a second time.
      if (wasBad) unreadable_ -= good;
      if (!wasBad) resolvedSinceStep_ += good;
    }
    if (good == size) return true;
    // Counts failed reads of this run, not sectors: one failed large read is one error.
    ++readErrors_;
    map_.Mark(position + good, size - good, failedStatus);
    // A failure marked NonTrimmed is not resolved yet, as smaller reads will follow. A bad sector
    // that fails again changes no totals.
    if (failedStatus == BlockStatus::BadSector && !wasBad) {
      unreadable_ += size - good;
      resolvedSinceStep_ += size - good;
    }
    return false;
  }

  void WriteFailed(const fs::path& path, const platform::SystemError& error) {
    // Keeps the first failure, so that a later one, such as the final map save, does not replace
    // the message about the cause.
    if (writeFailed_) return;
    writeFailed_ = true;
    result_.Outcome = ImagingOutcome::CannotWrite;
    result_.Detail = "cannot write " + Quoted(path) + ": " + error.Message();
  }

  // Zeros in the image where the map says the disk cannot be read, whatever an earlier copy
  // left there.
  void FillUnreadable() {
    // Reuses the read buffer, which is possible because the reads are over by now.
    const auto zeros = buffer_.Bytes();
    std::fill(zeros.begin(), zeros.end(), std::byte{0});
    map_.ForEach([this, zeros](const MapBlock& block) {
      // After a failed write the remaining calls return at once.
      if (block.Status != BlockStatus::BadSector || writeFailed_) return;
      for (std::uint64_t at = block.Position; at < block.End(); at += block_) {
        const auto size = static_cast<std::size_t>(std::min(block_, block.End() - at));
        platform::SystemError error;
        if (!output_.WriteAt(at, zeros.first(size), error)) {
          WriteFailed(request_.Output, error);
          return;
        }
      }
    });
  }

  void StartProgress() {
    progress_.Start("Save disk image",
                    "Copying " + request_.Source + " to " + request_.Output.filename().string(), "",
                    "", "", true, true);
    // Bad sectors are left out, which matches how CopyPiece counts steps. The minimum of 1 avoids
    // an empty range when nothing is left to read.
    progress_.Max = std::max<std::uint64_t>(Unresolved(), 1);
    progress_.Interval = kProgressIntervalMs;
    lastMapSave_ = rateStart_ = environment_.Clock.NowMs();
    // The rate starts from what earlier runs copied, so those bytes do not count as speed.
    rateStartBytes_ = copied_;
  }

  // Before each read: the step of the last read, the texts and the window's messages when a
  // refresh is due, and the map every so often. False when the copy is to stop.
  bool Proceed(std::uint64_t position) {
    // Set before the read, so a map saved below names the piece that is about to be read.
    map_.CurrentPosition = position;
    progress_.Step = static_cast<std::int64_t>(resolvedSinceStep_);
    resolvedSinceStep_ = 0;
    progress_.StepIt();
    if (progress_.NeedsUpdate()) {
      ShowTexts();
      progress_.ProcessPendingMessages();
    }
    const std::uint64_t now = environment_.Clock.NowMs();
    // A failed save needs no handling here: it sets writeFailed_, which makes the return value
    // false.
    if (now - lastMapSave_ >= request_.MapSaveIntervalMs) (void)SaveMap();
    return !Stopped();
  }

  void ShowTexts() {
    const std::uint64_t now = environment_.Clock.NowMs();
    // The window smooths the rate and keeps the divisor above zero. 50,000,000 bytes in 1250 ms
    // give 40,000,000 bytes per second. Until the first second has passed the rate shows as 0.
    if (now - rateStart_ >= kRateWindowMs) {
      rate_ = (copied_ - rateStartBytes_) * 1000 / (now - rateStart_);
      rateStart_ = now;
      rateStartBytes_ = copied_;
    }
    const std::string phase = fmt::format("Pass {}, {}", map_.Pass, PhaseName(map_.Phase));
    progress_.SetTexts(
        "", "", "Copied: " + ByteAmountText(copied_) + " of " + ByteAmountText(result_.DeviceBytes),
        fmt::format("Unreadable: {} sectors ({}), {} failed reads", unreadable_ / sector_,
                    ByteAmountText(unreadable_), readErrors_),
        phase + ", " + ByteAmountText(rate_) + "/s");
  }

  const ImagingRequest& request_;
  ImagingEnvironment& environment_;
  TStatusDialog& progress_;
  SectorSource& source_;
  ImageOutputFile& output_;
  RescueMap& map_;
  ImagingResult& result_;
  // Members are initialised in the order declared here, and block_ needs sector_, largestSkip_
  // needs block_, and buffer_ needs block_. Reordering them would use values not yet set.
  const std::uint64_t sector_;
  const std::uint64_t block_;
  const std::uint64_t largestSkip_;
  PageAlignedBuffer buffer_;
  // Running totals of the map's Finished and BadSector bytes. Code that marks either status has to
  // adjust them as CopyPiece does, or the texts drift away from the map.
  std::uint64_t copied_;
  std::uint64_t unreadable_;
  std::uint64_t readErrors_ = 0;
  // Bytes that became copied or bad since the last progress step; Proceed passes them on and sets
  // this back to 0.
  std::uint64_t resolvedSinceStep_ = 0;
  std::uint64_t lastMapSave_ = 0;
  std::uint64_t rateStart_ = 0;
  std::uint64_t rateStartBytes_ = 0;
  std::uint64_t rate_ = 0;
  bool writeFailed_ = false;
};

// Starts from an empty result, so sizes and flags set earlier do not survive in a failed one.
ImagingResult Failure(ImagingOutcome outcome, std::string detail) {
  ImagingResult result;
  result.Outcome = outcome;
  result.Detail = std::move(detail);
  return result;
}

// Resolves links and dots even when the files do not exist yet. A path that cannot be resolved
// becomes empty, so two such paths count as the same and the request is refused.
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// The map to go on from, or a new one; result.Outcome set when it cannot be used.
std::optional<RescueMap> LoadMap(const ImagingRequest& request, ImagingResult& result) {
  platform::SystemError error;
  const auto text = platform::ReadTextFile(request.Map, error);
  if (!text) {
    // Just a missing file means a new copy. Other read errors stop here, because starting afresh
    // would overwrite a map that may hold earlier progress.
    if (error.Code == ENOENT) return RescueMap(result.DeviceBytes);
    result = Failure(ImagingOutcome::BadMap,
                     "cannot read the map " + Quoted(request.Map) + ": " + error.Message());
    return std::nullopt;
  }
  std::string why;
  auto map = RescueMap::Parse(*text, why);
  if (!map) {
    result = Failure(ImagingOutcome::BadMap, Quoted(request.Map) + " is not a map: " + why);
    return std::nullopt;
  }
  if (map->Size() > result.DeviceBytes) {
    // The message is built from result.DeviceBytes before the assignment replaces result.
    result =
        Failure(ImagingOutcome::BadMap,
                fmt::format("the map {} describes {} bytes, but {} holds {}: it belongs to "
                            "another disk",
                            Quoted(request.Map), map->Size(), request.Source, result.DeviceBytes));
    return std::nullopt;
  }
  map->Resize(result.DeviceBytes);
  result.Resumed = true;
  return map;
}

// The image, opened as the map says: kept when going on from the map, new otherwise.
std::optional<ImageOutputFile> OpenOutput(const ImagingRequest& request, bool resumed,
                                          ImagingResult& result) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link that points nowhere counts as existing. So
  // does a path whose state cannot be found out, which avoids treating it as free.
  const bool exists =
      fs::symlink_status(request.Output, ignored).type() != fs::file_type::not_found;
  // Going on without the image would leave gaps where the map says the data is already copied.
  if (resumed && !exists) {
    result = Failure(ImagingOutcome::OutputMissing,
                     "the map " + Quoted(request.Map) + " describes the image " +
                         Quoted(request.Output) + ", which is not there");
    return std::nullopt;
  }
  if (!resumed && exists && !request.ReplaceOutput) {
    result = Failure(ImagingOutcome::OutputExists, Quoted(request.Output) +
                                                       " exists already and there is no map " +
                                                       Quoted(request.Map) + " to go on from");
    return std::nullopt;
  }
  using Mode = ImageOutputFile::Mode;
  platform::SystemError error;
  auto output = ImageOutputFile::Open(
      request.Output, resumed ? Mode::OpenExisting : (exists ? Mode::Replace : Mode::CreateNew),
      error);
  if (!output.IsOpen()) {
    result = Failure(ImagingOutcome::CannotWrite,
                     "cannot write " + Quoted(request.Output) + ": " + error.Message());
    return std::nullopt;
  }
  const auto size = output.Size(error);
  // A larger file is refused rather than cut short, since its extra bytes cannot have come from
  // this disk.
  if (size && *size > result.DeviceBytes) {
    result =
        Failure(ImagingOutcome::BadMap,
                fmt::format("the image {} holds {} bytes, more than the {} of {}",
                            Quoted(request.Output), *size, result.DeviceBytes, request.Source));
    return std::nullopt;
  }
  // Gives the image its full length before copying, because pieces are written at their own
  // offsets and not in order.
  if (!size || !output.Resize(result.DeviceBytes, error)) {
    result = Failure(ImagingOutcome::CannotWrite,
                     "cannot write " + Quoted(request.Output) + ": " + error.Message());
    return std::nullopt;
  }
  return output;
}

}  // namespace

// Units are powers of 1024: 1536 gives "1.5 KB" and 5,368,709,120 gives "5.00 GB". The loop stops
// at TB, so larger amounts show as thousands of TB.
std::string ByteAmountText(std::uint64_t bytes) {
  constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
  if (bytes < 1024) return fmt::format("{} bytes", bytes);
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < kUnits.size()) {
    value /= 1024;
    ++unit;
  }
  const int decimals = unit >= 2 ? 2 : 1;
  return fmt::format("{:.{}f} {}", value, decimals, kUnits[unit]);
}

std::string ImagingSummary(const ImagingResult& result, const ImagingRequest& request) {
  // Other outcomes return Detail alone, because their totals may not have been filled in.
  if (result.Outcome != ImagingOutcome::Finished && result.Outcome != ImagingOutcome::Cancelled) {
    return result.Detail;
  }
  std::string text = "Copied " + ByteAmountText(result.CopiedBytes) + " of " +
                     ByteAmountText(result.DeviceBytes) + " into " + Quoted(request.Output);
  if (result.UnreadableBytes > 0) {
    text += fmt::format("; {} sectors ({}) could not be read and are zeros in the image",
                        result.UnreadableSectors(), ByteAmountText(result.UnreadableBytes));
  }
  text += "; map: " + Quoted(request.Map);
  if (result.Outcome == ImagingOutcome::Cancelled) {
    text += "; stopped with " + ByteAmountText(result.RemainingBytes) +
            " not read yet: copying again into the same image goes on where it stopped";
  }
  return text;
}

ImagingResult ImageDisk(const ImagingRequest& request, ImagingEnvironment& environment) {
  if (request.Output.empty() || request.Map.empty() || SamePath(request.Output, request.Map)) {
    return Failure(ImagingOutcome::OutputExists, "the image and its map need two different names");
  }
  platform::SystemError error;
  auto source = environment.Opener(request.Source, OpenPurpose::Read, error);
  // A source that did not open gives no geometry either, so both failures share the message below.
  const auto geometry = source ? source->QueryGeometry(error) : std::nullopt;
  if (!geometry) {
    return Failure(ImagingOutcome::CannotReadSource,
                   "cannot read " + request.Source + ": " + error.Message());
  }
  if (geometry->SizeInBytes == 0) {
    return Failure(ImagingOutcome::CannotReadSource, request.Source + " holds no medium");
  }
  // Both targets are checked before anything is opened for writing, so a refused request leaves
  // the disk untouched.
  for (const auto& target : {request.Output, request.Map}) {
    if (auto why = platform::TargetOnSource(request.Source, target, environment.DevicePaths)) {
      return Failure(ImagingOutcome::OutputOnSource,
                     "refusing to write to the disk being copied: " + *why);
    }
  }

  ImagingResult result;
  result.DeviceBytes = geometry->SizeInBytes;
  auto map = LoadMap(request, result);
  if (!map) return result;
  // A size in the request wins over the device's own, and 512 stands in when neither is known.
  result.SectorSize = request.SectorSize != 0 ? request.SectorSize : geometry->LogicalSectorSize;
  if (result.SectorSize == 0) result.SectorSize = 512;

  // The image takes the disk's size at most; what it holds already counts as written.
  const std::uint64_t needed =
      result.DeviceBytes - std::min(result.DeviceBytes, platform::AllocatedBytesOf(request.Output));
  const fs::path folder = disk::RootOfPath(fs::absolute(request.Output).parent_path());
  const std::uint64_t free =
      environment.FreeBytes ? environment.FreeBytes(folder) : disk::DiskFreeBytes(folder);
  if (free < needed) {
    return Failure(
        ImagingOutcome::NotEnoughSpace,
        fmt::format("{} needs {} more, but only {} are free there", Quoted(request.Output),
                    ByteAmountText(needed), ByteAmountText(free)));
  }
  auto output = OpenOutput(request, result.Resumed, result);
  if (!output) return result;

  // Clears whatever the preparation left in result and restores the values still needed.
  // DiskCopier reads the sector size and the disk size in its constructor, so this must come
  // first.
  const bool resumed = result.Resumed;
  const std::uint64_t deviceBytes = result.DeviceBytes;
  const std::uint32_t sectorSize = result.SectorSize;
  result = ImagingResult{};
  result.Outcome = ImagingOutcome::Finished;
  result.Resumed = resumed;
  result.DeviceBytes = deviceBytes;
  result.SectorSize = sectorSize;

  DiskCopier copier(request, environment, *source, *output, *map, result);
  // The first save shows that the map can be written before a long copy begins. Cancelled is set
  // only if neither step had a write failure, so CannotWrite is not overwritten.
  if (copier.SaveMap() && copier.Run() && copier.Cancelled()) {
    result.Outcome = ImagingOutcome::Cancelled;
  }
  // Some write errors come to light when the file is closed. An earlier write failure keeps its
  // own message.
  if (!output->Close(error) && result.Outcome != ImagingOutcome::CannotWrite) {
    result.Outcome = ImagingOutcome::CannotWrite;
    result.Detail = "cannot write " + Quoted(request.Output) + ": " + error.Message();
  }
  // Taken from the map, so they include earlier runs; copied, unreadable and remaining bytes add
  // up to the disk's size.
  result.CopiedBytes = map->BytesWith(BlockStatus::Finished);
  result.UnreadableBytes = map->BytesWith(BlockStatus::BadSector);
  result.RemainingBytes = result.DeviceBytes - result.CopiedBytes - result.UnreadableBytes;
  return result;
}

}  // namespace vestrand::disk
