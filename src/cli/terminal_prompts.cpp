#include "cli/terminal_prompts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace vestrand::cli {
namespace {

constexpr int kMostRetries = 3;

// Message texts use CR line ends; a terminal wants LF alone.
std::string ForTerminal(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Asks until one of the offered letters is typed; the first letter of options is the answer
// when input ends.
char Choose(const std::string& question, const std::string& options) {
  for (;;) {
    std::cerr << question << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return options.front();
    const auto letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(answer.empty() ? ' ' : answer.front())));
    if (options.find(letter) != std::string::npos) return letter;
  }
}

// The message in plain words where the engine's own text is meant for the desktop program.
std::string Wording(const disk::Message& message) {
  const std::string subject = "'" + message.Subject + "'";
  switch (message.Topic) {
    case disk::MessageTopic::CannotCreateFolder: return "cannot create the folder " + subject;
    case disk::MessageTopic::NotEnoughSpace: return "not enough free space to save " + subject;
    case disk::MessageTopic::CannotReadSource: return "cannot read " + subject;
    case disk::MessageTopic::CannotWriteTarget: return "cannot write " + subject;
    case disk::MessageTopic::FileExists: return subject + " exists already";
    case disk::MessageTopic::FolderExists: return "the folder " + subject + " exists already";
    case disk::MessageTopic::General: break;
  }
  return message.Caption + ": " + ForTerminal(message.Text);
}

}  // namespace

bool TerminalPrompts::CanAsk() { return isatty(STDIN_FILENO) != 0; }

TerminalPrompts::TerminalPrompts(ReadErrorPolicy readErrors, ReplacePolicy replace)
    : readErrors_(readErrors), replace_(replace) {}

disk::ReadErrorAnswer TerminalPrompts::AskReadError(const std::string& caption,
                                                    const std::string& text) {
  std::cerr << caption << "\n" << ForTerminal(text) << "\n";
  switch (readErrors_) {
    case ReadErrorPolicy::Abort:
      std::cerr << "(given up: --on-read-error=abort)\n";
      return disk::ReadErrorAnswer::Abort;
    case ReadErrorPolicy::Ignore:
      std::cerr << "(ignored: the unreadable sectors are read as zeros)\n";
      return disk::ReadErrorAnswer::Ignore;
    case ReadErrorPolicy::Retry:
      retries_ = text == lastFailure_ ? retries_ + 1 : 1;
      lastFailure_ = text;
      if (retries_ > kMostRetries) {
        std::cerr << "(given up after " << kMostRetries << " retries)\n";
        retries_ = 0;
        return disk::ReadErrorAnswer::Abort;
      }
      std::cerr << "(retrying)\n";
      return disk::ReadErrorAnswer::Retry;
    case ReadErrorPolicy::Ask: break;
  }
  switch (Choose("[a]bort, [r]etry, [i]gnore? ", "ari")) {
    case 'r': return disk::ReadErrorAnswer::Retry;
    case 'i': return disk::ReadErrorAnswer::Ignore;
    default: return disk::ReadErrorAnswer::Abort;
  }
}

void TerminalPrompts::ShowMessage(const disk::Message& message) {
  std::cerr << "vestrand-cli: " << Wording(message) << "\n";
}

disk::ReplaceAnswer TerminalPrompts::AskReplace(const disk::Message& question) {
  switch (replace_) {
    case ReplacePolicy::All: return disk::ReplaceAnswer::All;
    case ReplacePolicy::None:
      std::cerr << "vestrand-cli: " << Wording(question) << ", kept (--overwrite=none)\n";
      return disk::ReplaceAnswer::No;
    case ReplacePolicy::Ask: break;
  }
  const std::string what = question.Topic == disk::MessageTopic::FolderExists
                               ? Wording(question) + "; replace the files in it"
                               : Wording(question) + "; replace it";
  switch (Choose(what + "? [y]es, [n]o, [a]ll: ", "nya")) {
    case 'y': return disk::ReplaceAnswer::Yes;
    case 'a': return disk::ReplaceAnswer::All;
    default: return disk::ReplaceAnswer::No;
  }
}

}  // namespace vestrand::cli
