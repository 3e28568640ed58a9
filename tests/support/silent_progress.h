// A progress view that shows nothing, for tests that run the engine's long operations.
#pragma once

#include <string>

#include "disk/progress.h"

namespace vestrand::test {

class SilentProgressView final : public disk::ProgressView {
 public:
  void ShowTexts(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&) override {}
  void ShowBar(bool, int) override {}
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}
};

}  // namespace vestrand::test
