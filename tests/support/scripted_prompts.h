// Prompts answered from a script, recording what was asked.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "disk/prompts.h"

namespace vestrand::test {

class ScriptedPrompts final : public disk::Prompts {
 public:
  struct Question {
    std::string Caption;
    std::string Text;
  };

  void Answer(disk::ReadErrorAnswer answer) { readErrorAnswers_.push_back(answer); }

  disk::ReadErrorAnswer AskReadError(const std::string& caption, const std::string& text) override {
    asked_.push_back({caption, text});
    if (readErrorAnswers_.empty()) {
      ADD_FAILURE() << "unexpected read-error prompt: " << text;
      return disk::ReadErrorAnswer::Abort;
    }
    const auto answer = readErrorAnswers_.front();
    readErrorAnswers_.pop_front();
    return answer;
  }

  void ShowMessage(disk::MessageIcon icon, const std::string& caption,
                   const std::string& text) override {
    shown_.push_back({icon, caption, text});
  }

  struct Message {
    disk::MessageIcon Icon;
    std::string Caption;
    std::string Text;
  };

  [[nodiscard]] const std::vector<Question>& Asked() const { return asked_; }
  [[nodiscard]] const std::vector<Message>& Shown() const { return shown_; }
  [[nodiscard]] bool AllAnswersUsed() const { return readErrorAnswers_.empty(); }

 private:
  std::deque<disk::ReadErrorAnswer> readErrorAnswers_;
  std::vector<Question> asked_;
  std::vector<Message> shown_;
};

}  // namespace vestrand::test
