/*
 * Answers display size and placement questions from a fresh Monitors() list, relying on its
 * primary-first order.
 */
#include "platform/backend.h"

namespace vorlendaze::platform {

Size Backend::PrimaryDisplaySize() {
  const std::vector<Monitor> monitors = Monitors();
  if (monitors.empty()) return Size{};
  return Size{monitors.front().bounds.Width(), monitors.front().bounds.Height()};
}

Rect Backend::DisplayHolding(const Rect& bounds) {
  const std::vector<Monitor> monitors = Monitors();
  if (monitors.empty()) return bounds;
  // With a 1920-wide primary, left 1900 and width 100 give x 1950, so the primary is passed over.
  const Point centre{bounds.left + bounds.Width() / 2, bounds.top + bounds.Height() / 2};
  for (const Monitor& monitor : monitors) {
    if (monitor.bounds.Contains(centre)) return monitor.bounds;
  }
  return monitors.front().bounds;
}

}  // namespace vorlendaze::platform
