#include "platform/wayland/wayland_frames.h"

#include "platform/frame_pacing.h"
#include "platform/posix/posix_clock.h"
#include "presentation-time-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {
constexpr std::size_t kMostFeedbackOpen = 4;
}

FramePacer::FramePacer(Connection& connection, Cover& cover)
    : connection_(connection), cover_(cover), buffers_(connection.Shm()) {
  buffers_.on_release = [this] {
    if (waiting_back_) Commit(posix::MonotonicNs());
  };
}

FramePacer::~FramePacer() {
  if (callback_) wl_callback_destroy(callback_);
  for (struct wp_presentation_feedback* feedback : feedback_) wp_presentation_feedback_destroy(feedback);
}

double FramePacer::RefreshHz() const {
  if (const std::optional<double> measured = measured_.RefreshHz()) return *measured;
  if (reported_refresh_ns_ != 0) return 1e9 / double(reported_refresh_ns_);
  const Output* output = cover_.OnOutput();
  const double hz = output ? output->RefreshHz() : 0.0;
  return hz > 0 ? hz : kAssumedRefreshHz;
}

void FramePacer::Forget(struct wp_presentation_feedback* feedback) {
  std::erase(feedback_, feedback);
  wp_presentation_feedback_destroy(feedback);
}

void FramePacer::Presented(void* data, struct wp_presentation_feedback* feedback, std::uint32_t seconds_high,
                           std::uint32_t seconds_low, std::uint32_t nanoseconds, std::uint32_t refresh_ns,
                           std::uint32_t count_high, std::uint32_t count_low, std::uint32_t) {
  auto* self = static_cast<FramePacer*>(data);
  const std::uint64_t seconds = (std::uint64_t(seconds_high) << 32) | seconds_low;
  const std::uint64_t count = (std::uint64_t(count_high) << 32) | count_low;
  // A count of 0 is an output without one: nothing to measure with.
  if (count != 0) self->measured_.Shown(seconds * 1'000'000u + nanoseconds / 1000u, count);
  self->reported_refresh_ns_ = refresh_ns;
  self->Forget(feedback);
}

void FramePacer::Discarded(void* data, struct wp_presentation_feedback* feedback) {
  static_cast<FramePacer*>(data)->Forget(feedback);
}

void FramePacer::Present(const Surface& back, const Rect& changed, std::uint64_t now_ns) {
  const Rect part = changed.Intersect(Rect{0, 0, back.width, back.height});
  if (part.Empty() || back.pixels == nullptr) return;
  waiting_changed_ = waiting_back_ ? waiting_changed_.Union(part) : part;
  waiting_back_ = back;
  Commit(now_ns);
}

void FramePacer::Commit(std::uint64_t now_ns) {
  if (!waiting_back_) return;
  const Surface back = *waiting_back_;
  wl_buffer* buffer = buffers_.Draw(back, waiting_changed_);
  if (!buffer) return;  // again at the next release
  wl_surface* surface = cover_.Surface();
  cover_.PrepareFor(Size{back.width, back.height});
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, waiting_changed_.left, waiting_changed_.top, waiting_changed_.Width(),
                           waiting_changed_.Height());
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
  waiting_back_.reset();
  waiting_changed_ = Rect{};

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

bool FramePacer::Pending(std::uint64_t now_ns) {
  if (callback_ || waiting_back_) return true;
  return clock_.Due() != 0 && now_ns + half_refresh_ns_ < clock_.Due();
}

std::optional<std::uint64_t> FramePacer::WakeAtNs() const {
  const std::uint64_t due_ns = clock_.Due();
  if (callback_ || waiting_back_ || due_ns == 0) return std::nullopt;
  return due_ns > half_refresh_ns_ ? due_ns - half_refresh_ns_ : 0;
}

}  // namespace vorlendaze::platform::wayland
