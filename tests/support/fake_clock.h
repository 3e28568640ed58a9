// A clock that moves forward by itself: one millisecond every CallsPerMs readings.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vestrand::test {

class SteppingClock final : public platform::MillisecondClock {
 public:
  explicit SteppingClock(std::uint64_t msPerCall = 1, std::uint64_t callsPerMs = 1)
      : msPerCall_(msPerCall), callsPerMs_(callsPerMs) {}

  [[nodiscard]] std::uint64_t NowMs() const override {
    ++calls_;
    return calls_ / callsPerMs_ * msPerCall_;
  }

 private:
  std::uint64_t msPerCall_;
  std::uint64_t callsPerMs_;
  mutable std::uint64_t calls_ = 0;
};

}  // namespace vestrand::test
