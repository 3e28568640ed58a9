// Prompts answered from a script, recording what was asked.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "disk/prompts.h"

namespace vestrand::test {

// Keeps one first-in, first-out queue of answers for each kind of prompt. A test queues answers
// before it runs the code under test; an ask is recorded first and then takes the front answer, so
// even an unexpected ask shows up in the records. The queues are independent: the order between
// different kinds of prompt is not checked.
class ScriptedPrompts final : public disk::Prompts {
 public:
  struct Question {
    std::string Caption;
    std::string Text;
  };

  void Answer(disk::ReadErrorAnswer answer) { readErrorAnswers_.push_back(answer); }

  disk::ReadErrorAnswer AskReadError(const disk::ReadError& error) override {
    asked_.push_back({error.Caption, error.Text});
    errors_.push_back(error);
    // ADD_FAILURE marks the test failed but does not leave the function, so an answer is still
    // needed; front() on an empty deque would be undefined behaviour.
    if (readErrorAnswers_.empty()) {
      ADD_FAILURE() << "unexpected read-error prompt: " << error.Text;
      return disk::ReadErrorAnswer::Abort;
    }
    const auto answer = readErrorAnswers_.front();
    readErrorAnswers_.pop_front();
    return answer;
  }

  void ShowMessage(const disk::Message& message) override { shown_.push_back(message); }

  void Reply(disk::ReplaceAnswer answer) { replaceAnswers_.push_back(answer); }

  // Shares questions_ with Confirm, so Questions() gives both kinds in the order they were asked.
  disk::ReplaceAnswer AskReplace(const disk::Message& question) override {
    questions_.push_back(question);
    if (replaceAnswers_.empty()) {
      ADD_FAILURE() << "unexpected question: " << question.Text;
      return disk::ReplaceAnswer::No;
    }
    const auto answer = replaceAnswers_.front();
    replaceAnswers_.pop_front();
    return answer;
  }

  void Agree(bool answer) { confirmAnswers_.push_back(answer); }

  bool Confirm(const disk::Message& question) override {
    questions_.push_back(question);
    if (confirmAnswers_.empty()) {
      ADD_FAILURE() << "unexpected question: " << question.Text;
      return false;
    }
    const bool answer = confirmAnswers_.front();
    confirmAnswers_.pop_front();
    return answer;
  }

  using Message = disk::Message;

  [[nodiscard]] const std::vector<Question>& Asked() const { return asked_; }
  [[nodiscard]] const std::vector<disk::ReadError>& ReadErrors() const { return errors_; }
  [[nodiscard]] const std::vector<Message>& Shown() const { return shown_; }
  // An answer left over means an expected prompt never came. Nothing here checks that by itself;
  // the test has to call this at its end.
  [[nodiscard]] bool AllAnswersUsed() const {
    return readErrorAnswers_.empty() && replaceAnswers_.empty() && confirmAnswers_.empty();
  }
  [[nodiscard]] const std::vector<disk::Message>& Questions() const { return questions_; }

 private:
  std::deque<disk::ReadErrorAnswer> readErrorAnswers_;
  std::deque<disk::ReplaceAnswer> replaceAnswers_;
  std::deque<bool> confirmAnswers_;
  std::vector<Question> asked_;
  std::vector<disk::ReadError> errors_;
  std::vector<disk::Message> shown_;
  std::vector<disk::Message> questions_;
};

}  // namespace vestrand::test
