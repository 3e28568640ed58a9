// How the tool reads its command line: the tool's own options, which may stand anywhere on the
// line; the options several commands share; values checked with a one-line error; and help
// written for people.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vestrand::disk {
class TCustomDrive;
class TCustomFile;
}  // namespace vestrand::disk

namespace vestrand::fat {
class TFATdrive;
}

namespace vestrand::cli {

struct GlobalOptions;

// Sets up the tool: its description, --version, the help formatter and its own options
// (--on-read-error, --code-page, --sector-size), which are taken before or after the command.
void ConfigureTool(CLI::App& app, GlobalOptions& global);

// A command of the tool: its options, and the tool's own, may come in any order after its name.
[[nodiscard]] CLI::App* AddCommand(CLI::App& app, const std::string& name,
                                   const std::string& description);

// "help [COMMAND]": the tool's help, or a command's.
void AddHelpCommand(CLI::App& app);

// --drive N (from 1, as `drives` numbers them).
void AddDriveOption(CLI::App& command, std::size_t& drive);
// --fat MODE: "owned" reads a file's clusters around those others own, "consecutive" (or 0) one
// after another, N follows FAT copy N.
void AddFatOption(CLI::App& command, std::optional<std::string>& fat);

// The chain mode for reading: the one given with --fat (when it is one the drive has), else
// around the clusters others own under Deleted, where the chains are gone, and the drive's own
// elsewhere. Empty after printing why the value given cannot be used.
[[nodiscard]] std::optional<std::uint8_t> ChosenFatMode(const std::optional<std::string>& fat,
                                                        const fat::TFATdrive& drive,
                                                        bool underDeleted);
// A reading mode as --fat names it: "owned", "consecutive" or the FAT copy's number.
[[nodiscard]] std::string FatModeName(std::uint8_t mode);
// For a drive of another file system, where --fat picks how a file's clusters are found:
// consecutive (or 0), 1 as its entry records them, 2 (or owned) passing over clusters in use.
// Empty after printing why the value cannot be used.
[[nodiscard]] std::optional<std::uint8_t> GivenReadingMode(const std::string& fat,
                                                           const disk::TCustomDrive& drive);
// The mode --fat gives, or without it the drive's own choice for the file.
[[nodiscard]] std::optional<std::uint8_t> ChosenReadingMode(const std::optional<std::string>& fat,
                                                            const disk::TCustomDrive& drive,
                                                            const disk::TCustomFile& file,
                                                            bool underDeleted);

// Parses the line and runs the command; the tool's exit status. A line that cannot be parsed gets
// one line saying what is wrong and where to read more, and exit status 2.
[[nodiscard]] int RunTool(CLI::App& app, int argc, char** argv, const int& commandStatus);

}  // namespace vestrand::cli
