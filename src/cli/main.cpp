// vestrand-cli: finds FAT drives on disks and disk images and recovers their files.
// Every disk and image is opened read-only; only the files the user saves are written.
#include <CLI/CLI.hpp>

#include <clocale>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/global_options.h"
#include "cli/session.h"

int main(int argc, char** argv) {
  using namespace vestrand::cli;
  std::setlocale(LC_ALL, "");

  CLI::App app{"Vestrand: recover files from FAT12, FAT16 and FAT32 disks and disk images.\n"
               "Disks and images are only ever read; nothing is written to them."};
  app.require_subcommand(1);
  GlobalOptions global;
  const std::map<std::string, ReadErrorPolicy> policies{{"ask", ReadErrorPolicy::Ask},
                                                        {"abort", ReadErrorPolicy::Abort},
                                                        {"ignore", ReadErrorPolicy::Ignore}};
  app.add_option("--read-errors", global.ReadErrors,
                 "What to do when a sector cannot be read: ask (on a terminal; otherwise "
                 "abort), abort, or ignore (read it as zeros and report it)")
      ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case))
      ->default_str("ask");

  app.add_option("--code-page", global.CodePage,
                 "OEM code page of short names, e.g. 437, 850, 932 (default: the saved setting)");

  int exitCode = kExitOk;
  AddDevicesCommand(app, global, exitCode);
  AddDrivesCommand(app, global, exitCode);
  AddListCommand(app, global, exitCode);
  AddCatCommand(app, global, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? kExitOk : kExitBadInput;
  }
  return exitCode;
}
