#include "platform/wayland/wayland_scale.h"

namespace vorlendaze::platform::wayland {

namespace {

// The fractional-scale protocol rounds half away from zero; sizes are positive.
std::int32_t Scaled(std::int32_t length, std::int32_t scale_120) {
  return std::int32_t((std::int64_t(length) * scale_120 + 60) / 120);
}

bool StrictlyBetween(std::int32_t value, std::int64_t low, std::int64_t high) { return value > low && value < high; }

}  // namespace

Placement PlaceOnOutput(Size logical, std::optional<OutputMetrics> output, std::int32_t preferred_120,
                        bool has_viewporter) {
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
    return placement;
  }
  placement.pixels = Size{logical.width * scale, logical.height * scale};
  placement.buffer_scale = scale;
  return placement;
}

}  // namespace vorlendaze::platform::wayland
