// The clock the Linux desktops pace and time out by.
#pragma once

#include <cstdint>

namespace vorlendaze::platform::posix {

// Nanoseconds on CLOCK_MONOTONIC: the clock X11 Present's and Wayland's presentation reports
// are stamped with.
std::uint64_t MonotonicNs();

}  // namespace vorlendaze::platform::posix
