// The questions and messages of the engine.
//
// The engine never shows a window or prints: where an operation needs an answer or has something
// to tell, it calls this interface. The desktop program answers with message boxes, the
// command-line tool at the terminal or from its flags, and the tests from a script.
#pragma once

#include <string>
#include <utility>

namespace vestrand::disk {

enum class ReadErrorAnswer { Abort, Retry, Ignore };
enum class ReplaceAnswer { Yes, No, All };
enum class MessageIcon { Information, Warning, Error };

// What a message is about, for front ends that word it their own way (a terminal). Subject
// names the file, folder or value concerned.
enum class MessageTopic {
  General,             // the text says it all
  FileExists,          // Subject: the destination file
  FolderExists,        // Subject: the destination folder
  CannotCreateFolder,  // Subject: the destination folder
  NotEnoughSpace,      // Subject: the file that does not fit
  CannotReadSource,    // Subject: the file on the disk
  CannotWriteTarget,   // Subject: the destination file
};

struct Message {
  Message(MessageIcon icon, std::string caption, std::string text,
          MessageTopic topic = MessageTopic::General, std::string subject = {})
      : Icon(icon),
        Caption(std::move(caption)),
        Text(std::move(text)),
        Topic(topic),
        Subject(std::move(subject)) {}

  MessageIcon Icon;
  std::string Caption;
  std::string Text;  // the program's own wording, shown as it stands by the desktop program
  MessageTopic Topic;
  std::string Subject;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A read failed: Abort fails it, Retry reads the same part again, Ignore goes on with zeros in
  // place of what could not be read. Shown with a warning icon.
  [[nodiscard]] virtual ReadErrorAnswer AskReadError(const std::string& caption,
                                                     const std::string& text) = 0;

  // A message with an OK button.
  virtual void ShowMessage(const Message& message) = 0;

  // Replace what exists already? Yes, No, or All (yes, and do not ask again).
  [[nodiscard]] virtual ReplaceAnswer AskReplace(const Message& question) = 0;
};

}  // namespace vestrand::disk
