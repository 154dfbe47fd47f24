// Time and the event pump: Windows messages are dispatched, and what they meant for the
// toolkit is handed over afterwards, in arrival order.
#include <algorithm>

#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

namespace {
constexpr std::uint64_t kLookAgainMs = 50;
}

std::uint64_t Win32Backend::NowMs() { return GetTickCount64(); }

bool Win32Backend::DeliverPending() {
  bool delivered = false;
  while (!pending_.empty()) {
    const PendingEvent event = pending_.front();
    pending_.pop_front();
    const WindowRecord* record = Find(event.window);
    if (record == nullptr || record->events == nullptr) continue;
    // The listener may destroy the window (the toolkit only queues the event, but nothing
    // promises that): nothing of the record is used after the call.
    WindowEvents& events = *record->events;
    delivered = true;
    switch (event.kind) {
      case EventKind::Activated: events.Activated(); break;
      case EventKind::KeyDown: events.KeyDown(event.value); break;
      case EventKind::PointerEntered: events.PointerEntered(event.value); break;
      case EventKind::PointerLeft: events.PointerLeft(event.value); break;
      case EventKind::CloseRequested: events.CloseRequested(); break;
      case EventKind::DisplaysChanged: events.DisplaysChanged(); break;
    }
  }
  return delivered;
}

void Win32Backend::PumpEvents(std::optional<std::uint64_t> wait_until_ms) {
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;  // the toolkit decides when the program ends
      DispatchMessageW(&message);
    }
    LookAtDisplays(false);
    if (displays_changed_) FollowDisplays();
    const bool frame_shown = ShowDueFrames();
    if (pointer_check_pending_) CheckPointerNow();
    const bool pointer_taken_away = CheckPointerTakenAway();
    if (DeliverPending() || frame_shown || !wait_until_ms) return;
    const std::uint64_t now = NowMs();
    if (now >= *wait_until_ms) return;
    std::uint64_t wait_ms = *wait_until_ms - now;
    // No message tells when a pointer over someone else's window moves: look again soon.
    if (pointer_taken_away) wait_ms = std::min<std::uint64_t>(wait_ms, kLookAgainMs);
    if (const std::optional<std::uint64_t> look = NextDisplayLookMs())
      wait_ms = std::min<std::uint64_t>(wait_ms, *look > now ? *look - now : 0);
    const DWORD timeout = DWORD(std::min<std::uint64_t>(wait_ms, INFINITE - 1));
    // The frame waited for is due: the toolkit looks at it again.
    if (WaitForMessagesOrFrame(timeout) == WAIT_OBJECT_0 && NextFrameWakeQpc()) return;
  }
}

}  // namespace vorlendaze::platform::win32
