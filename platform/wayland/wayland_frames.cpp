/*
 * Hands drawn buffers to the compositor and works out when the next frame may follow. Present
 * attaches a buffer, asks for a frame callback and, where it can, presentation feedback, then
 * commits and books the pass with the clock. Done clears the callback, while Presented feeds the
 * measured rate from which a later Present takes its pass length. Pending and WakeAtNs read the
 * same callback, buffers and clock, and must agree on when the wait ends.
 */
#include "platform/wayland/wayland_frames.h"

#include "platform/frame_pacing.h"
#include "platform/posix/posix_clock.h"
#include "presentation-time-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {
constexpr std::size_t kMostFeedbackOpen = 4;
}

FramePacer::FramePacer(Connection& connection, Cover& cover)
    : connection_(connection), cover_(cover), buffers_(connection.Shm()) {}

// What is still open goes first: its listeners hold this pointer and must not be called after it.
FramePacer::~FramePacer() {
  if (callback_) wl_callback_destroy(callback_);
  for (struct wp_presentation_feedback* feedback : feedback_) wp_presentation_feedback_destroy(feedback);
}

double FramePacer::RefreshHz() const {
  // A reported interval comes before the mode: 16,666,667 ns gives about 60 Hz.
  if (reported_refresh_ns_ != 0) return rate_.Hz(1e9 / double(reported_refresh_ns_));
  const Output* output = cover_.OnOutput();
  return rate_.Hz(output ? output->RefreshHz() : 0.0);
}

void FramePacer::Forget(struct wp_presentation_feedback* feedback) {
  std::erase(feedback_, feedback);
  wp_presentation_feedback_destroy(feedback);
}

void FramePacer::Presented(void* data, struct wp_presentation_feedback* feedback, std::uint32_t seconds_high,
                           std::uint32_t seconds_low, std::uint32_t nanoseconds, std::uint32_t refresh_ns,
                           std::uint32_t count_high, std::uint32_t count_low, std::uint32_t flags) {
  auto* self = static_cast<FramePacer*>(data);
  const std::uint64_t seconds = (std::uint64_t(seconds_high) << 32) | seconds_low;
  const std::uint64_t count = (std::uint64_t(count_high) << 32) | count_low;
  // A count of 0 is an output without one: nothing to measure with.
  static_assert(feedback_kind::kVsync == WP_PRESENTATION_FEEDBACK_KIND_VSYNC &&
                feedback_kind::kHwClock == WP_PRESENTATION_FEEDBACK_KIND_HW_CLOCK &&
                feedback_kind::kHwCompletion == WP_PRESENTATION_FEEDBACK_KIND_HW_COMPLETION);
  // The time goes on in microseconds: 2 s and 500,000 ns become 2,000,500.
  if (count != 0)
    self->rate_.Shown(seconds * 1'000'000u + nanoseconds / 1000u, count, feedback_kind::DisplaysOwn(flags));
  self->reported_refresh_ns_ = refresh_ns;
  self->Forget(feedback);
}

void FramePacer::Discarded(void* data, struct wp_presentation_feedback* feedback) {
  static_cast<FramePacer*>(data)->Forget(feedback);
}

void FramePacer::Present(const Rect& changed, std::uint64_t now_ns) {
  const Rect part = changed.Intersect(Rect{0, 0, size_.width, size_.height});
  // Nothing changed within the frame: no commit, so no callback to wait for and no step of the
  // clock.
  if (part.Empty()) return;
  wl_buffer* buffer = buffers_.HandOver(part);
  if (!buffer) return;
  wl_surface* surface = cover_.Surface();
  cover_.PrepareFor(size_);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, part.left, part.top, part.Width(), part.Height());
  // An unanswered callback is replaced, so callback_ stands for the latest commit. Callback and
  // feedback belong to the commit that follows them, so both are asked for before it.
  if (callback_) wl_callback_destroy(callback_);
  callback_ = wl_surface_frame(surface);
  static const wl_callback_listener listener = {Done};
  wl_callback_add_listener(callback_, &listener, this);
  // A compositor that does not answer (some headless outputs never present) is not asked
  // again and again: each question would stay open on both sides.
  if (wp_presentation* presentation = connection_.Presentation(); presentation && feedback_.size() < kMostFeedbackOpen) {
    static const wp_presentation_feedback_listener feedback_listener = {
        [](void*, struct wp_presentation_feedback*, wl_output*) {}, Presented, Discarded};
    struct wp_presentation_feedback* feedback = wp_presentation_feedback(presentation, surface);
    wp_presentation_feedback_add_listener(feedback, &feedback_listener, this);
    feedback_.push_back(feedback);
  }
  wl_surface_commit(surface);
  connection_.Flush();

  // At 60 Hz the period is 16,666,666 ns and its half 8,333,333; two refreshes a pass would make
  // the step 33,333,332.
  const double hz = RefreshHz();
  const std::uint64_t period = std::uint64_t(1e9 / hz);
  const std::uint64_t step = std::uint64_t(RefreshesPerPass(hz)) * period;
  half_refresh_ns_ = period / 2;
  clock_.FrameHandedOver(now_ns, step);
}

void FramePacer::Done(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<FramePacer*>(data);
  wl_callback_destroy(callback);
  if (self->callback_ == callback) self->callback_ = nullptr;
  ++self->frames_shown_;
}

// Due at 100 ms with half a refresh of 8 ms, the frame is pending until 92 ms, the moment WakeAtNs
// names.
bool FramePacer::Pending(std::uint64_t now_ns) {
  if (callback_ || !buffers_.Free()) return true;
  return clock_.Due() != 0 && now_ns + half_refresh_ns_ < clock_.Due();
}

std::optional<std::uint64_t> FramePacer::WakeAtNs() const {
  const std::uint64_t due_ns = clock_.Due();
  // Here the wait ends with an event from the compositor, at no time known beforehand.
  if (callback_ || !buffers_.Free() || due_ns == 0) return std::nullopt;
  return due_ns > half_refresh_ns_ ? due_ns - half_refresh_ns_ : 0;
}

}  // namespace vorlendaze::platform::wayland
