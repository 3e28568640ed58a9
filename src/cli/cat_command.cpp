#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/item_paths.h"
#include "cli/opened_disks.h"
#include "disk/device.h"
#include "fat/fat_items.h"
#include "fat/file_content.h"

namespace vestrand::cli {
namespace {

struct CatArguments {
  DriveSearchOptions DriveSearch;
  std::size_t Drive = 1;
  std::optional<std::string> Fat;
  std::string Image;
  std::string Path;
};

// Copies the stream to standard output; false after saying why it could not be written.
template <typename Stream>
bool CopyToOutput(Stream& stream) {
  std::vector<std::byte> buffer(1 << 20);
  for (;;) {
    const std::size_t got = stream.Read(buffer);
    if (got == 0) return true;
    if (std::fwrite(buffer.data(), 1, got, stdout) != got) {
      PrintError("cannot write to standard output");
      return false;
    }
  }
}

// The sectors of the drive's files delivered as zeros so far.
std::uint64_t UnreadableSoFar(const disk::TCustomDrive& drive) {
  return drive.UnreadableDataSectors() + drive.Device->ZeroFilledSectors();
}

// Whatever kept the bytes from being the file's own is said, and the status is not 0.
int ReportUnreadable(std::uint64_t unreadable) {
  if (unreadable == 0) return kExitOk;
  PrintError(std::to_string(unreadable) + " sectors could not be read and are given as zeros");
  return kExitFailure;
}

// A file of a drive other than FAT, through the stream its file system gives.
int CatModelFile(const CatArguments& arguments, disk::TCustomDrive& drive, disk::TCustomFile& file,
                 bool underDeleted) {
  const auto mode = ChosenReadingMode(arguments.Fat, drive, file, underDeleted);
  if (!mode) return kExitBadInput;
  const std::uint64_t unreadableBefore = UnreadableSoFar(drive);
  const auto stream = file.OpenStream(*mode);
  if (stream == nullptr) {
    PrintError("'" + arguments.Path + "' has no data on the disk");
    return kExitFailure;
  }
  const bool written = CopyToOutput(*stream);
  std::fflush(stdout);
  if (!written) return kExitFailure;
  const int status = ReportUnreadable(UnreadableSoFar(drive) - unreadableBefore);
  const auto delivered = static_cast<std::uint64_t>(stream->Position());
  if (delivered < file.Length()) {
    PrintError(std::to_string(file.Length() - delivered) + " of the file's " +
               std::to_string(file.Length()) + " bytes could not be read");
    return kExitFailure;
  }
  return status;
}

int Run(const CatArguments& arguments, const GlobalOptions& global) {
  OpenedDisks disks(global);
  int failure = kExitOk;
  disk::TCustomDrive* found = disks.OpenDrive(arguments.Image, arguments.Drive, failure, [&] {
    return RunDriveSearch(disks, arguments.DriveSearch);
  });
  if (found == nullptr) return failure;
  const ItemLocation location = LocateItem(*found, arguments.Path, failure);
  if (location.Item == nullptr) return failure;
  auto* anyFile = dynamic_cast<disk::TCustomFile*>(location.Item);
  if (anyFile == nullptr) {
    PrintError("'" + arguments.Path + "' is not a file");
    return kExitBadInput;
  }
  const auto* file = dynamic_cast<const fat::TFATFile*>(anyFile);
  if (file == nullptr) return CatModelFile(arguments, *found, *anyFile, location.IncludeDeleted());
  fat::TFATdrive* drive = &file->FatDrive();
  // A file found by its signature has no chain either: without --fat it is read as its drive
  // reads it by default.
  const auto fatMode = arguments.Fat ? ChosenFatMode(arguments.Fat, *drive, false)
                                     : drive->DefaultReadingMode(*file, location.IncludeDeleted());
  if (!fatMode) return kExitBadInput;

  const std::uint64_t unreadableBefore = UnreadableSoFar(*drive);
  fat::TFATStream stream(*drive, *fatMode, file->Size, file->FirstCluster);
  const bool written = CopyToOutput(stream);
  std::fflush(stdout);
  if (!written) return kExitFailure;
  const std::uint64_t unreadable = UnreadableSoFar(*drive) - unreadableBefore;
  // Whatever kept the bytes from being the file's own is said, and the status is not 0.
  if (stream.Aborted()) {
    PrintError("stopped at a read error; the output is incomplete");
    return kExitFailure;
  }
  bool whole = ReportUnreadable(unreadable) == kExitOk;
  if (stream.MissingBytes() > 0) {
    PrintError("the file's data ends at " + std::string(fat::ChainEndText(stream.End())) + "; " +
               std::to_string(stream.MissingBytes()) + " of its " + std::to_string(file->Size) +
               " bytes are missing");
    whole = false;
  }
  return whole ? kExitOk : kExitFailure;
}

}  // namespace

void AddCatCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<CatArguments>();
  CLI::App* command = AddCommand(app, "cat", "Write the bytes of a file to standard output");
  AddDriveOption(*command, arguments->Drive);
  AddFatOption(*command, arguments->Fat);
  command->add_option("IMAGE", arguments->Image, "The disk or volume image (or device) to read")
      ->required();
  command->add_option("PATH", arguments->Path, "The file, from a top folder: Root/DOCS/A.TXT")
      ->required();
  AddDriveSearchOption(*command, arguments->DriveSearch);
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
