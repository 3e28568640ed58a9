#include "fat/find_files.h"

#include <memory>
#include <utility>

#include "disk/helpers.h"
#include "exfat/exfat_items.h"

namespace vestrand::fat {
namespace {

constexpr char kCaption[] = "Find";
// The folder being searched is shown in at most about this many characters.
constexpr std::size_t kScanningPathLength = 30;

// An independent copy of a folder or file of Folder and File, for Searched; null for other items.
// A folder's copy reads its own items from the disk when it is opened.
template <typename Folder, typename File>
std::unique_ptr<disk::TCustomItem> CopyAs(const disk::TCustomItem& found) {
  if (const auto* folder = dynamic_cast<const Folder*>(&found)) {
    auto folderCopy = std::make_unique<Folder>();
    folder->CopyTo(*folderCopy);
    folderCopy->Items.reset();
    folderCopy->Expanded = false;
    return folderCopy;
  }
  if (const auto* file = dynamic_cast<const File*>(&found)) {
    auto fileCopy = std::make_unique<File>();
    file->CopyTo(*fileCopy);
    return fileCopy;
  }
  return nullptr;
}

std::unique_ptr<disk::TCustomItem> SearchedCopy(const disk::TCustomItem& found) {
  if (auto copy = CopyAs<TFATDirectory, TFATFile>(found)) return copy;
  return CopyAs<exfat::TExFATDirectory, exfat::TExFATFile>(found);
}

}  // namespace

std::string NormaliseFindMask(std::string_view typed) {
  if (typed.empty()) return "*";
  std::string pattern(typed);
  if (pattern.find('.') == std::string::npos) pattern = "*" + pattern + "*";
  return pattern;
}

bool MatchesFindPattern(std::string_view displayName, std::string_view pattern) {
  return disk::MatchMask(displayName, pattern, U'?', false, U'*');
}

bool MatchesFindPattern(const disk::TCustomDrive& drive, std::string_view displayName,
                        std::string_view pattern) {
  if (const auto* exDrive = dynamic_cast<const exfat::TExFATdrive*>(&drive)) {
    const exfat::UpcaseTable& table = exDrive->Upcase();
    return disk::MatchMask(table.UpcaseUtf8(displayName), table.UpcaseUtf8(pattern), U'?', true,
                           U'*');
  }
  return MatchesFindPattern(displayName, pattern);
}

FindSearch::FindSearch(disk::TCustomDrive& drive, std::string pattern,
                       disk::TStatusDialog& progress, FindHitSink onHit)
    : drive_(drive), pattern_(std::move(pattern)), progress_(progress), onHit_(std::move(onHit)) {}

FindReport FindSearch::FindFiles() {
  hits_ = 0;
  progress_.Start(kCaption, "", "", "", "", false, false);
  if (disk::TCustomDirectory* searched = drive_.SearchedDir.get()) {
    searched->Clear();
    if (!searched->Items) searched->Items.emplace();
    searched->Expanded = false;
  }
  // A cancel ends each top folder's walk after its first item; the later ones are still entered.
  Walk(drive_.DeletedDir.get(), true);
  Walk(drive_.LostDir.get(), false);
  Walk(drive_.RootDir.get(), false);
  return {hits_, progress_.Cancelled};
}

void FindSearch::Walk(disk::TCustomDirectory* top, bool underDeleted) {
  if (top == nullptr) return;
  top_ = top;
  (void)top->ForEachItem([&](disk::TCustomItem& item) { return VisitForFind(item, underDeleted); },
                         underDeleted, true, underDeleted);
}

bool FindSearch::VisitForFind(disk::TCustomItem& item, bool underDeleted) {
  if (auto* folder = dynamic_cast<disk::TCustomDirectory*>(&item)) {
    ShowScanning(*folder);
    // Below Deleted the present folders are only the way to the deleted items inside them.
    const bool counts = !underDeleted || folder->IsDeleted();
    if (counts && MatchesFindPattern(drive_, folder->DisplayName(), pattern_)) AddHit(*folder);
    progress_.ProcessPendingMessages();
  } else {
    ShowScanning(item);
    if (MatchesFindPattern(drive_, item.DisplayName(), pattern_)) {
      AddHit(item);
      progress_.ProcessPendingMessages();
    }
  }
  return !progress_.Cancelled;
}

void FindSearch::ShowScanning(const disk::TCustomItem& item) {
  // The folder's path, from the top folder: of a deep one only its end, which is all that shows.
  const auto* folder = dynamic_cast<const disk::TCustomDirectory*>(&item);
  const std::string path = disk::PathForDisplay(folder != nullptr ? folder : item.Parent, *top_,
                                                2 * kScanningPathLength);
  progress_.SetTexts("", disk::ShortenPath(path, kScanningPathLength), "", "", "");
}

void FindSearch::AddHit(const disk::TCustomItem& found) {
  disk::TCustomDirectory* searched = drive_.SearchedDir.get();
  if (searched == nullptr) return;
  std::unique_ptr<disk::TCustomItem> copy = SearchedCopy(found);
  if (!copy) return;
  copy->Parent = searched;
  if (!searched->Items) searched->Items.emplace();
  disk::TCustomItem& added = *searched->Items->emplace_back(std::move(copy));
  ++hits_;
  progress_.SetTexts("", "", std::to_string(hits_), "", "");
  if (onHit_) onHit_(added.DisplayName(), added);
}

FindReport FindFiles(disk::TCustomDrive& drive, std::string_view pattern,
                     disk::TStatusDialog& progress, const FindHitSink& onHit) {
  return FindSearch(drive, std::string(pattern), progress, onHit).FindFiles();
}

}  // namespace vestrand::fat
