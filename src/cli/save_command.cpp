#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/item_paths.h"
#include "cli/lost_scan.h"
#include "cli/session.h"
#include "fat/saving.h"

namespace vestrand::cli {
namespace {

namespace fs = std::filesystem;

struct SaveArguments {
  DriveSearchOptions DriveSearch;
  LostScanOptions Lost;
  std::size_t Drive = 1;
  std::optional<unsigned> Fat;
  std::optional<ReplacePolicy> Overwrite;
  bool KeepTimes = true;
  std::string Target;
  std::string Image;
  std::vector<std::string> Paths;
};

// The items to save, grouped by their top folder: items under Deleted are saved in a mode of
// their own (only deleted files, the folder structure kept), so each group is one save.
struct SaveGroup {
  bool DeletedMode = false;
  std::vector<disk::TCustomItem*> Items;
};

std::optional<std::vector<SaveGroup>> Locate(fat::TFATdrive& drive,
                                             const std::vector<std::string>& paths, int& failure) {
  std::map<fat::TFATDirectory*, SaveGroup> groups;
  for (const auto& path : paths) {
    const ItemLocation location = LocateItem(drive, path, failure);
    if (location.Item == nullptr) return std::nullopt;
    SaveGroup& group = groups[location.Top];
    group.DeletedMode = location.IncludeDeleted();
    group.Items.push_back(location.Item);
  }
  std::vector<SaveGroup> ordered;
  for (auto& [top, group] : groups) ordered.push_back(std::move(group));
  return ordered;
}

std::optional<std::uint8_t> FatMode(const SaveArguments& arguments, const fat::TFATdrive& drive,
                                    bool deletedMode) {
  if (!arguments.Fat) return deletedMode ? fat::kConsecutiveClusters : drive.FATCopy;
  if (*arguments.Fat > drive.FatCopies) {
    PrintError("--fat " + std::to_string(*arguments.Fat) + ": the drive has " +
               std::to_string(drive.FatCopies) + " FAT copies (0 reads consecutive clusters)");
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*arguments.Fat);
}

void Summarise(const fat::SaveReport& report, const fs::path& target) {
  std::cerr << "Saved " << report.FilesSaved << (report.FilesSaved == 1 ? " file" : " files")
            << " to " << target.string();
  if (report.ItemsKept > 0) std::cerr << "; " << report.ItemsKept << " kept as they were";
  if (report.FilesFailed > 0) std::cerr << "; " << report.FilesFailed << " could not be saved";
  if (report.UnreadableSectors > 0) {
    std::cerr << "; " << report.UnreadableSectors
              << " sectors could not be read and were saved as zeros";
  }
  if (report.OutOfSpace) std::cerr << "; stopped: not enough free space";
  std::cerr << ".\n";
}

fat::SaveReport& operator+=(fat::SaveReport& total, const fat::SaveReport& part) {
  total.FilesSaved += part.FilesSaved;
  total.ItemsKept += part.ItemsKept;
  total.FilesFailed += part.FilesFailed;
  total.UnreadableSectors += part.UnreadableSectors;
  total.OutOfSpace = total.OutOfSpace || part.OutOfSpace;
  total.Cancelled = total.Cancelled || part.Cancelled;
  return total;
}

int Run(const SaveArguments& arguments, const GlobalOptions& global) {
  const ReplacePolicy overwrite = arguments.Overwrite.value_or(
      TerminalPrompts::CanAsk() ? ReplacePolicy::Ask : ReplacePolicy::None);
  Session session(global, overwrite);
  int failure = kExitOk;
  fat::TFATdrive* drive =
      session.OpenDrive(arguments.Image, arguments.Drive, failure,
                        [&] { return RunDriveSearch(session, arguments.DriveSearch); });
  if (drive == nullptr) return failure;
  if (!RunLostScan(session, *drive, arguments.Lost)) return kExitBadInput;
  const auto groups = Locate(*drive, arguments.Paths, failure);
  if (!groups) return failure;

  std::error_code error;
  const fs::path target = fs::absolute(arguments.Target, error);
  fs::create_directories(target, error);
  if (!fs::is_directory(target, error)) {
    PrintError("cannot use '" + arguments.Target + "' as the target folder");
    return kExitBadInput;
  }
  fat::SaveReport total;
  for (const SaveGroup& group : *groups) {
    const auto mode = FatMode(arguments, *drive, group.DeletedMode);
    if (!mode) return kExitBadInput;
    fat::SaveOperation save(*drive, {target, *mode, group.DeletedMode, arguments.KeepTimes},
                            session.Progress());
    total += save.SaveSelected(group.Items);
    if (total.OutOfSpace) break;
  }
  Summarise(total, target);
  return total.Complete() ? kExitOk : kExitFailure;
}

}  // namespace

void AddSaveCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<SaveArguments>();
  CLI::App* command = app.add_subcommand(
      "save", "Save files and folders of a disk image into a folder, byte for byte");
  command->add_option("--drive", arguments->Drive, "Drive number, as drives lists it (default 1)")
      ->check(CLI::PositiveNumber);
  command->add_option("--fat", arguments->Fat,
                      "0 reads consecutive clusters, n follows FAT copy n (default: 0 under "
                      "Deleted, the drive's FAT copy elsewhere)");
  const std::map<std::string, ReplacePolicy> policies{
      {"ask", ReplacePolicy::Ask}, {"all", ReplacePolicy::All}, {"none", ReplacePolicy::None}};
  command
      ->add_option("--overwrite", arguments->Overwrite,
                   "Files and folders that exist in the target: ask (the default on a terminal), "
                   "all (replace), none (keep them; the default otherwise)")
      ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case));
  command->add_flag("--keep-times,!--no-keep-times", arguments->KeepTimes,
                    "Give saved files the modification time on the disk (default on)");
  command->add_option("-o,--output", arguments->Target, "Target folder (created if missing)")
      ->required();
  command->add_option("IMAGE", arguments->Image, "Disk or volume image file")->required();
  command
      ->add_option("PATH", arguments->Paths,
                   "Items to save, as ls shows them: Deleted/DOCS, Root/A.TXT, ... (folders with "
                   "everything below them)")
      ->required();
  AddLostScanOptions(*command, arguments->Lost);
  AddDriveSearchOption(*command, arguments->DriveSearch);
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
