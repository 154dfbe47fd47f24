#include "platform/backend.h"

namespace vorlendaze::platform {

Size Backend::PrimaryDisplaySize() {
  const std::vector<Monitor> monitors = Monitors();
  if (monitors.empty()) return Size{};
  return Size{monitors.front().bounds.Width(), monitors.front().bounds.Height()};
}

}  // namespace vorlendaze::platform
