// Copying a disk into an image file before recovering from it: a failing disk may not survive
// many passes, so it is read once, as carefully as it allows, and everything else works on the
// copy.
//
// The copy goes as GNU ddrescue's does and keeps its map in ddrescue's mapfile format (see
// rescue_map.h), so either program can go on with a copy the other began:
//   copying   large reads (1 MiB) forwards, skipping ahead after a failure by a distance that
//             doubles while reads keep failing; then backwards over what was skipped, again
//             skipping; then forwards over whatever is left without skipping. A failed read
//             leaves its block "non-trimmed".
//   trimming  each non-trimmed block read sector by sector from its start up to the first
//             sector that fails, and from its end back down to the last one that fails; those
//             sectors are bad, the inside is left "non-scraped".
//   scraping  each non-scraped block read sector by sector.
//   retrying  (only when asked) every bad sector read once more per retry pass.
// So a sector is read at most twice, once in a large read and once on its own, plus once per
// retry pass while it stays unreadable; a sector copied is never read again, and a copy that goes
// on from a map reads nothing the map says is copied or bad.
//
// Unreadable sectors are zeros in the image, which has the disk's size and nothing more. The
// source is only ever opened read-only; an image or map that would land on the source (the same
// file, the same disk or one of its partitions, a file system on it) is refused before anything
// is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "disk/progress.h"
#include "disk/sector_source.h"
#include "platform/clock.h"
#include "platform/storage_identity.h"

namespace vestrand::disk {

inline constexpr std::uint32_t kImagingCopyBlockBytes = 1 << 20;
inline constexpr std::uint32_t kImagingMapSaveIntervalMs = 30000;

struct ImagingRequest {
  std::string Source;            // device node or image file, read through the opener
  std::filesystem::path Output;  // the image file
  std::filesystem::path Map;     // its map; a copy goes on from it when it exists
  std::uint32_t SectorSize = 0;  // the smallest piece read; 0: the source's own sector size
  std::uint32_t CopyBlockBytes = kImagingCopyBlockBytes;  // a multiple of the sector size
  std::uint32_t RetryPasses = 0;                          // extra passes over bad sectors
  // An image at Output without a map to go on from is replaced (else the copy is refused).
  bool ReplaceOutput = false;
  std::uint32_t MapSaveIntervalMs = kImagingMapSaveIntervalMs;
  std::string ProgramName = "Vestrand";  // named in the map's first comment
};

enum class ImagingOutcome {
  Finished,          // every pass ran (the disk may still have had unreadable sectors)
  Cancelled,         // the user stopped it; the map says where to go on
  CannotReadSource,  // the source could not be opened or measured
  OutputOnSource,    // the image or map would be written to the source
  OutputExists,      // an image is there already, and there is no map to go on from
  OutputMissing,     // a map is there, but the image it describes is not
  BadMap,            // the map cannot be read, or describes another disk
  NotEnoughSpace,    // the image would not fit where it is to go
  CannotWrite,       // the image or map could not be written
};

struct ImagingResult {
  ImagingOutcome Outcome = ImagingOutcome::CannotReadSource;
  std::string Detail;             // what went wrong, in a sentence; empty when nothing did
  std::uint64_t DeviceBytes = 0;  // the source's size: the image's size
  std::uint32_t SectorSize = 0;
  std::uint64_t CopiedBytes = 0;      // copied, in this run and earlier ones
  std::uint64_t UnreadableBytes = 0;  // bad sectors, zeros in the image
  std::uint64_t RemainingBytes = 0;   // neither copied nor found bad (after a cancel)
  std::uint64_t ReadErrors = 0;       // reads that failed in this run
  bool Resumed = false;               // went on from an existing map
  [[nodiscard]] std::uint64_t UnreadableSectors() const {
    // Only the disk's last sector can be part of one.
    return SectorSize == 0 ? 0 : (UnreadableBytes + SectorSize - 1) / SectorSize;
  }
};

// What the copy works with; all of it outlives the call.
struct ImagingEnvironment {
  const SourceOpener& Opener;
  TStatusDialog& Progress;
  const platform::MillisecondClock& Clock;
  // Bytes free on the file system holding a path.
  std::function<std::uint64_t(const std::filesystem::path&)> FreeBytes;
  platform::DeviceNumberPaths DevicePaths;
};

// Copies request.Source into request.Output, keeping request.Map, with the progress dialog
// showing the copied and unreadable amounts, the rate and the time left; the dialog is shown and
// hidden by the caller.
[[nodiscard]] ImagingResult ImageDisk(const ImagingRequest& request,
                                      ImagingEnvironment& environment);

// What a copy that ran did, in a sentence: "Copied 1.50 GB of 1.50 GB into 'card.img'; 3 sectors
// (1.5 KB) could not be read and are zeros in the image; map: 'card.img.map'". For a copy that
// did not run, its Detail.
[[nodiscard]] std::string ImagingSummary(const ImagingResult& result,
                                         const ImagingRequest& request);

// Texts of the progress dialog and of summaries: "1.5 MB", "2.00 GB".
[[nodiscard]] std::string ByteAmountText(std::uint64_t bytes);

}  // namespace vestrand::disk
