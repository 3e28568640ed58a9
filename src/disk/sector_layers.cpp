/*
 * Reads sectors and geometry from numbered devices, grouped in layers for physical, logical and
 * image access. A layer looks up the entry for a number, opens its path and keeps that one source
 * open until another number is read or the entries are replaced. Read tries the request whole,
 * then in pieces, and lets the prompts decide about each piece that fails. Geometry queries open a
 * source of their own, so they leave the one kept for reading alone.
 */
#include "disk/sector_layers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vestrand::disk {
namespace {

// After a failed read the request is read again in pieces of this size; a failed piece is what the
// read-error prompt is about.
constexpr std::size_t kChunkBytes = 65536;

GeometryKind KindOf(platform::MediumKind medium) {
  switch (medium) {
    case platform::MediumKind::Floppy:
      return GeometryKind::Floppy;
    case platform::MediumKind::Removable:
      return GeometryKind::Removable;
    case platform::MediumKind::Fixed:
      return GeometryKind::Fixed;
    case platform::MediumKind::CdRom:
      return GeometryKind::CdRom;
    case platform::MediumKind::Unknown:
      break;
  }
  return GeometryKind::Unknown;
}

void Zero(std::span<std::byte> bytes) {
  std::fill(bytes.begin(), bytes.end(), std::byte{0});
}

// Reads a failed chunk again sector by sector, keeping what can be read and zeroing the rest.
// Returns how many sectors were zeroed.
std::uint32_t SalvageChunk(SectorSource& source, std::uint64_t offset, std::span<std::byte> chunk,
                           std::uint32_t bytesPerSector) {
  // The chunk must hold a whole number of sectors, as each turn takes a full one. A short read
  // counts as a failure, and its partial bytes are zeroed too.
  std::uint32_t zeroed = 0;
  for (std::size_t done = 0; done < chunk.size(); done += bytesPerSector) {
    const auto sector = chunk.subspan(done, bytesPerSector);
    if (source.ReadAt(offset + done, sector).BytesRead != sector.size()) {
      Zero(sector);
      ++zeroed;
    }
  }
  return zeroed;
}

}  // namespace

ReadLayer::ReadLayer(const SourceOpener& opener, Prompts* prompts, std::string errorCaption)
    : opener_(opener), prompts_(prompts), errorCaption_(std::move(errorCaption)) {}

void ReadLayer::SetEntries(std::vector<LayerEntry> entries) {
  // OpenFor recognises the open source by number alone, so without this a new entry with the same
  // number would be read from the old device.
  open_.reset();
  entries_ = std::move(entries);
}

std::uint32_t ReadLayer::AddEntry(std::string path) {
  std::uint32_t number = 1;
  // One above the highest number in use, not the count plus one, so gaps cause no duplicates:
  // entries 1 and 4 give 5.
  for (const auto& entry : entries_)
    number = std::max(number, entry.Number + 1);
  entries_.push_back(LayerEntry{number, std::move(path), platform::MediumKind::Unknown});
  return number;
}

// The pointer leads into entries_ and must not be kept across SetEntries or AddEntry.
const LayerEntry* ReadLayer::Find(std::uint32_t number) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [number](const LayerEntry& e) { return e.Number == number; });
  return it == entries_.end() ? nullptr : &*it;
}

SectorSource* ReadLayer::OpenFor(std::uint32_t number) {
  // A failed open leaves open_ null, so the next call for that number tries again even though
  // openNumber_ already matches.
  if (open_ && openNumber_ == number) return open_.get();
  open_.reset();
  const LayerEntry* entry = Find(number);
  if (entry == nullptr) return nullptr;
  SystemError error;
  open_ = opener_(entry->Path, OpenPurpose::Read, error);
  openNumber_ = number;
  return open_.get();
}

ReadError ReadLayer::DescribeFailure(const LayerEntry& entry, std::uint64_t sector,
                                     std::uint16_t count, std::uint64_t pieceSector,
                                     std::uint32_t pieceSectors, int errorCode) const {
  // A short read without an error means the request runs past the end of the device.
  SystemError system;
  system.Code = errorCode;
  const std::string reason = errorCode != 0 ? system.Message() : "the disk ends before this sector";
  // A short read brings no errno, so ENXIO stands in for it and front ends get a non-zero code.
  const int code = errorCode != 0 ? errorCode : ENXIO;
  ReadError error;
  error.Caption = errorCaption_;
  // The text names the whole request, while FirstSector and Sectors below name only the piece that
  // failed.
  error.Text =
      fmt::format("error no.{} ({})\r\ndrv:{} LBA:{} blocks:{}\r\n\r\nAbort, Retry or Ignore?",
                  code, reason, entry.Number, sector, count);
  error.Device = entry.Path;
  error.FirstSector = pieceSector;
  error.Sectors = pieceSectors;
  error.Code = code;
  error.Reason = reason;
  return error;
}

SectorReadResult ReadLayer::Read(std::uint32_t number, std::uint64_t sector, std::uint16_t count,
                                 std::uint32_t bytesPerSector, bool prompt,
                                 std::span<std::byte> buffer) {
  SectorReadResult result;
  const std::uint64_t total = std::uint64_t{count} * bytesPerSector;
  // Zero is tested first because the last test divides by it; that test keeps sector *
  // bytesPerSector within 64 bits. A request refused here leaves the buffer untouched, whereas the
  // later failures zero what was not read.
  if (bytesPerSector == 0 || buffer.size() < total ||
      sector > std::numeric_limits<std::uint64_t>::max() / bytesPerSector) {
    return result;
  }
  buffer = buffer.first(static_cast<std::size_t>(total));
  SectorSource* source = OpenFor(number);
  if (source == nullptr) {
    Zero(buffer);
    return result;
  }
  const std::uint64_t offset = sector * bytesPerSector;
  // The whole request in one call when it reads cleanly; only after a failure is it read again in
  // pieces, so that the prompt, Retry and Ignore concern one piece at a time.
  if (source->ReadAt(offset, buffer).BytesRead == buffer.size()) {
    result.Ok = true;
    return result;
  }
  const bool mayAsk = prompt && prompts_ != nullptr;
  std::size_t done = 0;
  std::uint32_t attempt = 1;
  while (done < buffer.size()) {
    // With 512-byte sectors, 256 sectors from 1000 make two chunks of 128; if the second fails,
    // the prompt is told of sector 1128 and 128 sectors.
    const auto chunk = buffer.subspan(done, std::min(kChunkBytes, buffer.size() - done));
    const ReadOutcome outcome = source->ReadAt(offset + done, chunk);
    if (outcome.BytesRead == chunk.size()) {
      done += chunk.size();
      attempt = 1;
      continue;
    }
    // Without a prompt the first failing piece ends the read: earlier pieces keep their data, the
    // rest is zeroed and Ok is not set.
    if (!mayAsk) {
      Zero(buffer.subspan(done));
      return result;
    }
    // Find cannot return null here, since OpenFor opened the source from this entry and SetEntries
    // closes it before replacing the list.
    ReadError error = DescribeFailure(*Find(number), sector, count, sector + done / bytesPerSector,
                                      static_cast<std::uint32_t>(chunk.size() / bytesPerSector),
                                      outcome.Error.Code);
    error.Attempt = attempt;
    const auto answer = prompts_->AskReadError(error);
    // done stays where it is, so the loop reads the same chunk again, with no limit on the
    // retries.
    if (answer == ReadErrorAnswer::Retry) {
      ++attempt;
      continue;
    }
    if (answer == ReadErrorAnswer::Abort) {
      Zero(buffer.subspan(done));
      result.Aborted = true;
      return result;
    }
    // Ignore gives up only the sectors that fail on their own: a chunk of 128 with one bad sector
    // keeps 127 and adds 1 to the count.
    result.ZeroFilledSectors += SalvageChunk(*source, offset + done, chunk, bytesPerSector);
    done += chunk.size();
    attempt = 1;
  }
  // Ok is also set when sectors were ignored, so a caller that needs real data must check
  // ZeroFilledSectors too.
  result.Ok = true;
  return result;
}

bool ReadLayer::QueryGeometry(std::uint32_t number, TDriveGeometry& geometry,
                              SystemError& error) const {
  const LayerEntry* entry = Find(number);
  if (entry == nullptr) {
    error.Code = ENODEV;
    return false;
  }
  auto source = opener_(entry->Path, OpenPurpose::Query, error);
  if (!source) return false;
  const auto medium = source->QueryGeometry(error);
  if (!medium) return false;
  if (medium->SizeInBytes < medium->LogicalSectorSize) {
    // An empty drive (no card, no disc) or an image too small to hold one sector.
    error.Code = medium->IsBlockDevice ? ENOMEDIUM : ENODATA;
    return false;
  }
  // Filled apart and copied at the end, so the caller's geometry stays unchanged on every failure.
  TDriveGeometry result;
  // Kind and Removable come from the entry, not from the opened source; an entry made by AddEntry
  // is therefore Unknown and not removable.
  result.Kind = KindOf(entry->Medium);
  result.Removable = entry->Medium == platform::MediumKind::Floppy ||
                             entry->Medium == platform::MediumKind::Removable ||
                             entry->Medium == platform::MediumKind::CdRom
                         ? 1
                         : 0;
  result.Heads = medium->Heads;
  result.Cylinders = medium->Cylinders;
  result.SectorsPerTrack = medium->SectorsPerTrack;
  result.BytesPerSector = medium->LogicalSectorSize;
  // A partial sector at the end is dropped: 1000000 bytes at 512 give 1953 sectors.
  result.TotalSectors = medium->SizeInBytes / medium->LogicalSectorSize;
  geometry = result;
  return true;
}

// The layers are built from opener_, which must therefore be initialised before them. The logical
// layer gets no prompts, so its failed reads end without a question whatever the caller passes as
// prompt.
SectorLayers::SectorLayers(Prompts& prompts, SourceOpener opener)
    : opener_(std::move(opener)),
      physical_(opener_, &prompts, "NT_read error"),
      logical_(opener_, nullptr, {}),
      images_(opener_, &prompts, "NT_read error") {}

ReadLayer& SectorLayers::Layer(DeviceAccess access) {
  switch (access) {
    case DeviceAccess::Logical:
      return logical_;
    case DeviceAccess::Image:
      return images_;
    case DeviceAccess::Physical:
      break;
  }
  return physical_;
}

}  // namespace vestrand::disk
