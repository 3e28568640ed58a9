// vestrand-cli: finds FAT drives on disks and disk images and recovers their files.
// Every disk and image is opened read-only; only the files the user saves are written.
#include <CLI/CLI.hpp>
#include <clocale>
#include <map>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/global_options.h"
#include "cli/session.h"
#include "platform/disk_access.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace vestrand::cli;
  std::setlocale(LC_ALL, "");
  // Disks this user may not open are asked of the system's disk service (read-only).
  vestrand::platform::SetDiskAccessService(std::make_shared<vestrand::platform::UDisks2Access>());

  CLI::App app{
      "Vestrand: recover files from FAT12, FAT16 and FAT32 disks and disk images.\n"
      "Disks and images are only ever read; nothing is written to them."};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("vestrand-cli ") + vestrand::kVersion);
  GlobalOptions global;
  const std::map<std::string, ReadErrorPolicy> policies{{"ask", ReadErrorPolicy::Ask},
                                                        {"retry", ReadErrorPolicy::Retry},
                                                        {"ignore", ReadErrorPolicy::Ignore},
                                                        {"abort", ReadErrorPolicy::Abort}};
  app.add_option("--on-read-error", global.ReadErrors,
                 "When a sector cannot be read: ask (the default on a terminal), retry (up to 3 "
                 "times, then give up), ignore (read it as zeros and report it; the default "
                 "otherwise) or abort")
      ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case));
  app.add_option("--code-page", global.CodePage,
                 "OEM code page of short names, e.g. 437, 850, 932 (default: the saved setting)");
  app.add_option("--sector-size", global.ImageSectorSize,
                 "Bytes per sector of the disk images given: 512, 1024, 2048 or 4096 (default "
                 "512, or 4096 when the image's GPT is found there)")
      ->check(CLI::IsMember({512, 1024, 2048, 4096}));

  int exitCode = kExitOk;
  AddDevicesCommand(app, global, exitCode);
  AddDrivesCommand(app, global, exitCode);
  AddListCommand(app, global, exitCode);
  AddCatCommand(app, global, exitCode);
  AddSaveCommand(app, global, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? kExitOk : kExitBadInput;
  }
  return exitCode;
}
