#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace vestrand::platform {

// The coarse monotonic clock: a few milliseconds of resolution, like the system tick count it
// stands in for, and several times cheaper to read than the fine one. Long scans ask for the time
// once or twice per sector to pace their progress display, so the cost of a reading counts.
std::uint64_t SteadyClock::NowMs() const {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec coarse{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse) == 0) {
    return static_cast<std::uint64_t>(coarse.tv_sec) * 1000u +
           static_cast<std::uint64_t>(coarse.tv_nsec) / 1'000'000u;
  }
#endif
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

const SteadyClock& SteadyClock::Instance() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace vestrand::platform
