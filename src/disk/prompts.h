// The questions and messages of the engine.
//
// The engine never shows a window or prints: where an operation needs an answer or has something
// to tell, it calls this interface. The desktop program answers with message boxes, the
// command-line tool at the terminal or from its flags, and the tests from a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "disk/engine_texts.h"

namespace vestrand::disk {

enum class ReadErrorAnswer { Abort, Retry, Ignore };
// Rename: keep what exists and save under a new name beside it ("name (2).ext").
enum class ReplaceAnswer { Yes, No, All, Rename };
enum class MessageIcon { Information, Warning, Error };

// A message or question: its caption, and its text in the program's wording; an engine text
// carries its Id, so that a front end can tell which it is without reading words.
struct Message {
  Message(MessageIcon icon, std::string caption, std::string text,
          std::optional<TextId> id = std::nullopt)
      : Icon(icon), Caption(std::move(caption)), Text(std::move(text)), Id(id) {}

  MessageIcon Icon;
  std::string Caption;
  std::string Text;
  std::optional<TextId> Id;
};

// A piece of a read that failed. Caption and Text are the question as the desktop program shows it;
// the other fields say the same in parts, for front ends that word it their own way.
struct ReadError {
  std::string Caption;
  std::string Text;
  std::string Device;             // the device node or image file
  std::uint64_t FirstSector = 0;  // the piece that failed, in the device's sectors
  std::uint32_t Sectors = 0;
  int Code = 0;               // errno of the failure
  std::string Reason;         // the system's text for it
  std::uint32_t Attempt = 1;  // 1 the first time this piece failed, 2 after one retry, ...
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A read failed: Abort stops the operation that read (it fails, and says so), Retry reads the
  // same piece again, Ignore goes on with zeros in place of the sectors that cannot be read.
  // Shown with a warning icon.
  [[nodiscard]] virtual ReadErrorAnswer AskReadError(const ReadError& error) = 0;

  // A message with an OK button.
  virtual void ShowMessage(const Message& message) = 0;

  // Replace what exists already? Yes, No, All (yes, and do not ask again) or Rename.
  [[nodiscard]] virtual ReplaceAnswer AskReplace(const Message& question) = 0;

  // A question answered Yes (true) or No.
  [[nodiscard]] virtual bool Confirm(const Message& question) = 0;
};

}  // namespace vestrand::disk
