// vestrand-cli devices: lists the machine's disks and FAT volumes and the images given.
#pragma once

#include <CLI/CLI.hpp>

namespace vestrand::cli {

struct GlobalOptions;

// Adds the subcommand to app; running it sets exitCode.
void AddDevicesCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);

}  // namespace vestrand::cli
