// Waiting on a live backend with its event loop running, on the backend's own clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/backend.h"

namespace vorlendaze::testing {

// Pumps the backend's events until done holds; false when timeout_ms passed first.
inline bool PumpUntil(platform::Backend& backend, const std::function<bool()>& done, int timeout_ms) {
  const std::uint64_t deadline = backend.NowMs() + std::uint64_t(timeout_ms);
  while (!done()) {
    if (backend.NowMs() >= deadline) return false;
    backend.PumpEvents(std::min(deadline, backend.NowMs() + 20));
  }
  return true;
}

// Pumps for ms, for what the desktop still has to say, or to see that something does not happen.
inline void PumpFor(platform::Backend& backend, int ms) { PumpUntil(backend, [] { return false; }, ms); }

}  // namespace vorlendaze::testing
