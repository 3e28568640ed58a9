/*
 * Turns a text id and a list of values into a finished sentence in one of two wordings. The
 * sentences stand in a constant table whose rows are in the order of the ids, so a lookup is a
 * plain index and needs no search. A check made while compiling guards that order. At run time
 * TextOf takes the row, picks one of its two patterns and lets fmt put the values in. Nothing here
 * changes after compilation, so calls share no mutable state.
 */
#include "disk/engine_texts.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <array>

namespace vestrand::disk {
namespace {

// One row of the table. Both patterns take the same list of values, so {1} must mean the same
// value in each, though a pattern may leave values out or use them in another order.
struct Words {
  TextId Id;
  // Used for Wording::Window. Where it asks the user something, \r\r sets the question apart from
  // the statement before it.
  const char* Window;
  // Used for every other wording. It states the fact alone, without the question its Window
  // counterpart may end in.
  const char* English;
};

// In the order of TextId.
constexpr std::array kTexts{
    Words{TextId::SaveCaption, "保存文件...", "Saving"},
    Words{TextId::SavePreparing, "准备保存...", "Preparing to save..."},
    Words{TextId::SaveFileLine, "File: {0}", "{0}"},
    Words{TextId::FileExists, "文件夹中已经包含同名文件 '{0}'.\r\r是否替换文件?",
          "'{0}' exists already"},
    Words{TextId::FolderExists, "文件夹已经存在 '{0}'\r\r如果文件夹中存在相同文件, 是否替换?",
          "the folder '{0}' exists already"},
    Words{TextId::NotEnoughSpace, "不能保存文件 {0}. 没有足够空间在 {1}.",
          "cannot save '{0}': not enough free space on {1}"},
    Words{TextId::CannotReadSource, "不能读取源文件! (设备:{0}, 簇:{1}, 大小: {2})",
          "cannot read the file at cluster {1} ({2} bytes) of {0}"},
    Words{TextId::CannotWriteTarget, "不能写入目标文件: {0}!", "cannot write '{0}'"},
    Words{TextId::CannotCreateFolder, "不能穿件目录: {0}!", "cannot create the folder '{0}'"},
    Words{TextId::TargetTooSmall,
          "The files chosen take {0} bytes on the target, but {2} has only {1} bytes free.\r\r"
          "Save as many of them as fit?",
          "the files chosen take {0} bytes on the target, but {2} has only {1} bytes free"},
    Words{TextId::TargetOnExaminedDisk,
          "The folder {0} lies on the disk being examined ({1}): saving there overwrites the "
          "very data that is to be recovered.\r\rSave there all the same?",
          "'{0}' lies on the disk being examined ({1}); saving there overwrites what is to be "
          "recovered"},
    Words{TextId::BeyondTheDisk,
          "The files chosen claim {0} bytes, more than the {1} bytes the disk holds: some of them "
          "cannot be what they claim. The save stops there.",
          "the files chosen claim {0} bytes, more than the {1} bytes the volume holds; the save "
          "stops there"},
    Words{TextId::TimeLeftSeconds, "Time left: {0} 秒", "{0} s left"},
    Words{TextId::TimeLeftMinutes, "剩余时间: {0} 分", "{0} min left"},
    Words{TextId::LostDataCaption, "Find lost data - Please wait...", "Finding lost data"},
    Words{TextId::ScanningFolderCluster, "Scanning cluster {0} (sub-directory)",
          "Reading the folder at cluster {0}"},
    Words{TextId::ScanningFolderSector, "Scanning sector {0} (sub-directory)",
          "Reading the folder at sector {0}"},
    Words{TextId::ScanningSector, "Scanning sector {0}", "Scanning sector {0}"},
    Words{TextId::ScanningCluster, "Scanning cluster {0}", "Scanning cluster {0}"},
    Words{TextId::LostFoldersFound, "Lost directories found: {0}", "lost folders found: {0}"},
    Words{TextId::LostFilesFound, "Lost files found: {0}", "lost files found: {0}"},
    Words{TextId::DriveSearchCaption, "查找逻辑驱动器 - 请稍候...", "Searching for lost drives"},
    Words{TextId::DriveSearchSector, "物理扇区 {0} of {1}", "sector {0} of {1}"},
    Words{TextId::DrivesFound, "找到的驱动器: {0}", "drives found: {0}"},
    Words{TextId::BadBootParameters,
          "Bad parameters for calculating logical drive information from Boot Sector",
          "the boot sector's values do not describe a volume"},
    Words{TextId::BootClusterTooLarge,
          "bad parameter in boot sector: bytes per sector ({0}) > 32768 !",
          "the boot sector gives clusters of {0} bytes, more than 32768"},
    Words{TextId::BootRootClusterPastEnd,
          "bad parameter in boot sector: root directory cluster ({0}) > count of clusters !",
          "the boot sector puts the root folder at cluster {0}, past the volume's clusters"},
    Words{TextId::BootRootClusterBelowTwo,
          "bad parameter in boot sector: root directory cluster ({0}) < 2 !",
          "the boot sector puts the root folder at cluster {0}, below cluster 2"},
    Words{TextId::ReasonFirstClusterFree, "first cluster free", "first cluster free"},
    Words{TextId::ReasonFirstClusterInUse, "first cluster {0} in use", "first cluster {0} in use"},
    Words{TextId::ReasonFirstClusterInUseBy, "first cluster {0} in use by {1}",
          "first cluster {0} in use by {1}"},
    Words{TextId::ReasonClustersInUseBy, "clusters {0}\u2013{1} in use by {2}",
          "clusters {0}\u2013{1} in use by {2}"},
    Words{TextId::ReasonReassembled, "rest found after the break", "rest found after the break"},
    Words{TextId::CheckVerified, "verified", "verified"},
    Words{TextId::CheckBrokenAt, "broken at byte {0}", "broken at byte {0}"},
    Words{TextId::CheckNotChecked, "not checked", "not checked"},
};

constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    // A row left out, doubled or swapped shows at the first position it disturbs: with the first
    // two rows exchanged, i = 0 meets id 1 and the result is false.
    if (static_cast<std::size_t>(kTexts[i].Id) != i) return false;
  }
  return true;
}
// Stops the build, since a row out of place would otherwise give a wrong sentence without any
// error.
static_assert(InIdOrder(), "the texts must stand in the order of their ids");

}  // namespace

// The values are matched to placeholders by position: for CannotReadSource, the values "D:", "57"
// and "4096" give "cannot read the file at cluster 57 (4096 bytes) of D:" in the English wording.
std::string TextOf(Wording wording, TextId id, const std::vector<std::string>& values) {
  // The index is not checked against the table's size, so an id must have its row before it is
  // used.
  const Words& words = kTexts[static_cast<std::size_t>(id)];
  // The number of values is known only at run time, so they are gathered in a store instead of
  // being passed as separate arguments.
  fmt::dynamic_format_arg_store<fmt::format_context> arguments;
  for (const auto& value : values)
    arguments.push_back(value);
  // The pattern is chosen at run time, so fmt checks it only here: a placeholder with no value
  // throws fmt::format_error, while surplus values are ignored. Braces inside a value are printed
  // as they are.
  return fmt::vformat(wording == Wording::Window ? words.Window : words.English, arguments);
}

}  // namespace vestrand::disk
