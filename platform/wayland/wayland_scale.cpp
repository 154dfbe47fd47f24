#include "platform/wayland/wayland_scale.h"

#include <algorithm>
#include <cmath>

namespace vorlendaze::platform::wayland {

namespace {

// The fractional-scale protocol rounds half away from zero; sizes are positive.
std::int32_t Scaled(std::int32_t length, std::int32_t scale_120) {
  return std::int32_t((std::int64_t(length) * scale_120 + 60) / 120);
}

bool StrictlyBetween(std::int32_t value, std::int64_t low, std::int64_t high) { return value > low && value < high; }

// The fractional scale a compositor used to get `logical` from `mode` by rounding down: one
// that both directions allow (mode / (logical + 1) < scale <= mode / logical), or none.
std::optional<double> RoundedDownScale(Size mode, Size logical) {
  constexpr double kSlack = 1e-6;  // the compositor's own floating point
  const double low = std::max(double(mode.width) / (logical.width + 1), double(mode.height) / (logical.height + 1));
  const double high = std::min(double(mode.width) / logical.width, double(mode.height) / logical.height);
  if (low > high + kSlack) return std::nullopt;
  return (low + high) / 2;
}

// The least length that, at `scale` and rounded as the compositor rounds its boxes, reaches
// the output's last pixel; never less than the configured length.
std::int32_t Reaching(std::int32_t mode, std::int32_t logical, double scale) {
  constexpr double kSlack = 1e-3;
  return std::max(logical, std::int32_t(std::ceil((mode - 0.5) / scale - kSlack)));
}

}  // namespace

Placement PlaceOnOutput(Size logical, std::optional<OutputMetrics> output, std::int32_t preferred_120,
                        bool has_viewporter, bool may_grow) {
  const std::int32_t scale = output && output->scale > 0 ? output->scale : 1;
  if (output && (logical.width <= 0 || logical.height <= 0)) {
    if (logical.width <= 0) logical.width = output->mode.width / scale;
    if (logical.height <= 0) logical.height = output->mode.height / scale;
  }
  Placement placement;
  placement.logical = logical;
  if (logical.width <= 0 || logical.height <= 0) return placement;
  if (preferred_120 > 0 && has_viewporter) {
    placement.pixels = Size{Scaled(logical.width, preferred_120), Scaled(logical.height, preferred_120)};
    placement.viewport = true;
    return placement;
  }
  if (output && has_viewporter && scale > 1 &&
      StrictlyBetween(output->mode.width, std::int64_t(logical.width) * (scale - 1), std::int64_t(logical.width) * scale) &&
      StrictlyBetween(output->mode.height, std::int64_t(logical.height) * (scale - 1), std::int64_t(logical.height) * scale)) {
    placement.pixels = output->mode;
    placement.viewport = true;
    if (const std::optional<double> fraction = RoundedDownScale(output->mode, logical); may_grow && fraction)
      placement.logical = Size{Reaching(output->mode.width, logical.width, *fraction),
                               Reaching(output->mode.height, logical.height, *fraction)};
    return placement;
  }
  placement.pixels = Size{logical.width * scale, logical.height * scale};
  placement.buffer_scale = scale;
  return placement;
}

}  // namespace vorlendaze::platform::wayland
