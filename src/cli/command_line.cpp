/*
 * Builds the command line the tool's commands share and runs it. Validators refuse malformed
 * values while CLI11 parses, so commands start with text of a known form; limits that depend on
 * the opened drive are checked later, when the --fat text is turned into a reading mode. Commands
 * run as callbacks inside the parse and leave their status in a variable that RunTool returns
 * afterwards. ConfigureTool has to come before the commands are added, because CLI11 subcommands
 * copy the formatter from their parent when they are created.
 */
#include "cli/command_line.h"

#include <charconv>
#include <iostream>
#include <map>

#include "cli/global_options.h"
#include "cli/opened_disks.h"
#include "disk/code_page.h"
#include "exfat/exfat_drive.h"
#include "fat/fat_drive.h"
#include "version.h"

namespace vestrand::cli {
namespace {

constexpr const char* kToolName = "vestrand-cli";

// Option names as they are typed: CLI11 shows a flag's value after its name in braces
// ("--find-lost{all}"), which means nothing to a reader; the option's own text says it instead.
class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(34); }
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    // Cuts out every braced part: in "--find-lost{all}" the brace opens at 11 and closes at 15, so
    // 5 characters go and "--find-lost" is left. An opening brace without a closing one ends the
    // loop and stays.
    for (auto open = name.find('{'); open != std::string::npos; open = name.find('{', open)) {
      const auto close = name.find('}', open);
      if (close == std::string::npos) break;
      name.erase(open, close - open + 1);
    }
    return name;
  }
};

// Takes plain decimal digits only, and the whole text must be used: "12a", "-1", " 5" and the
// empty text give nullopt, as does a value over 64 bits. Leading zeros are accepted, so "007" is
// 7.
std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A validator with the tool's own one-line message (CLI11's own ones list ranges and internals).
CLI::Validator Check(std::string typeName,
                     std::function<std::string(const std::string& value)> problem) {
  // CLI11 reads an empty string as "valid" and anything else as the error message, so problem
  // returns {} to accept a value.
  return CLI::Validator(
      [problem = std::move(problem)](std::string& value) { return problem(value); },
      std::move(typeName));
}

// The check and the assignment of --on-read-error both look here, so a policy added to the map is
// accepted and stored at once. The wording of the messages has to be changed by hand.
const std::map<std::string, ReadErrorPolicy>& ReadErrorPolicies() {
  static const std::map<std::string, ReadErrorPolicy> kPolicies{{"ask", ReadErrorPolicy::Ask},
                                                                {"retry", ReadErrorPolicy::Retry},
                                                                {"ignore", ReadErrorPolicy::Ignore},
                                                                {"abort", ReadErrorPolicy::Abort}};
  return kPolicies;
}

void AddGlobalOptions(CLI::App& app, GlobalOptions& global) {
  // CLI11 runs the check before this function, so at() finds its key and does not throw. The
  // lambdas and bindings keep a reference to global, which must outlive the parse.
  app.add_option_function<std::string>(
         "--on-read-error",
         [&global](const std::string& value) { global.ReadErrors = ReadErrorPolicies().at(value); },
         "When a sector cannot be read: ask (the default when typing at a terminal), retry (three "
         "times, then read what still fails as zeros), ignore (read it as zeros and count it; the "
         "default otherwise) or abort (stop, and remove the file being saved)")
      ->option_text("WHEN")
      ->check(Check("WHEN", [](const std::string& value) -> std::string {
        if (ReadErrorPolicies().contains(value)) return {};
        return "'" + value + "' is not one of ask, retry, ignore, abort";
      }));
  app.add_option("--code-page", global.CodePage,
                 "Code page of short (8.3) names, such as 437, 850, 866 or 932 (default: the saved "
                 "setting, which follows the locale)")
      ->option_text("NUMBER")
      ->check(Check("NUMBER", [](const std::string& value) -> std::string {
        const auto number = Number(value);
        // The limit comes before the cast to 32 bits; without it 4294967297 would be cut down to
        // code page 1.
        if (!number || *number > UINT32_MAX) return "'" + value + "' is not a code page number";
        if (!disk::CodePageDecoder(static_cast<std::uint32_t>(*number)).IsSupported()) {
          return "code page " + value + " is not known to this system";
        }
        return {};
      }));
  app.add_option("--sector-size", global.ImageSectorSize,
                 "Bytes per sector of the images given: 512, 1024, 2048 or 4096 (default 512, or "
                 "4096 when the image's partition table is found there)")
      ->option_text("BYTES")
      ->check(Check("BYTES", [](const std::string& value) -> std::string {
        // Compared as text, not as a number: "0512" is refused.
        if (value == "512" || value == "1024" || value == "2048" || value == "4096") return {};
        return "'" + value + "' is not one of 512, 1024, 2048, 4096";
      }));
}

// The commands, for messages: "devices, drives, ls, cat, save or help".
std::string CommandNames(const CLI::App& app) {
  std::string names;
  // With an empty filter CLI11 gives every command defined; without an argument it gives only
  // those found on the command line, which is what Problem asks for.
  const auto commands = app.get_subcommands({});
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // The last name is joined with "or", the others with commas: for three names, i = 1 adds ", "
    // and i = 2 adds " or ", giving "a, b or c".
    if (i > 0) names += i + 1 == commands.size() ? " or " : ", ";
    names += commands[i]->get_name();
  }
  return names;
}

// The first line of a parse error, in the tool's words where CLI11's mean little.
std::string Problem(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
  if (app.get_subcommands().empty()) {
    // No command was recognised: name the word that was meant as one.
    for (int i = 1; i < argc; ++i) {
      const std::string word = argv[i];
      if (!word.starts_with('-')) {
        return "there is no command '" + word + "'; the commands are " + CommandNames(app);
      }
      // The value of one of the tool's own options is no command.
      const CLI::Option* option = app.get_option_no_throw(word);
      // An option that needs a value takes the next word with it: in "--code-page 850 lss", 850 is
      // stepped over and lss is named as the unknown command. Flags need no value, so nothing is
      // skipped after them.
      if (option != nullptr && option->get_items_expected_min() > 0) ++i;
    }
    // Reached when the words were all options or their values.
    return "give a command: " + CommandNames(app);
  }
  std::string text = error.what();
  if (const auto newline = text.find('\n'); newline != std::string::npos) text.resize(newline);
  return text;
}

}  // namespace

void ConfigureTool(CLI::App& app, GlobalOptions& global) {
  app.name(kToolName);
  app.description(
      "Vestrand recovers files from FAT12, FAT16 and FAT32 disks and disk images: deleted files, "
      "files lost after a quick format, and volumes whose partition table or boot sector is gone. "
      "It only ever reads the disks and images it examines; it writes only the files you save, "
      "into a folder that should lie on another drive.");
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string(kToolName) + " " + kVersion,
                       "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit (help COMMAND for a command's)");
  // Exactly one command: none at all is a parse error, which Problem puts into words.
  app.require_subcommand(1);
  app.footer(
      "Paths on a drive start at a top folder: Root (the live folders), Deleted (the same with "
      "deleted files and folders), Lost (what --find-lost found) or Searched.\n"
      "Exit status: 0 when everything asked for was done as it is on the disk, 1 when the disk "
      "or volume could not be used or something could not be saved whole, 2 when a name, path "
      "or value given does not work.\n");
  AddGlobalOptions(app, global);
}

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  // Options the command does not know are passed up to the tool, so the global ones may also be
  // typed after the command's name.
  command->fallthrough();
  command->set_help_flag("-h,--help", "Print this help and exit");
  return command;
}

void AddHelpCommand(CLI::App& app) {
  // Shared with the callback, which runs during the parse, long after this function has returned;
  // a local string would be gone by then.
  auto topic = std::make_shared<std::string>();
  CLI::App* command = AddCommand(app, "help", "Print the help of the tool or of a command");
  command->add_option("COMMAND", *topic, "The command to explain");
  command->callback([&app, topic] {
    const CLI::App* about = topic->empty() ? &app : nullptr;
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == *topic) about = sub;
    }
    if (about == nullptr) {
      // Thrown from inside the parse, so it reaches RunTool like any other parse error and ends
      // with kExitBadInput.
      throw CLI::ValidationError("help", "there is no command '" + *topic + "'");
    }
    const std::string usage = about == &app ? app.get_name() : app.get_name() + " " + *topic;
    std::cout << app.get_formatter()->make_help(about, usage, CLI::AppFormatMode::Normal);
  });
}

void AddDriveOption(CLI::App& command, std::size_t& drive) {
  command
      .add_option("--drive", drive, "The drive to use, numbered as `drives` lists them (default 1)")
      ->option_text("N")
      ->check(Check("N", [](const std::string& value) -> std::string {
        const auto number = Number(value);
        // Only the lower end can be checked here: how many drives there are is known once the
        // image has been opened.
        if (!number || *number == 0) return "'" + value + "' is not a drive number (1, 2, ...)";
        return {};
      }));
}

void AddFatOption(CLI::App& command, std::optional<std::string>& fat) {
  command
      .add_option("--fat", fat,
                  "How a file's clusters are found: owned takes them in order from the first, "
                  "passing over clusters that live files and other deleted files own; "
                  "consecutive (or 0) takes them one after another; N follows FAT copy N "
                  "(default: owned under Deleted and for files found by their signature, "
                  "where the chains are gone; the drive's own copy elsewhere)")
      ->option_text("MODE")
      ->check(Check("MODE", [](const std::string& value) -> std::string {
        // Any number passes at this point; whether the drive has that FAT copy is decided in
        // ChosenFatMode.
        if (value == "owned" || value == "consecutive" || Number(value)) return {};
        return "'" + value + "' is neither owned, consecutive nor a FAT copy number";
      }));
}

// Turns the --fat text into a mode for a FAT drive, or says why not and returns nullopt. Without
// --fat, underDeleted picks between passing over owned clusters and the drive's own chain. The
// text must have passed the check of AddFatOption, since value_or(0) would quietly read anything
// else as 0.
std::optional<std::uint8_t> ChosenFatMode(const std::optional<std::string>& fat,
                                          const fat::TFATdrive& drive, bool underDeleted) {
  if (!fat) return underDeleted ? fat::kOwnedClusters : drive.ChainMode();
  if (*fat == "owned") return fat::kOwnedClusters;
  if (*fat == "consecutive") return fat::kConsecutiveClusters;
  const auto copy = Number(*fat).value_or(0);
  // On a drive with 2 FAT copies, 2 is taken and 3 is refused. The second test keeps a typed
  // number from reaching the value that marks owned clusters, and so also keeps the cast below
  // from cutting it short.
  if (copy > drive.Geometry().FatCopies || copy >= fat::kOwnedClusters) {
    PrintError("--fat " + *fat + ": the drive has " + std::to_string(drive.Geometry().FatCopies) +
               " FAT copies (consecutive reads the clusters one after another, owned passes "
               "over the clusters others own)");
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(copy);
}

std::optional<std::uint8_t> ChosenReadingMode(const std::optional<std::string>& fat,
                                              const disk::TCustomDrive& drive,
                                              const disk::TCustomFile& file, bool underDeleted) {
  // Without --fat the drive itself decides, since the right default can depend on the file as well
  // as on where it was found.
  if (!fat) return drive.DefaultReadingMode(file, underDeleted);
  return GivenReadingMode(*fat, drive);
}

std::optional<std::uint8_t> GivenReadingMode(const std::string& fat,
                                             const disk::TCustomDrive& drive) {
  if (fat == "consecutive") return exfat::reading_mode::kConsecutive;
  if (fat == "owned") return exfat::reading_mode::kSkipInUse;
  // Numbers stand for the modes directly, and kSkipInUse is the highest one taken. The word
  // "owned" gives that same mode, so both spellings read a file alike.
  const auto mode = Number(fat).value_or(0);
  if (mode > exfat::reading_mode::kSkipInUse) {
    PrintError("--fat " + fat + ": an " + drive.FileSystemName() +
               " drive reads a file's clusters consecutive (0), as its entry records them (1) "
               "or passing over clusters in use (2)");
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(mode);
}

// Gives back the words --fat takes, so a mode shown to the user can be typed again; other modes
// are FAT copy numbers.
std::string FatModeName(std::uint8_t mode) {
  if (mode == fat::kOwnedClusters) return "owned";
  if (mode == fat::kConsecutiveClusters) return "consecutive";
  return std::to_string(mode);
}

int RunTool(CLI::App& app, int argc, char** argv, const int& commandStatus) {
  // A bare call prints the help but counts as bad input, since no command was given.
  if (argc <= 1) {
    std::cout << app.help();
    return kExitBadInput;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    // Success derives from ParseError in CLI11, so it has to be caught first; otherwise --help and
    // --version would be reported as errors.
    return app.exit(done);  // --help or --version
  } catch (const CLI::ParseError& error) {
    PrintError(Problem(app, error, argc, argv) + " (see '" + kToolName + " help')");
    return kExitBadInput;
  }
  // Read only after the parse, when the command's callback has set it; a copy taken at the call
  // would still hold the starting value.
  return commandStatus;
}

}  // namespace vestrand::cli
