/*
 * Keeps the latest text, percentage and time left, and redraws the line after each change. The
 * setters store their value and call Draw, which writes only while both the view and the bar are
 * visible. drawnWidth_ holds the length of the line on screen, so Draw can blank leftovers and
 * Clear can tell whether there is anything to erase.
 */
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <iostream>

#include "disk/helpers.h"

namespace vestrand::cli {
namespace {

constexpr int kBarWidth = 24;
constexpr std::size_t kTextWidth = 44;

// At most width characters of text, cut at the front where paths carry the least.
std::string Fitted(const std::string& text, std::size_t width) {
  const std::u32string chars = disk::DecodeUtf8(text);
  if (chars.size() <= width) return text;
  // Width counts code points, so no UTF-8 sequence is split. For 50 characters and width 44,
  // substr starts at 9 and keeps 41 after the dots. Width must be at least 3.
  return "..." + disk::EncodeUtf8(std::u32string_view(chars).substr(chars.size() - width + 3));
}

}  // namespace

TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) != 0) {}

TerminalProgress::~TerminalProgress() {
  Clear();
}

void TerminalProgress::ShowTexts(const std::string&, const std::string& line1, const std::string&,
                                 const std::string&, const std::string&) {
  line_ = line1;
  Draw();
}

void TerminalProgress::ShowBar(bool visible, int percent) {
  barVisible_ = visible;
  percent_ = percent;
  Draw();
}

void TerminalProgress::ShowTimeLeft(const std::string& text) {
  timeLeft_ = text;
  Draw();
}

void TerminalProgress::SetVisible(bool visible) {
  if (!visible) Clear();
  visible_ = visible;
  Draw();
}

void TerminalProgress::Draw() {
  if (!terminal_ || !visible_ || !barVisible_) return;
  // Rounds down, so 99 percent fills 23 of 24 places. percent must stay within 0 to 100, or one of
  // the two string lengths goes negative.
  const int filled = percent_ * kBarWidth / 100;
  std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                     std::to_string(percent_) + "%  " + Fitted(line_, kTextWidth);
  if (!timeLeft_.empty()) text += "  " + timeLeft_;
  const std::size_t width = disk::DecodeUtf8(text).size();
  // Trailing spaces wipe the rest of a longer previous line: 60 characters followed by 50 adds 10
  // spaces.
  std::cerr << "\r" << text << std::string(drawnWidth_ > width ? drawnWidth_ - width : 0, ' ')
            << std::flush;
  drawnWidth_ = width;
}

void TerminalProgress::Clear() {
  if (!terminal_ || drawnWidth_ == 0) return;
  // The second return leaves the cursor at the line start for whatever is printed next.
  std::cerr << "\r" << std::string(drawnWidth_, ' ') << "\r" << std::flush;
  drawnWidth_ = 0;
}

}  // namespace vestrand::cli
