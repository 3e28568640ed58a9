// The progress of a long operation as one line on standard error, redrawn in place; nothing when
// standard error is not a terminal.
#pragma once

#include <string>

#include "disk/progress.h"

namespace vestrand::cli {

class TerminalProgress final : public disk::ProgressView {
 public:
  TerminalProgress();
  ~TerminalProgress() override;

  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4) override;
  void ShowBar(bool visible, int percent) override;
  void ShowTimeLeft(const std::string& text) override;
  void SetVisible(bool visible) override;
  // Clears the line so that other output can take it; the next change draws it again.
  void Interrupt() { Clear(); }

 private:
  void Draw();
  void Clear();

  bool terminal_;
  bool visible_ = false;
  bool barVisible_ = false;
  int percent_ = 0;
  std::string line_;
  std::string timeLeft_;
  std::size_t drawnWidth_ = 0;
};

}  // namespace vestrand::cli
