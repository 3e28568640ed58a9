#include "cli/terminal_prompts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

namespace vestrand::cli {
namespace {

// Message texts use CR LF line ends; a terminal wants LF alone.
std::string ForTerminal(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

TerminalPrompts::TerminalPrompts(ReadErrorPolicy policy)
    : policy_(policy == ReadErrorPolicy::Ask && isatty(STDIN_FILENO) == 0 ? ReadErrorPolicy::Abort
                                                                          : policy) {}

disk::ReadErrorAnswer TerminalPrompts::AskReadError(const std::string& caption,
                                                    const std::string& text) {
  std::cerr << caption << "\n" << ForTerminal(text) << "\n";
  switch (policy_) {
    case ReadErrorPolicy::Abort:
      std::cerr << "(aborted: --read-errors=abort)\n";
      return disk::ReadErrorAnswer::Abort;
    case ReadErrorPolicy::Ignore:
      std::cerr << "(ignored: the unreadable sectors are read as zeros)\n";
      return disk::ReadErrorAnswer::Ignore;
    case ReadErrorPolicy::Ask: break;
  }
  for (;;) {
    std::cerr << "[a]bort, [r]etry, [i]gnore? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return disk::ReadErrorAnswer::Abort;
    switch (std::tolower(static_cast<unsigned char>(answer.empty() ? ' ' : answer.front()))) {
      case 'a': return disk::ReadErrorAnswer::Abort;
      case 'r': return disk::ReadErrorAnswer::Retry;
      case 'i': return disk::ReadErrorAnswer::Ignore;
      default: break;
    }
  }
}

void TerminalPrompts::ShowMessage(disk::MessageIcon, const std::string& caption,
                                  const std::string& text) {
  std::cerr << caption << ": " << ForTerminal(text) << "\n";
}

}  // namespace vestrand::cli
