// vestrand-cli: finds FAT drives on disks and disk images and recovers their files.
// Every disk and image is opened read-only; only the files the user saves are written.
#include <CLI/CLI.hpp>
#include <clocale>
#include <memory>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/global_options.h"
#include "cli/opened_disks.h"
#include "platform/disk_access.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace vestrand::cli;
  std::setlocale(LC_ALL, "");
  // Disks this user may not open are asked of the system's disk service (read-only).
  vestrand::platform::SetDiskAccessService(std::make_shared<vestrand::platform::UDisks2Access>());

  CLI::App app;
  GlobalOptions global;
  ConfigureTool(app, global);
  int exitCode = kExitOk;
  AddDevicesCommand(app, global, exitCode);
  AddDrivesCommand(app, global, exitCode);
  AddListCommand(app, global, exitCode);
  AddCatCommand(app, global, exitCode);
  AddSaveCommand(app, global, exitCode);
  AddImageCommand(app, global, exitCode);
  AddHelpCommand(app);
  return RunTool(app, argc, argv, exitCode);
}
