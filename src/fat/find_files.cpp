#include "fat/find_files.h"

#include <memory>
#include <utility>

#include "disk/helpers.h"

namespace vestrand::fat {
namespace {

constexpr char kCaption[] = "Find";
// The folder being searched is shown in at most about this many characters.
constexpr std::size_t kScanningPathLength = 30;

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

FindSearch::FindSearch(TFATdrive& drive, std::string pattern, disk::TStatusDialog& progress,
                       FindHitSink onHit)
    : drive_(drive), pattern_(std::move(pattern)), progress_(progress), onHit_(std::move(onHit)) {}

FindReport FindSearch::FindFiles() {
  hits_ = 0;
  progress_.Start(kCaption, "", "", "", "", false, false);
  if (TFATDirectory* searched = drive_.Searched()) {
    searched->Clear();
    if (!searched->Items) searched->Items.emplace();
    searched->Expanded = false;
  }
  // A cancel ends each top folder's walk after its first item; the later ones are still entered.
  Walk(drive_.Deleted(), true);
  Walk(drive_.Lost(), false);
  Walk(drive_.Root(), false);
  return {hits_, progress_.Cancelled};
}

void FindSearch::Walk(TFATDirectory* top, bool underDeleted) {
  if (top == nullptr) return;
  top_ = top;
  (void)top->ForEachItem([&](disk::TCustomItem& item) { return VisitForFind(item, underDeleted); },
                         underDeleted, true, underDeleted);
}

bool FindSearch::VisitForFind(disk::TCustomItem& item, bool underDeleted) {
  if (auto* folder = dynamic_cast<TFATDirectory*>(&item)) {
    ShowScanning(*folder);
    // Below Deleted the present folders are only the way to the deleted items inside them.
    const bool counts = !underDeleted || folder->IsDeleted();
    if (counts && MatchesFindPattern(folder->DisplayName(), pattern_)) AddHit(*folder);
    progress_.ProcessPendingMessages();
  } else {
    ShowScanning(item);
    if (MatchesFindPattern(item.DisplayName(), pattern_)) {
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
  TFATDirectory* searched = drive_.Searched();
  if (searched == nullptr) return;
  std::unique_ptr<disk::TCustomItem> copy;
  if (const auto* folder = dynamic_cast<const TFATDirectory*>(&found)) {
    auto folderCopy = std::make_unique<TFATDirectory>();
    folder->CopyTo(*folderCopy);
    // The copy reads its own items from the disk when it is opened.
    folderCopy->Items.reset();
    folderCopy->Expanded = false;
    copy = std::move(folderCopy);
  } else if (const auto* file = dynamic_cast<const TFATFile*>(&found)) {
    auto fileCopy = std::make_unique<TFATFile>();
    file->CopyTo(*fileCopy);
    copy = std::move(fileCopy);
  } else {
    return;
  }
  copy->Parent = searched;
  if (!searched->Items) searched->Items.emplace();
  disk::TCustomItem& added = *searched->Items->emplace_back(std::move(copy));
  ++hits_;
  progress_.SetTexts("", "", std::to_string(hits_), "", "");
  if (onHit_) onHit_(added.DisplayName(), added);
}

FindReport FindFiles(TFATdrive& drive, std::string_view pattern, disk::TStatusDialog& progress,
                     const FindHitSink& onHit) {
  return FindSearch(drive, std::string(pattern), progress, onHit).FindFiles();
}

}  // namespace vestrand::fat
