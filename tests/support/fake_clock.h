// Clocks for tests: one that moves forward by itself, one that moves only when told.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vestrand::test {

// Moves forward by itself: msPerCall milliseconds every callsPerMs readings.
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

// Reads what the test last set, for tests that need exact tick values.
class ManualClock final : public platform::MillisecondClock {
 public:
  explicit ManualClock(std::uint64_t nowMs = 0) : nowMs_(nowMs) {}

  [[nodiscard]] std::uint64_t NowMs() const override { return nowMs_; }
  void Set(std::uint64_t nowMs) { nowMs_ = nowMs; }
  void Advance(std::uint64_t ms) { nowMs_ += ms; }

 private:
  std::uint64_t nowMs_;
};

}  // namespace vestrand::test
