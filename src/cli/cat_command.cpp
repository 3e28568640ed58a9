#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/item_paths.h"
#include "cli/session.h"
#include "disk/device.h"
#include "fat/file_content.h"

namespace vestrand::cli {
namespace {

struct CatArguments {
  DriveSearchOptions DriveSearch;
  std::size_t Drive = 1;
  std::optional<unsigned> Fat;
  std::string Image;
  std::string Path;
};

// The mode the view commands preselect: consecutive clusters under Deleted, where the chains are
// gone, the drive's own FAT copy elsewhere.
std::optional<std::uint8_t> FatModeFor(const CatArguments& arguments, const fat::TFATdrive& drive,
                                       const ItemLocation& location) {
  if (!arguments.Fat) {
    return location.IncludeDeleted() ? fat::kConsecutiveClusters : drive.FATCopy;
  }
  if (*arguments.Fat > drive.FatCopies) {
    PrintError("--fat " + std::to_string(*arguments.Fat) + ": the drive has " +
               std::to_string(drive.FatCopies) + " FAT copies (0 reads consecutive clusters)");
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*arguments.Fat);
}

int Run(const CatArguments& arguments, const GlobalOptions& global) {
  Session session(global);
  int failure = kExitOk;
  fat::TFATdrive* drive =
      session.OpenDrive(arguments.Image, arguments.Drive, failure,
                        [&] { return RunDriveSearch(session, arguments.DriveSearch); });
  if (drive == nullptr) return failure;
  const ItemLocation location = LocateItem(*drive, arguments.Path, failure);
  if (location.Item == nullptr) return failure;
  const auto* file = dynamic_cast<const fat::TFATFile*>(location.Item);
  if (file == nullptr) {
    PrintError("'" + arguments.Path + "' is not a file");
    return kExitBadInput;
  }
  const auto fatMode = FatModeFor(arguments, *drive, location);
  if (!fatMode) return kExitBadInput;

  const std::uint64_t unreadableBefore =
      drive->UnreadableDataSectors() + drive->Device->ZeroFilledSectors();
  fat::TFATStream stream(*drive, *fatMode, file->Size, file->FirstCluster);
  std::vector<std::byte> buffer(1 << 20);
  while (stream.Position() < stream.Size()) {
    const std::size_t got = stream.Read(buffer);
    if (got == 0) {
      PrintError("'" + arguments.Path + "' could not be read to its end");
      return kExitFailure;
    }
    if (std::fwrite(buffer.data(), 1, got, stdout) != got) {
      PrintError("cannot write to standard output");
      return kExitFailure;
    }
  }
  std::fflush(stdout);
  const std::uint64_t unreadable =
      drive->UnreadableDataSectors() + drive->Device->ZeroFilledSectors() - unreadableBefore;
  if (unreadable > 0) {
    PrintError(std::to_string(unreadable) + " sectors could not be read and are given as zeros");
  }
  return kExitOk;
}

}  // namespace

void AddCatCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<CatArguments>();
  CLI::App* command =
      app.add_subcommand("cat", "Write the bytes of a file of a disk image to standard output");
  command->add_option("--drive", arguments->Drive, "Drive number, as drives lists it (default 1)")
      ->check(CLI::PositiveNumber);
  command->add_option("--fat", arguments->Fat,
                      "0 reads consecutive clusters, n follows FAT copy n (default: 0 under "
                      "Deleted, the drive's FAT copy elsewhere)");
  command->add_option("IMAGE", arguments->Image, "Disk or volume image file")->required();
  command->add_option("PATH", arguments->Path, "File from a top folder, e.g. Root/DOCS/A.TXT")
      ->required();
  AddDriveSearchOption(*command, arguments->DriveSearch);
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
