/*
 * Turns each engine question into an answer, taken from a policy or flag where one decides and
 * otherwise from a typed letter. Notices go through Say, which clears the progress line first;
 * Choose writes directly, so the line has to be cleared before it is called. runDevice_ and
 * runEnd_ carry over from one read error to the next, so that under Ignore and Retry a run of
 * adjacent failures gives a single notice.
 */
#include "cli/terminal_prompts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>

#include "cli/output.h"
#include "cli/terminal_progress.h"

namespace vestrand::cli {
namespace {

constexpr std::uint32_t kMostRetries = 3;

// Message texts use CR line ends; a terminal wants LF alone.
std::string ForTerminal(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Asks until one of the offered letters is typed; the first letter of options is the answer
// when input ends.
char Choose(const std::string& question, const std::string& options) {
  for (;;) {
    std::cerr << Printable(question) << std::flush;
    std::string answer;
    // The order of the letters is therefore part of each call: "ari" aborts when input ends, while
    // "ny" and "nyar" answer no.
    if (!std::getline(std::cin, answer)) return options.front();
    // Only the first character counts, so "Yes" is taken as y. An empty line becomes a space,
    // which no caller offers, and the question is repeated. The cast to unsigned char keeps
    // tolower defined for bytes from 80h up.
    const auto letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(answer.empty() ? ' ' : answer.front())));
    if (options.find(letter) != std::string::npos) return letter;
  }
}

// "sectors 2048-2175 of disk.img (Input/output error)"
std::string Where(const disk::ReadError& error) {
  // Counts at least one sector, so an error with Sectors 0 at sector 5 reads "sector 5" instead of
  // ending before it starts; at sector 0 the subtraction would wrap around.
  const std::uint64_t last = error.FirstSector + std::max<std::uint32_t>(error.Sectors, 1) - 1;
  const std::string sectors =
      error.FirstSector == last
          ? "sector " + std::to_string(last)
          : "sectors " + std::to_string(error.FirstSector) + "-" + std::to_string(last);
  return sectors + " of " + error.Device + " (" + error.Reason + ")";
}

}  // namespace

bool TerminalPrompts::CanAsk() {
  return isatty(STDIN_FILENO) != 0;
}

TerminalPrompts::TerminalPrompts(ReadErrorPolicy readErrors, ReplacePolicy replace)
    : readErrors_(readErrors), replace_(replace) {}

void TerminalPrompts::Say(const std::string& line) {
  if (progress_ != nullptr) progress_->Interrupt();
  std::cerr << "vestrand-cli: " << Printable(line) << "\n";
}

// After a failure of 8 sectors at 100, runEnd_ is 108: a failure at 108 on the same device
// continues the run, one at 116 starts another. A retry at 100 does not match, which is why
// AskReadError also looks at Attempt.
bool TerminalPrompts::ContinuesLastRun(const disk::ReadError& error) const {
  return error.Device == runDevice_ && error.FirstSector == runEnd_;
}

disk::ReadErrorAnswer TerminalPrompts::AskReadError(const disk::ReadError& error) {
  // A run of failed pieces one after another is told about once; a retry of the same piece is
  // told about only when it is given up.
  const bool told = ContinuesLastRun(error) || error.Attempt > 1;
  // The run moves on only after told is worked out, since that compares the error with the
  // previous run's end.
  runDevice_ = error.Device;
  runEnd_ = error.FirstSector + error.Sectors;
  switch (readErrors_) {
    case ReadErrorPolicy::Abort:
      Say("cannot read " + Where(error) + "; stopping (--on-read-error abort)");
      return disk::ReadErrorAnswer::Abort;
    case ReadErrorPolicy::Ignore:
      if (!told) Say("cannot read " + Where(error) + "; what cannot be read is read as zeros");
      return disk::ReadErrorAnswer::Ignore;
    case ReadErrorPolicy::Retry:
      if (!told) {
        Say("cannot read " + Where(error) + "; retrying " + std::to_string(kMostRetries) +
            " times, then what cannot be read is read as zeros");
      }
      // Attempts 1 to 3 answer Retry and a fourth answers Ignore.
      return error.Attempt <= kMostRetries ? disk::ReadErrorAnswer::Retry
                                           : disk::ReadErrorAnswer::Ignore;
    case ReadErrorPolicy::Ask:
      // Ask makes no use of told: each failure is put to the user, even within a run.
      break;
  }
  Say((error.Attempt > 1 ? "still cannot read " : "cannot read ") + Where(error));
  switch (Choose("[a]bort, [r]etry, [i]gnore (read as zeros)? ", "ari")) {
    case 'r':
      return disk::ReadErrorAnswer::Retry;
    case 'i':
      return disk::ReadErrorAnswer::Ignore;
    default:
      return disk::ReadErrorAnswer::Abort;
  }
}

void TerminalPrompts::ShowMessage(const disk::Message& message) {
  Say(ForTerminal(message.Text));
}

bool TerminalPrompts::Confirm(const disk::Message& question) {
  // This question and the next are settled by their flags and are not asked even at a terminal;
  // the notice names the option that changes the outcome.
  if (question.Id == disk::TextId::TargetTooSmall) {
    Say(ForTerminal(question.Text) +
        (saveWhatFits_ ? "; saving as many files as fit (--partial)"
                       : "; nothing was saved (--partial saves as many files as fit)"));
    return saveWhatFits_;
  }
  if (question.Id == disk::TextId::TargetOnExaminedDisk) {
    Say(ForTerminal(question.Text) +
        (allowSameDevice_ ? "; saving there all the same (--allow-same-device)"
                          : "; nothing was saved (--allow-same-device saves there all the same)"));
    return allowSameDevice_;
  }
  // With no terminal on standard input the remaining questions are declined without a notice.
  if (!CanAsk()) return false;
  if (progress_ != nullptr) progress_->Interrupt();
  return Choose("vestrand-cli: " + ForTerminal(question.Text) + "? [y]es, [n]o: ", "ny") == 'y';
}

disk::ReplaceAnswer TerminalPrompts::AskReplace(const disk::Message& question) {
  // An existing folder is always saved into; only its files are asked about, one by one.
  if (question.Id == disk::TextId::FolderExists) {
    // Only the All policy is passed on; Ask, None and Rename answer No here without a prompt.
    return replace_ == ReplacePolicy::All ? disk::ReplaceAnswer::All : disk::ReplaceAnswer::No;
  }
  switch (replace_) {
    case ReplacePolicy::All:
      return disk::ReplaceAnswer::All;
    case ReplacePolicy::Rename:
      return disk::ReplaceAnswer::Rename;
    // Keeping a file is reported for each one, unlike All and Rename, which answer silently.
    case ReplacePolicy::None:
      Say(ForTerminal(question.Text) + "; kept (--overwrite none)");
      return disk::ReplaceAnswer::No;
    case ReplacePolicy::Ask:
      break;
  }
  if (progress_ != nullptr) progress_->Interrupt();
  switch (Choose("vestrand-cli: " + ForTerminal(question.Text) +
                     "; replace it? [y]es, [n]o, [a]ll, [r]ename the new one: ",
                 "nyar")) {
    case 'y':
      return disk::ReplaceAnswer::Yes;
    case 'a':
      return disk::ReplaceAnswer::All;
    case 'r':
      return disk::ReplaceAnswer::Rename;
    // Reached for a typed n and also when input ends.
    default:
      return disk::ReplaceAnswer::No;
  }
}

}  // namespace vestrand::cli
