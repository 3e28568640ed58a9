// Answers the engine's questions at the terminal, or by a fixed policy when there is none.
#pragma once

#include <cstdint>
#include <string>

#include "disk/prompts.h"

namespace vestrand::cli {

class TerminalProgress;

// What to do when a sector cannot be read. Retry tries the same piece again a few times and then
// reads what still fails as zeros, as Ignore does.
enum class ReadErrorPolicy { Ask, Retry, Ignore, Abort };
// What to do with a file that exists already in the target folder: ask, replace it, keep it, or
// keep it and save the new one beside it under another name.
enum class ReplacePolicy { Ask, All, None, Rename };

class TerminalPrompts final : public disk::Prompts {
 public:
  TerminalPrompts(ReadErrorPolicy readErrors, ReplacePolicy replace);

  // Ask is only kept when standard input is a terminal.
  [[nodiscard]] static bool CanAsk();

  // The progress line to clear before anything is written, so questions and messages stand on
  // lines of their own. May be null.
  void SetProgressLine(TerminalProgress* progress) { progress_ = progress; }

  [[nodiscard]] disk::ReadErrorAnswer AskReadError(const disk::ReadError& error) override;
  void ShowMessage(const disk::Message& message) override;
  [[nodiscard]] disk::ReplaceAnswer AskReplace(const disk::Message& question) override;
  [[nodiscard]] bool Confirm(const disk::Message& question) override;

  // A save whose files do not all fit on the target saves as many as fit (--partial) instead of
  // stopping before it writes anything.
  void SaveWhatFits(bool enabled) { saveWhatFits_ = enabled; }
  // A save into a folder on the disk being examined goes ahead (--allow-same-device) instead of
  // stopping before it writes anything.
  void AllowSameDevice(bool enabled) { allowSameDevice_ = enabled; }

 private:
  // Writes one line to standard error, after clearing the progress line.
  void Say(const std::string& line);
  // True when the failure continues the run of failed sectors told about last.
  [[nodiscard]] bool ContinuesLastRun(const disk::ReadError& error) const;

  ReadErrorPolicy readErrors_;
  ReplacePolicy replace_;
  TerminalProgress* progress_ = nullptr;
  bool saveWhatFits_ = false;
  bool allowSameDevice_ = false;
  std::string runDevice_;     // the run of failed sectors told about last
  std::uint64_t runEnd_ = 0;  // its first sector after the run
};

}  // namespace vestrand::cli
