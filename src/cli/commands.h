// The subcommands of vestrand-cli. Each Add function registers one with app; running it sets
// exitCode.
#pragma once

#include <CLI/CLI.hpp>

namespace vestrand::cli {

struct GlobalOptions;

// devices: the machine's disks and FAT volumes and the images given.
void AddDevicesCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);
// drives: the FAT drives of images.
void AddDrivesCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);
// ls: a folder of a drive, as the file list shows it.
void AddListCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);
// cat: a file's bytes on standard output.
void AddCatCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);
// save: files and folders into a target folder.
void AddSaveCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);
// image: a disk copied into an image file, with a map of what could not be read.
void AddImageCommand(CLI::App& app, const GlobalOptions& global, int& exitCode);

}  // namespace vestrand::cli
