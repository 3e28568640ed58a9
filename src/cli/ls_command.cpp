/*
 * Lists one folder of a drive as a table or as JSON. The command line fills a ListArguments; Run
 * then opens the image, runs the optional searches, finds the folder and walks its items, turning
 * each into a JsonOf object or a RowOf table row. Both forms take length, date and condition from
 * the same helpers, where an empty optional becomes null in JSON and a blank or plain text in the
 * table. Results go to standard output and notes to standard error.
 */
#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/drive_search.h"
#include "cli/global_options.h"
#include "cli/item_paths.h"
#include "cli/lost_scan.h"
#include "cli/opened_disks.h"
#include "cli/output.h"
#include "disk/helpers.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/fat_items.h"

namespace vestrand::cli {
namespace {

// Filled while the command line is parsed; the initial values are what applies when an option is
// left out. Drive counts from 1.
struct ListArguments {
  DriveSearchOptions DriveSearch;
  LostScanOptions Lost;
  bool Json = false;
  bool Recursive = false;
  std::size_t Drive = 1;
  std::string Image;
  std::string Folder = "Root";
};

using Stamp = disk::DosDateTime;

// A file's length in bytes; none for a folder.
std::optional<std::uint64_t> LengthOf(const disk::TCustomItem& item) {
  // The type of the item decides, so an empty file gives 0 while a folder gives nothing. JsonOf
  // and RowOf rely on this to tell folders from files.
  const auto* file = dynamic_cast<const disk::TCustomFile*>(&item);
  if (file == nullptr) return std::nullopt;
  return file->Length();
}

// "2003-03-05T14:00:00", local time as FAT keeps it; none for a date word of 0 or no valid date.
std::optional<std::string> IsoDateTime(Stamp stamp) {
  // The date word holds the day in bits 0 to 4, the month in bits 5 to 8 and the years since 1980
  // above them. 0x2E65 gives day 5, month 3 and year 23, which is 2003-03-05.
  const unsigned day = stamp.Date & 0x1Fu;
  const unsigned month = (stamp.Date >> 5) & 0x0Fu;
  if (stamp.Date == 0 || day == 0 || month == 0 || month > 12) return std::nullopt;
  // Seconds are stored halved in five bits, hence the doubling; a time word of 0x7000 gives
  // 14:00:00.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", 1980u + (stamp.Date >> 9), month, day,
                     stamp.Time >> 11, (stamp.Time >> 5) & 0x3Fu, (stamp.Time & 0x1Fu) * 2);
}

// Lost is tested first, so a lost item is called "lost" whatever IsDeleted says about it.
std::string KindName(const disk::TCustomItem& item) {
  if (item.Kind == disk::item_kind::kLost) return "lost";
  return item.IsDeleted() ? "deleted" : "present";
}

// A present item has no condition to report. For the others, whatever is not kPoor counts as
// "good".
std::optional<std::string> ConditionName(const disk::TCustomItem& item) {
  if (!item.IsDeleted()) return std::nullopt;
  return item.Condition == disk::item_condition::kPoor ? "poor" : "good";
}

// A deleted or lost FAT file's content check and the reason for its condition, read as the
// drive reads it by default; present files, folders and other file systems' files get none.
void AddCheck(const disk::TCustomDirectory& top, disk::TCustomItem& item, nlohmann::json& row) {
  // Both keys are set to null before the early return, so that scripts find them in each row.
  row["check"] = nlohmann::json();
  row["reason"] = nlohmann::json();
  auto* file = dynamic_cast<fat::TFATFile*>(&item);
  if (file == nullptr || file->Kind == disk::item_kind::kPresent) return;
  fat::TFATdrive& drive = file->FatDrive();
  // Compares the folder objects themselves, not their names. The answer is passed on because the
  // drive's default reading mode depends on it.
  const bool underDeleted = &top == drive.DeletedDir.get();
  const std::uint8_t mode = drive.DefaultReadingMode(*file, underDeleted);
  // The check and the explanation below take the same mode, so both describe one way of reading
  // the file.
  const formats::CheckResult check = fat::CheckFileContent(*file, mode);
  row["check"] = fat::CheckText(*file, check);
  row["reason"] = fat::ExplainedCondition(*file, mode, check);
}

// Builds one object of the JSON list. Values that do not apply are written as null, not left out:
// a folder has a null size, an empty file has 0.
nlohmann::json JsonOf(const disk::TCustomDirectory& top, disk::TCustomItem& item) {
  const auto length = LengthOf(item);
  const bool isDir = !length.has_value();
  const auto modified = IsoDateTime(item.Modified());
  const auto condition = ConditionName(item);
  nlohmann::json row = {{"path", PathOf(top, item)},
                        {"name", item.DisplayName()},
                        {"is_dir", isDir},
                        {"kind", KindName(item)},
                        {"first_cluster", item.FirstClusterNumber()}};
  row["size"] = isDir ? nlohmann::json() : nlohmann::json(*length);
  row["condition"] = condition ? nlohmann::json(*condition) : nlohmann::json();
  row["modified"] = modified ? nlohmann::json(*modified) : nlohmann::json();
  AddCheck(top, item, row);
  return row;
}

// The cells must stay in the order of the columns Run gives its Table. The "/" after a folder's
// name belongs to the short form alone; a full path is shown as ShownPathOf returns it.
std::vector<std::string> RowOf(const disk::TCustomDirectory& top, const disk::TCustomItem& item,
                               bool fullPath) {
  const auto length = LengthOf(item);
  const bool isDir = !length.has_value();
  const Stamp stamp = item.Modified();
  return {fullPath ? ShownPathOf(top, item) : item.DisplayName() + (isDir ? "/" : ""),
          isDir ? "" : disk::UIntToText(*length), disk::FormatDosDateTime(stamp.Time, stamp.Date),
          std::to_string(item.FirstClusterNumber()), ConditionName(item).value_or("")};
}

int Run(const ListArguments& arguments, const GlobalOptions& global) {
  OpenedDisks disks(global);
  int failure = kExitOk;
  // The drive search runs after the image is opened but before the number is looked up, so the
  // number may mean a drive that the search added.
  disk::TCustomDrive* drive = disks.OpenDrive(arguments.Image, arguments.Drive, failure, [&] {
    return RunDriveSearch(disks, arguments.DriveSearch);
  });
  if (drive == nullptr) return failure;
  // Has to come before LocateItem, or a path below Lost could not name what this scan finds.
  if (!RunLostScan(disks, *drive, arguments.Lost)) return kExitBadInput;
  const ItemLocation location = LocateItem(*drive, arguments.Folder, failure);
  if (location.Item == nullptr) return failure;
  // A path may also lead to a file, which exists but cannot be listed.
  auto* folder = dynamic_cast<disk::TCustomDirectory*>(location.Item);
  if (folder == nullptr) {
    PrintError("'" + arguments.Folder + "' is not a folder");
    return kExitBadInput;
  }
  // The folder itself must be read before the walk below; LocateItem reads the folders on the way
  // to it.
  EnsureRead(*folder, location.IncludeDeleted());

  auto list = nlohmann::json::array();
  // Name, Modified and Condition are aligned left, Size and Cluster right.
  Table table({{"Name"}, {"Size", true}, {"Modified"}, {"Cluster", true}, {"Condition"}});
  std::uint64_t metAgain = 0;
  folder->ForEachItem(
      [&](disk::TCustomItem& item) {
        if (arguments.Json) {
          list.push_back(JsonOf(*location.Top, item));
        } else {
          table.AddRow(RowOf(*location.Top, item, arguments.Recursive));
        }
        return true;
      },
      location.IncludeDeleted(), arguments.Recursive, true, &metAgain);
  if (arguments.Json) {
    PrintJson(list);
  } else {
    table.Print();
  }
  // Told on standard error, so that the JSON on standard output stays parseable.
  if (metAgain > 0) {
    PrintError(std::to_string(metAgain) +
               " folders are reached by more than one route; their contents are listed once");
  }
  return kExitOk;
}

}  // namespace

// The callback shares ownership of the arguments, which keeps them alive after this function
// returns. global and exitCode are held by reference and must live until the command line has been
// parsed and the command run.
void AddListCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<ListArguments>();
  CLI::App* command = AddCommand(app, "ls", "List a folder of a drive");
  command->add_flag("--json", arguments->Json, "Print JSON instead of a table");
  command->add_flag("-r,--recursive", arguments->Recursive, "List everything below the folder too");
  AddDriveOption(*command, arguments->Drive);
  // Words without an option name are assigned in the order of these calls: first IMAGE, then
  // FOLDER.
  command->add_option("IMAGE", arguments->Image, "The disk or volume image (or device) to read")
      ->required();
  command->add_option("FOLDER", arguments->Folder,
                      "The folder, from a top folder: Root, Deleted/DOCS, Lost (default Root)");
  AddLostScanOptions(*command, arguments->Lost);
  AddDriveSearchOption(*command, arguments->DriveSearch);
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
