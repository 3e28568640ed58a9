/*
 * Saves chosen files and folders from a drive into a target folder. Run opens the drive, runs the
 * optional searches, resolves all the paths, and checks the target and manifest before the first
 * save starts. Locate sorts the items into one group per top folder, since a group is saved with
 * one set of options. The reports of the groups are added into one total, which Summarise prints
 * and which decides the exit status.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/item_paths.h"
#include "cli/lost_scan.h"
#include "cli/manifest.h"
#include "cli/opened_disks.h"
#include "fat/saving.h"

namespace vestrand::cli {
namespace {

namespace fs = std::filesystem;

// The optional members tell "not given" from a given value: without Overwrite the choice depends
// on the terminal, without Fat the reading mode is chosen per file, and without Manifest none is
// written.
struct SaveArguments {
  DriveSearchOptions DriveSearch;
  LostScanOptions Lost;
  std::size_t Drive = 1;
  std::optional<std::string> Fat;
  std::optional<ReplacePolicy> Overwrite;
  bool KeepTimes = true;
  bool Partial = false;
  bool AllowSameDevice = false;
  std::string Target;
  std::optional<std::string> Manifest;
  std::string Image;
  std::vector<std::string> Paths;
};

// The items to save, grouped by their top folder: items under Deleted are saved in a mode of
// their own (only deleted files, the folder structure kept), so each group is one save.
struct SaveGroup {
  disk::TCustomDirectory* Top = nullptr;
  bool DeletedMode = false;
  // Items in the order of the paths given. They belong to the opened drive, so the groups must not
  // outlive the OpenedDisks in Run.
  std::vector<disk::TCustomItem*> Items;
};

// All or nothing: the first path that is not found ends the search with an empty result, so a
// mistyped path is noticed before anything is saved. LocateItem has then printed the reason and
// set failure.
std::optional<std::vector<SaveGroup>> Locate(disk::TCustomDrive& drive,
                                             const std::vector<std::string>& paths, int& failure) {
  // Keyed by the folder object, so the order of the groups follows the map's pointer order and not
  // the command line. Paths with the same top folder share a group: Root/A.TXT, Deleted/DOCS and
  // Root/B.TXT make two groups, the Root one with two items.
  std::map<disk::TCustomDirectory*, SaveGroup> groups;
  for (const auto& path : paths) {
    const ItemLocation location = LocateItem(drive, path, failure);
    if (location.Item == nullptr) return std::nullopt;
    SaveGroup& group = groups[location.Top];
    group.Top = location.Top;
    group.DeletedMode = location.IncludeDeleted();
    group.Items.push_back(location.Item);
  }
  std::vector<SaveGroup> ordered;
  for (auto& [top, group] : groups)
    ordered.push_back(std::move(group));
  return ordered;
}

// The singular is used for exactly 1, so zero reads "0 files".
std::string Count(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Builds one sentence on standard error. The number of files saved is always told, even if it is
// 0; the other parts appear when they have something to say, for example "Saved 3 files to /out; 1
// kept as they were."
void Summarise(const fat::SaveReport& report, const fs::path& target) {
  std::cerr << "Saved " << Count(report.FilesSaved, "file", "files") << " to " << target.string();
  if (report.ItemsKept > 0) std::cerr << "; " << report.ItemsKept << " kept as they were";
  if (report.FilesFailed > 0) std::cerr << "; " << report.FilesFailed << " could not be saved";
  if (report.FilesShort > 0) {
    std::cerr << "; " << Count(report.FilesShort, "file is", "files are")
              << " short: " << report.BytesMissing << " bytes are missing where their chains end";
  }
  // These files are a separate count from the failed ones, and the text names the option that
  // saves them anyway.
  if (report.FilesOverwritten > 0) {
    std::cerr << "; " << Count(report.FilesOverwritten, "deleted file was", "deleted files were")
              << " left out, " << (report.FilesOverwritten == 1 ? "its" : "their")
              << " first cluster held by another file (--fat consecutive saves such files anyway)";
  }
  if (report.UnreadableSectors > 0) {
    std::cerr << "; " << report.UnreadableSectors
              << " sectors could not be read and were saved as zeros";
  }
  if (report.NamesChanged > 0) {
    std::cerr << "; " << report.NamesChanged
              << " saved under another name (too long for the target, or given twice)";
  }
  if (report.FoldersMetAgain > 0) {
    std::cerr << "; " << report.FoldersMetAgain
              << " folders reached again by another route were saved once";
  }
  if (report.FoldersMovedUp > 0) {
    std::cerr << "; " << report.FoldersMovedUp
              << " folders nested too deep for the target were saved at its top";
  }
  if (report.OnExaminedDisk) std::cerr << "; nothing saved: the target is on the examined disk";
  if (report.OutOfSpace) std::cerr << "; stopped: not enough free space";
  if (report.Aborted) std::cerr << "; stopped at a read error (the file being saved was removed)";
  if (report.Cancelled) std::cerr << "; cancelled";
  std::cerr << ".\n";
}

// The target folder as an absolute path; empty after saying why it cannot be used. A folder that
// does not exist yet is made by the save, once it has checked that it may write there.
std::optional<fs::path> PrepareTarget(const std::string& given) {
  std::error_code error;
  const fs::path target = fs::absolute(given, error);
  // A path that does not exist passes, since the save creates the folder. The error is tested
  // again at the end so that a failed query keeps its own message and is not replaced by "not a
  // directory".
  if (!error && fs::exists(target, error) && !fs::is_directory(target, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    PrintError("cannot use '" + given + "' as the target folder: " + error.message());
    return std::nullopt;
  }
  return target;
}

int Run(const SaveArguments& arguments, const GlobalOptions& global) {
  // A given --overwrite wins. Otherwise the user is asked if that is possible, and without a
  // terminal existing files are kept, so a script does not wait for an answer.
  const ReplacePolicy overwrite = arguments.Overwrite.value_or(
      TerminalPrompts::CanAsk() ? ReplacePolicy::Ask : ReplacePolicy::None);
  OpenedDisks disks(global, overwrite);
  // The answers from the command line are stored in the prompts before any save can need them.
  disks.Prompts().SaveWhatFits(arguments.Partial);
  disks.Prompts().AllowSameDevice(arguments.AllowSameDevice);
  int failure = kExitOk;
  disk::TCustomDrive* drive = disks.OpenDrive(arguments.Image, arguments.Drive, failure, [&] {
    return RunDriveSearch(disks, arguments.DriveSearch);
  });
  if (drive == nullptr) return failure;
  // Must come before Locate, so that paths below Lost can name what the scan finds.
  if (!RunLostScan(disks, *drive, arguments.Lost)) return kExitBadInput;
  const auto groups = Locate(*drive, arguments.Paths, failure);
  if (!groups) return failure;

  // Checked before the manifest is opened, because opening empties an existing manifest; a wrong
  // target leaves the old one as it was.
  const auto target = PrepareTarget(arguments.Target);
  if (!target) return kExitBadInput;
  std::unique_ptr<SaveManifest> manifest;
  if (arguments.Manifest) {
    // The image is passed along so that the manifest can be refused if it is that very file.
    manifest = SaveManifest::Open(*arguments.Manifest, arguments.Image);
    if (!manifest) return kExitBadInput;
  }
  fat::SaveReport total;
  for (const SaveGroup& group : *groups) {
    // The values are given by position and must follow the order of the members in SaveOptions.
    // The reading mode is settled below, according to the drive's file system.
    fat::SaveOptions options{*target, 0, group.DeletedMode, arguments.KeepTimes};
    if (auto* fatDrive = dynamic_cast<fat::TFATdrive*>(drive)) {
      // Worked out per group, because the mode may depend on whether deleted files are being
      // saved.
      const auto mode = ChosenFatMode(arguments.Fat, *fatDrive, group.DeletedMode);
      if (!mode) return kExitBadInput;
      options.FatMode = *mode;
      // Without --fat, each file is read as its drive reads it by default: files found by their
      // signature have no chain, files in lost folders may have one.
      options.ModePerFile = !arguments.Fat;
    } else if (arguments.Fat) {
      const auto mode = GivenReadingMode(*arguments.Fat, *drive);
      if (!mode) return kExitBadInput;
      options.FatMode = *mode;
    } else {
      options.ModePerFile = true;
    }
    if (manifest) {
      // Receives the mode the file was really read in, which can differ from file to file when
      // ModePerFile is set. The captured references stay valid because the save operation ends
      // within this pass of the loop.
      options.FileSaved = [&manifest, &group](disk::TCustomFile& file, const fs::path& saved,
                                              std::uint8_t readIn) {
        manifest->Add(*group.Top, file, saved, readIn);
      };
    }
    fat::SaveOperation save(*drive, disks.Context(), std::move(options), disks.Progress());
    // Added up over the groups, so the user gets one summary and one exit status.
    total += save.SaveSelected(group.Items);
    // Lack of space, an abort and a cancel concern the whole run, so the remaining groups are not
    // tried. Files that merely failed do not stop it.
    if (total.OutOfSpace || total.Aborted || total.Cancelled) break;
  }
  // Printed after an early stop as well, so the user learns what had been saved by then.
  Summarise(total, *target);
  // A manifest with missing lines cannot vouch for the recovery, so the command fails even if the
  // files themselves were saved.
  if (manifest && !manifest->Close()) {
    PrintError("the manifest '" + *arguments.Manifest + "' could not be written whole");
    return kExitFailure;
  }
  return total.Complete() ? kExitOk : kExitFailure;
}

}  // namespace

// Declares the options of "save" and binds them to a shared SaveArguments. Parsing fills it, and
// the callback runs the command and passes the status on through exitCode.
void AddSaveCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<SaveArguments>();
  CLI::App* command = AddCommand(
      app, "save",
      "Save files and folders into a folder (on another drive than the one examined), byte for "
      "byte; folders with everything below them");
  AddDriveOption(*command, arguments->Drive);
  AddFatOption(*command, arguments->Fat);
  // The words accepted by --overwrite. Case is ignored, so "ALL" works as well, and any other word
  // is refused while parsing.
  const std::map<std::string, ReplacePolicy> policies{{"ask", ReplacePolicy::Ask},
                                                      {"all", ReplacePolicy::All},
                                                      {"none", ReplacePolicy::None},
                                                      {"rename", ReplacePolicy::Rename}};
  command
      ->add_option("--overwrite", arguments->Overwrite,
                   "Files that exist in the target already: ask (the default when typing at a "
                   "terminal), all (replace them), none (keep them; the default otherwise), "
                   "rename (keep them and save the new ones beside them as 'name (2).ext'). "
                   "Folders that exist are always saved into")
      ->option_text("WHICH")
      ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case).description(""));
  command->add_flag("--allow-same-device", arguments->AllowSameDevice,
                    "Save even into a folder on the disk being examined (which overwrites what is "
                    "to be recovered; without it, nothing is saved then)");
  command->add_flag("--partial", arguments->Partial,
                    "When the files chosen do not all fit on the target, save as many as fit "
                    "(without it, nothing is saved then)");
  // The "!" makes --no-keep-times store false. As the member starts as true, --keep-times merely
  // states the default.
  command->add_flag("--keep-times,!--no-keep-times", arguments->KeepTimes,
                    "Give saved files the modification time they have on the disk (the default)");
  command
      ->add_option("--manifest", arguments->Manifest,
                   "Write one JSON line per saved file into FILE: its path on the disk, where it "
                   "was saved, its size and SHA-256, the clusters read, the reading mode, its "
                   "condition with the reason, and what its content check said")
      ->option_text("FILE");
  command->add_option("-o,--output", arguments->Target, "The target folder (created if missing)")
      ->option_text("FOLDER")
      ->required();
  // Must be added before PATH: words without an option name are assigned in this order, and PATH
  // takes as many as follow.
  command->add_option("IMAGE", arguments->Image, "The disk or volume image (or device) to read")
      ->required();
  command
      ->add_option("PATH", arguments->Paths,
                   "What to save, as ls shows it: Deleted/DOCS, Root/A.TXT, Lost ...")
      ->required();
  AddLostScanOptions(*command, arguments->Lost);
  AddDriveSearchOption(*command, arguments->DriveSearch);
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
