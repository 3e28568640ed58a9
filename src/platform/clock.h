// Milliseconds for measuring and pacing, behind an interface so tests can drive time.
#pragma once

#include <cstdint>

namespace vestrand::platform {

class MillisecondClock {
 public:
  virtual ~MillisecondClock() = default;
  // Milliseconds since an arbitrary fixed point; never goes backwards.
  [[nodiscard]] virtual std::uint64_t NowMs() const = 0;
};

// The monotonic clock at the resolution of a system tick count (a few milliseconds).
class SteadyClock final : public MillisecondClock {
 public:
  [[nodiscard]] std::uint64_t NowMs() const override;
  // One clock for the whole program; it has no state.
  [[nodiscard]] static const SteadyClock& Instance();
};

}  // namespace vestrand::platform
