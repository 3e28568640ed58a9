#include "fat/saving.h"

#include <ctime>
#include <system_error>

#include "disk/device.h"
#include "disk/helpers.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/target_file.h"
#include "platform/file_systems.h"
#include "platform/storage_identity.h"

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;

// Data is copied in blocks of this size (a megabyte costs sixteen times fewer system calls than
// 64 KiB and is the same bytes).
constexpr std::uint32_t kBlockBytes = 1 << 20;
constexpr std::size_t kShownPathLength = 30;
// Folders are made from their parent's descriptor, so any depth could be made; but a path longer
// than this is beyond what programs can open by path (4096 bytes on Linux, with room left for the
// name of a file inside), and the user could not reach what was saved there.
constexpr std::size_t kLongestFolderPath = 3800;

// The modification time a directory entry holds, as local time.
std::optional<std::time_t> EntryTime(std::uint16_t date, std::uint16_t time) {
  if (date == 0) return std::nullopt;
  std::tm local{};
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == -1) return std::nullopt;
  return seconds;
}

}  // namespace

SaveReport& SaveReport::operator+=(const SaveReport& part) {
  FilesSaved += part.FilesSaved;
  ItemsKept += part.ItemsKept;
  FilesFailed += part.FilesFailed;
  FilesShort += part.FilesShort;
  BytesMissing += part.BytesMissing;
  FilesOverwritten += part.FilesOverwritten;
  UnreadableSectors += part.UnreadableSectors;
  OutOfSpace = OutOfSpace || part.OutOfSpace;
  Cancelled = Cancelled || part.Cancelled;
  Aborted = Aborted || part.Aborted;
  BeyondTheDisk = BeyondTheDisk || part.BeyondTheDisk;
  OnExaminedDisk = OnExaminedDisk || part.OnExaminedDisk;
  NamesChanged += part.NamesChanged;
  FoldersMetAgain += part.FoldersMetAgain;
  FoldersMovedUp += part.FoldersMovedUp;
  return *this;
}

TargetVolume TargetVolume::System() {
  return {
      [](const fs::path& path) { return disk::DiskFreeBytes(disk::RootOfPath(path)); },
      [](const fs::path& path) { return platform::IsNetworkFileSystem(disk::RootOfPath(path)); },
      [](const std::string& examined, const fs::path& folder) {
        return platform::TargetOnSource(examined, folder);
      }};
}

SaveOperation::SaveOperation(disk::TCustomDrive& drive, disk::EngineContext& context,
                             SaveOptions options, disk::TStatusDialog& progress,
                             TargetVolume volume)
    : drive_(drive),
      context_(context),
      options_(std::move(options)),
      progress_(progress),
      volume_(std::move(volume)),
      prompts_(context.prompts),
      tree_(options_.Target) {}

std::uint64_t SaveOperation::ReadableLength(const disk::TCustomFile& file) const {
  if (const auto* fatFile = dynamic_cast<const TFATFile*>(&file)) {
    return fatFile->FatDrive().ReadableSize(fatFile->Size);
  }
  return std::min(file.Length(), drive_.DataBytes());
}

std::uint64_t SaveOperation::UnreadableSoFar() const {
  return drive_.UnreadableDataSectors() + drive_.Device->ZeroFilledSectors();
}

std::string SaveOperation::Text(disk::TextId id, const std::vector<std::string>& values) const {
  return context_.Text(id, values);
}

void SaveOperation::Tell(disk::MessageIcon icon, const char* caption, disk::TextId id,
                         const std::vector<std::string>& values) {
  prompts_.ShowMessage({icon, caption, Text(id, values), id});
  progress_.RestartTimer();
}

disk::ReplaceAnswer SaveOperation::AskReplace(disk::TextId id, const std::string& value) {
  const auto answer =
      prompts_.AskReplace({disk::MessageIcon::Information, "Confirm", Text(id, {value}), id});
  progress_.RestartTimer();
  return answer;
}

SaveOperation::SaveSizes SaveOperation::TotalSize(const std::vector<disk::TCustomItem*>& items) {
  // Target file systems store a file in blocks, commonly of 4 KiB: many small files take far
  // more room than their bytes.
  constexpr std::uint64_t kTargetBlock = 4096;
  SaveSizes total;
  const auto add = [&](const disk::TCustomFile& file) {
    const std::uint64_t bytes = ReadableLength(file);
    total.Bytes += bytes;
    total.Room += (bytes + kTargetBlock - 1) / kTargetBlock * kTargetBlock;
  };
  for (disk::TCustomItem* item : items) {
    if (auto* file = dynamic_cast<disk::TCustomFile*>(item)) {
      add(*file);
    } else if (auto* folder = dynamic_cast<disk::TCustomDirectory*>(item)) {
      folder->ForEachItem(
          [&](disk::TCustomItem& child) {
            if (const auto* childFile = dynamic_cast<disk::TCustomFile*>(&child)) {
              add(*childFile);
            } else {
              progress_.ProcessPendingMessages();
            }
            return !progress_.Cancelled;
          },
          options_.DeletedMode, true, options_.DeletedMode);
    }
    if (progress_.Cancelled) break;
  }
  return total;
}

SaveReport SaveOperation::SaveSelected(const std::vector<disk::TCustomItem*>& items) {
  report_ = {};
  replaceAllFiles_ = replaceAllFolders_ = false;
  const std::uint64_t unreadableBefore = UnreadableSoFar();
  abortsBefore_ = drive_.Device->AbortedReads();
  progress_.Start(Text(disk::TextId::SaveCaption), Text(disk::TextId::SavePreparing), "", "", "",
                  true, true);
  progress_.Show();
  progress_.ProcessPendingMessages();
  const SaveSizes total = TotalSize(items);
  progress_.Max = std::max<std::uint64_t>(total.Bytes, 1);
  progress_.Interval = 0;
  if (!progress_.Cancelled && !TargetApartFromDisk()) {
    progress_.Hide();
    report_.OnExaminedDisk = true;
    return report_;
  }
  if (!progress_.Cancelled && !RoomForAll(total.Room)) {
    progress_.Hide();
    report_.OutOfSpace = true;
    return report_;
  }
  // The target folder is made only now, once nothing speaks against saving there.
  std::error_code error;
  fs::create_directories(options_.Target, error);
  tree_ = TargetTree(options_.Target);
  for (disk::TCustomItem* item : items) {
    if (progress_.Cancelled || report_.Aborted) break;
    bool goOn = true;
    if (auto* file = dynamic_cast<disk::TCustomFile*>(item)) {
      goOn = SaveFile(*file, 0);
    } else if (auto* folder = dynamic_cast<disk::TCustomDirectory*>(item)) {
      goOn = SaveFolder(*folder);
    }
    if (!goOn) break;
  }
  progress_.Hide();
  report_.Cancelled = progress_.Cancelled;
  report_.UnreadableSectors = UnreadableSoFar() - unreadableBefore;
  return report_;
}

bool SaveOperation::TargetApartFromDisk() {
  // Saving onto the disk being examined would overwrite the very clusters that are to be
  // recovered: only when the user insists.
  if (!volume_.OnExaminedDisk) return true;
  const auto why = volume_.OnExaminedDisk(drive_.Device->Path, options_.Target);
  if (!why) return true;
  const disk::TextId id = disk::TextId::TargetOnExaminedDisk;
  const bool goOn = prompts_.Confirm(
      {disk::MessageIcon::Warning, "Warning", Text(id, {options_.Target.string(), *why}), id});
  progress_.RestartTimer();
  return goOn;
}

bool SaveOperation::RoomForAll(std::uint64_t total) {
  // A save adds up what it will write first: filling the target half-way with one half of the
  // files, or with junk read from a damaged disk, helps nobody. Each file is checked again later.
  if (!network_) network_ = volume_.IsNetwork(options_.Target);
  if (*network_) return true;
  const std::uint64_t free = volume_.FreeBytes(options_.Target);
  if (total <= free) return true;
  const disk::TextId id = disk::TextId::TargetTooSmall;
  const bool goOn = prompts_.Confirm(
      {disk::MessageIcon::Warning, "Warning",
       Text(id, {std::to_string(total), std::to_string(free), options_.Target.string()}), id});
  progress_.RestartTimer();
  return goOn;
}

bool SaveOperation::HasRoomFor(std::uint64_t size) {
  // The target's file system is asked once, and again only when a file may not fit in what was
  // free then less what has been written since; so a file is refused only on a fresh answer.
  if (!network_) network_ = volume_.IsNetwork(options_.Target);
  if (*network_) return true;
  if (!freeBytes_ || *freeBytes_ < written_ + size) {
    freeBytes_ = volume_.FreeBytes(options_.Target);
    written_ = 0;
  }
  return *freeBytes_ >= written_ + size;
}

bool SaveOperation::SaveFile(disk::TCustomFile& file, std::size_t level) {
  // Saving it would copy another file's clusters under its name.
  if (StartIsOverwritten(file)) {
    ++report_.FilesOverwritten;
    return true;
  }
  FolderNames& names = tree_.NamesAt(level);
  bool changed = false;
  std::string name = names.Claim(file.DisplayName(), changed);
  const TargetFolder& into = tree_.Open(level);
  if (!replaceAllFiles_ && into.TypeOf(name) != fs::file_type::not_found) {
    const auto answer = AskReplace(disk::TextId::FileExists, tree_.PathOf(level) + "/" + name);
    if (answer == disk::ReplaceAnswer::No) {
      ++report_.ItemsKept;
      return true;
    }
    if (answer == disk::ReplaceAnswer::All) replaceAllFiles_ = true;
    if (answer == disk::ReplaceAnswer::Rename) {
      name = names.ClaimFree(name, into);
      changed = true;
    }
  }
  if (changed) ++report_.NamesChanged;
  // No volume holds more than its data area: files that claim more together overlap or are made
  // up, and saving on would only write the same clusters again and again.
  const std::uint64_t size = ReadableLength(file);
  if (savedBytes_ + size > drive_.DataBytes()) {
    Tell(disk::MessageIcon::Warning, "Warning", disk::TextId::BeyondTheDisk,
         {std::to_string(savedBytes_ + size), std::to_string(drive_.DataBytes())});
    report_.BeyondTheDisk = true;
    return false;
  }
  if (!HasRoomFor(size)) {
    Tell(disk::MessageIcon::Error, "Error", disk::TextId::NotEnoughSpace,
         {file.DisplayName(), disk::RootOfPath(options_.Target).string()});
    report_.OutOfSpace = true;
    return false;
  }
  SaveTo(file, level, name);
  return !report_.Aborted;
}

std::uint8_t SaveOperation::ModeOf(const disk::TCustomFile& file) const {
  return options_.ModePerFile ? drive_.DefaultReadingMode(file, options_.DeletedMode)
                              : options_.FatMode;
}

bool SaveOperation::StartIsOverwritten(disk::TCustomFile& file) const {
  auto* fatFile = dynamic_cast<TFATFile*>(&file);
  if (fatFile == nullptr || !fatFile->IsDeleted() || ModeOf(file) != kOwnedClusters ||
      !FirstClusterHeldByAnother(*fatFile)) {
    return false;
  }
  const formats::CheckResult check = CheckFileContent(*fatFile, kOwnedClusters);
  return check.State == formats::CheckState::Broken && check.BrokenAt == 0;
}

std::optional<std::uint64_t> SaveOperation::CopyData(disk::TCustomFile& file, TargetFile& output) {
  if (auto* fatFile = dynamic_cast<TFATFile*>(&file)) return CopyChain(*fatFile, output);
  return CopyStream(file, output);
}

bool SaveOperation::WriteBlock(std::span<const std::byte> block, TargetFile& output) {
  progress_.Step = static_cast<std::int64_t>(block.size());
  progress_.StepIt();
  // The window stays live within a large file, so Cancel takes effect there too.
  if (progress_.NeedsUpdate()) progress_.ProcessPendingMessages();
  if (!block.empty() && !output.Write(block)) return false;
  written_ += block.size();
  return true;
}

std::optional<std::uint64_t> SaveOperation::CopyChain(TFATFile& file, TargetFile& output) {
  TFATdrive& drive = file.FatDrive();
  const std::uint8_t mode = ModeOf(file);
  // A deleted file read around other owners is checked against its format first: where the
  // check breaks, its rest may lie after a gap, and then the file is read along it.
  if (mode == kOwnedClusters && file.IsDeleted()) (void)CheckFileContent(file, mode);
  TReadPosition position;
  drive.InitReadPosition(file.FirstCluster, file.Size, position);
  // One buffer for the whole save, sized to the largest file so far: small files zero no megabyte.
  buffer_.resize(
      std::max<std::size_t>(buffer_.size(), std::min<std::uint32_t>(kBlockBytes, file.Size)));
  const std::span<std::byte> buffer(buffer_);
  while (!position.AtEnd() && !progress_.Cancelled) {
    std::uint32_t got = 0;
    if (!drive.ReadFileData(position, static_cast<std::uint32_t>(buffer.size()), got, mode,
                            buffer)) {
      if (drive.Device->AbortedReads() != abortsBefore_) {
        report_.Aborted = true;
      } else {
        Tell(disk::MessageIcon::Warning, "Warning", disk::TextId::CannotReadSource,
             {drive.Device->Name, std::to_string(file.FirstCluster), std::to_string(file.Size)});
      }
      return std::nullopt;
    }
    if (!WriteBlock(buffer.first(got), output)) return std::nullopt;
  }
  if (progress_.Cancelled) return std::nullopt;
  return position.MissingBytes();
}

std::optional<std::uint64_t> SaveOperation::CopyStream(disk::TCustomFile& file,
                                                       TargetFile& output) {
  const auto stream = file.OpenStream(ModeOf(file));
  const std::uint64_t length = ReadableLength(file);
  if (stream == nullptr && length > 0) {
    Tell(disk::MessageIcon::Warning, "Warning", disk::TextId::CannotReadSource,
         {drive_.Device->Name, std::to_string(file.FirstClusterNumber()),
          std::to_string(file.Length())});
    return std::nullopt;
  }
  buffer_.resize(
      std::max<std::size_t>(buffer_.size(), std::min<std::uint64_t>(kBlockBytes, length)));
  const std::span<std::byte> buffer(buffer_);
  std::uint64_t copied = 0;
  while (copied < length && !progress_.Cancelled) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - copied));
    const std::size_t got = stream->Read(buffer.first(want));
    if (drive_.Device->AbortedReads() != abortsBefore_) {
      report_.Aborted = true;
      return std::nullopt;
    }
    if (got == 0) break;  // the stream ends before the file's length: the rest is missing
    if (!WriteBlock(buffer.first(got), output)) return std::nullopt;
    copied += got;
  }
  if (progress_.Cancelled) return std::nullopt;
  return length - copied;
}

void SaveOperation::SaveTo(disk::TCustomFile& file, std::size_t level, const std::string& name) {
  const std::string shown = tree_.PathOf(level) + "/" + name;
  progress_.SetTexts(Text(disk::TextId::SaveCaption),
                     Text(disk::TextId::SaveFileLine, {disk::ShortenPath(shown, kShownPathLength)}),
                     "", "", "");
  progress_.ProcessPendingMessages();
  const TargetFolder& into = tree_.Open(level);
  TargetFile output(into, name);
  const auto missing = output.Ok() ? CopyData(file, output) : std::nullopt;
  const bool written = output.Ok() && output.Close();
  if (missing && written) {
    savedBytes_ += ReadableLength(file) - *missing;
    if (*missing > 0) {
      ++report_.FilesShort;
      report_.BytesMissing += *missing;
    }
    if (options_.KeepModificationTime) {
      const disk::DosDateTime stamp = file.Modified();
      if (const auto time = EntryTime(stamp.Date, stamp.Time)) (void)into.SetModified(name, *time);
    }
    ++report_.FilesSaved;
    if (options_.FileSaved) {
      options_.FileSaved(file, fs::path(tree_.PathOf(level)) / name, ModeOf(file));
    }
    return;
  }
  output.Remove();
  // The partial file of a cancelled or aborted save is gone; that is all that happened to it.
  if ((progress_.Cancelled || report_.Aborted) && written) return;
  ++report_.FilesFailed;
  if (!written) {
    Tell(disk::MessageIcon::Warning, "Warning", disk::TextId::CannotWriteTarget, {shown});
  }
}

bool SaveOperation::PrepareFolder(disk::TCustomDirectory& folder, std::size_t level,
                                  const std::string& name) {
  const TargetFolder& into = tree_.Open(level);
  const fs::file_type type = into.TypeOf(name);
  if (type == fs::file_type::not_found) {
    if (into.MakeFolder(name)) return true;
  } else if (type == fs::file_type::directory) {
    // An existing folder is saved into: what is new is added, and the answer here only says
    // whether its files of the same names are replaced (No: each one is asked about). So a save
    // that was interrupted can simply be run again.
    if (replaceAllFolders_) return true;
    const auto answer = AskReplace(disk::TextId::FolderExists, folder.DisplayName());
    replaceAllFiles_ = answer != disk::ReplaceAnswer::No && answer != disk::ReplaceAnswer::Rename;
    replaceAllFolders_ = answer == disk::ReplaceAnswer::All;
    return true;
  }
  // Not creatable, or a file or link in the way: saving into it would fail or leave the target.
  Tell(disk::MessageIcon::Warning, "Warning", disk::TextId::CannotCreateFolder,
       {tree_.PathOf(level) + "/" + name});
  return false;
}

// The files of a folder whose place in the target could not be made are not saved.
void SaveOperation::CountUnsaved(disk::TCustomDirectory& folder) {
  folder.ForEachItem(
      [this](disk::TCustomItem& item) {
        if (dynamic_cast<disk::TCustomFile*>(&item) != nullptr) ++report_.FilesFailed;
        return true;
      },
      options_.DeletedMode, true, options_.DeletedMode);
}

void SaveOperation::PlaceFolder(disk::TCustomDirectory& folder, std::size_t level) {
  bool changed = false;
  std::string name = tree_.NamesAt(level).Claim(folder.DisplayName(), changed);
  std::size_t parent = level;
  if (tree_.PathLength(level) + 1 + name.size() > kLongestFolderPath) {
    // Nested deeper than the target can hold: the folder goes to the target's top, named so
    // that it can be told apart.
    parent = 0;
    name = FittedName(name + " (cluster " + std::to_string(folder.FirstClusterNumber()) + ")");
    ++report_.FoldersMovedUp;
  } else if (changed) {
    ++report_.NamesChanged;
  }
  if (PrepareFolder(folder, parent, name)) {
    tree_.AddFolder(parent, std::move(name));
  } else {
    tree_.AddMissing();
  }
}

bool SaveOperation::SaveFolder(disk::TCustomDirectory& folder) {
  if (progress_.Cancelled) return false;
  tree_.KeepLevels(1);
  PlaceFolder(folder, 0);
  if (!tree_.Made(1)) {
    CountUnsaved(folder);
    return true;
  }
  // The items at depth d of the walk go into level d + 1 of the tree; the walk goes depth first
  // and never recurses, however deep the folders nest.
  bool goOn = true;
  folder.WalkItems(
      [&](disk::TCustomItem& item, std::size_t depth) {
        const std::size_t level = depth + 1;
        tree_.KeepLevels(level + 1);
        if (auto* file = dynamic_cast<disk::TCustomFile*>(&item)) {
          if (tree_.Made(level)) {
            goOn = SaveFile(*file, level);
          } else {
            ++report_.FilesFailed;
          }
        } else if (auto* sub = dynamic_cast<disk::TCustomDirectory*>(&item)) {
          if (tree_.Made(level)) {
            PlaceFolder(*sub, level);
          } else {
            tree_.AddMissing();
          }
          progress_.RestartTimer();
        }
        return goOn && !progress_.Cancelled && !report_.Aborted;
      },
      options_.DeletedMode, true, options_.DeletedMode, &report_.FoldersMetAgain);
  return goOn;
}

}  // namespace vestrand::fat
