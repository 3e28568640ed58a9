// The read layers: how sectors of a physical disk, a FAT volume or an image file are read.
//
// Each layer keeps a table of the numbers it can read (BIOS-style disk numbers for physical disks,
// volume numbers from 1 for FAT volumes, image numbers from 1 for image files) and the one device
// it read last open, so repeated reads of the same device reuse its descriptor. A request is read
// with one call; when that fails it is read again in pieces of at most 64 KiB. When a piece fails
// and the caller allows it, the physical and image layers ask Abort / Retry / Ignore; Ignore
// delivers every sector of the piece that cannot be read as zeros and counts it; Abort fails the
// read and marks it aborted, so that the operation reading stops. The volume layer never asks. A
// failed read leaves zeros, never stale bytes, in the part of the buffer it did not deliver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "disk/geometry.h"
#include "disk/prompts.h"
#include "disk/sector_source.h"
#include "platform/block_devices.h"

namespace vestrand::disk {

// How a device is read; the numbers are kept in the device's AccessMethod.
enum class DeviceAccess : std::uint8_t { Physical = 0, Logical = 1, Image = 2 };

// One thing a layer can read.
struct LayerEntry {
  std::uint32_t Number = 0;
  std::string Path;  // device node or image file
  platform::MediumKind Medium = platform::MediumKind::Unknown;
};

struct SectorReadResult {
  bool Ok = false;                      // every sector was delivered (ignored ones as zeros)
  std::uint32_t ZeroFilledSectors = 0;  // sectors the user chose to ignore, delivered as zeros
  bool Aborted = false;                 // the user answered Abort: the operation must stop
};

// One read layer; SectorLayers holds the three.
class ReadLayer {
 public:
  // prompts may be null: then a failed chunk fails the read at once.
  ReadLayer(const SourceOpener& opener, Prompts* prompts, std::string errorCaption);

  void SetEntries(std::vector<LayerEntry> entries);
  // Appends an entry numbered one above the highest so far (from 1); returns its number.
  std::uint32_t AddEntry(std::string path);
  [[nodiscard]] const std::vector<LayerEntry>& Entries() const { return entries_; }
  [[nodiscard]] const LayerEntry* Find(std::uint32_t number) const;

  [[nodiscard]] SectorReadResult Read(std::uint32_t number, std::uint64_t sector,
                                      std::uint16_t count, std::uint32_t bytesPerSector,
                                      bool prompt, std::span<std::byte> buffer);
  // Opens the entry for a query only; kind and removability follow the entry's medium.
  [[nodiscard]] bool QueryGeometry(std::uint32_t number, TDriveGeometry& geometry,
                                   SystemError& error) const;

 private:
  SectorSource* OpenFor(std::uint32_t number);
  // The question about a failed piece of a request for count sectors from sector.
  [[nodiscard]] ReadError DescribeFailure(const LayerEntry& entry, std::uint64_t sector,
                                          std::uint16_t count, std::uint64_t pieceSector,
                                          std::uint32_t pieceSectors, int errorCode) const;

  const SourceOpener& opener_;
  Prompts* prompts_;
  std::string errorCaption_;
  std::vector<LayerEntry> entries_;
  std::unique_ptr<SectorSource> open_;
  std::uint32_t openNumber_ = 0;
};

// The three read layers of the program. The physical layer plays the part of reading physical
// sectors by BIOS disk number (ReadPhysicalSectors, GetPhysicalGeometry), the logical layer that of
// reading a mounted volume by drive number (ReadLogicalSectors, GetLogicalGeometry); the image
// layer reads the image files the user names, like physical disks.
class SectorLayers {
 public:
  explicit SectorLayers(Prompts& prompts, SourceOpener opener = OpenReadOnlySource);
  SectorLayers(const SectorLayers&) = delete;
  SectorLayers& operator=(const SectorLayers&) = delete;

  [[nodiscard]] ReadLayer& Layer(DeviceAccess access);
  [[nodiscard]] ReadLayer& Physical() { return physical_; }
  [[nodiscard]] ReadLayer& Logical() { return logical_; }
  [[nodiscard]] ReadLayer& Images() { return images_; }

 private:
  SourceOpener opener_;
  ReadLayer physical_;  // BIOS-style numbers: 0 and 1 floppies, 128 and up other disks
  ReadLayer logical_;   // FAT volumes from 1; never asks after a failed read
  ReadLayer images_;    // image files from 1
};

}  // namespace vestrand::disk
