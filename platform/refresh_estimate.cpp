#include "platform/refresh_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlendaze::platform {

namespace {

// Slopes within this share of the median agree with it; most must (two in three).
constexpr double kAgreement = 0.03;
// Rates outside these are no display's: a clock that reports nonsense.
constexpr double kLowestHz = 5.0;
constexpr double kHighestHz = 1000.0;

}  // namespace

void RefreshEstimate::Restart() {
  size_ = 0;
  next_ = 0;
}

void RefreshEstimate::Reset() {
  Restart();
  settled_hz_.reset();
}

const RefreshEstimate::Frame& RefreshEstimate::Recent(std::size_t age) const {
  return frames_[(next_ + kFrames - size_ + age) % kFrames];
}

void RefreshEstimate::Shown(std::uint64_t time_us, std::uint64_t count) {
  if (size_ > 0) {
    const Frame& last = Recent(size_ - 1);
    if (count == last.count && time_us >= last.time_us) return;  // the same refresh again
    // A step no display takes (a clock or a counter that jumped) begins a new estimate.
    const bool forwards = count > last.count && time_us > last.time_us;
    const double period_us = forwards ? double(time_us - last.time_us) / double(count - last.count) : 0;
    if (!forwards || period_us < 1e6 / kHighestHz || period_us > 1e6 / kLowestHz) Restart();
  }
  frames_[next_] = Frame{time_us, count};
  next_ = (next_ + 1) % kFrames;
  size_ = std::min(size_ + 1, kFrames);
  if (const std::optional<double> agreed = Agreed()) settled_hz_ = agreed;
}

std::optional<double> RefreshEstimate::Agreed() const {
  if (size_ < kFewestFrames) return std::nullopt;
  const std::size_t apart = size_ / 2;
  std::vector<double> periods_us;
  periods_us.reserve(size_ - apart);
  for (std::size_t i = 0; i + apart < size_; ++i) {
    const Frame& from = Recent(i);
    const Frame& to = Recent(i + apart);
    periods_us.push_back(double(to.time_us - from.time_us) / double(to.count - from.count));
  }
  std::vector<double> sorted = periods_us;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const auto agreeing = std::count_if(periods_us.begin(), periods_us.end(), [median](double period) {
    return std::abs(period - median) <= kAgreement * median;
  });
  if (3 * std::size_t(agreeing) < 2 * periods_us.size()) return std::nullopt;
  const double hz = 1e6 / median;
  if (hz < kLowestHz || hz > kHighestHz) return std::nullopt;
  return hz;
}

}  // namespace vorlendaze::platform
