/*
 * Reads the monotonic clock as one nanosecond count: 2 s and 5 ns give 2,000,000,005.
 */
#include "platform/posix/posix_clock.h"

#include <ctime>

namespace vorlendaze::platform::posix {

std::uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

}  // namespace vorlendaze::platform::posix
