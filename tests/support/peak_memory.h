// The most memory a piece of work makes a process hold: run in a forked child, its resident
// set's high-water mark beyond what it held when it began.
#pragma once

#include <cstdint>
#include <functional>

namespace vorlendaze::testing {

// Bytes; -1 when the child could not report.
std::int64_t PeakGrowthBytes(const std::function<void()>& body);

}  // namespace vorlendaze::testing
