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
#include "cli/session.h"
#include "disk/device.h"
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
bool CopyToOutput(fat::TFATStream& stream) {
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
  const auto fatMode = ChosenFatMode(arguments.Fat, *drive, location.IncludeDeleted());
  if (!fatMode) return kExitBadInput;

  const std::uint64_t unreadableBefore =
      drive->UnreadableDataSectors() + drive->Device->ZeroFilledSectors();
  fat::TFATStream stream(*drive, *fatMode, file->Size, file->FirstCluster);
  const bool written = CopyToOutput(stream);
  std::fflush(stdout);
  if (!written) return kExitFailure;
  const std::uint64_t unreadable =
      drive->UnreadableDataSectors() + drive->Device->ZeroFilledSectors() - unreadableBefore;
  // Whatever kept the bytes from being the file's own is said, and the status is not 0.
  bool whole = true;
  if (stream.Aborted()) {
    PrintError("stopped at a read error; the output is incomplete");
    return kExitFailure;
  }
  if (unreadable > 0) {
    PrintError(std::to_string(unreadable) + " sectors could not be read and are given as zeros");
    whole = false;
  }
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
