// Every display: the monitors as Windows has them, a maximized window on the one holding its
// centre, the keyboard kept by the first, display changes that are no pointer movement, the
// displays switched off and on, and one show at a time. Runs on whatever desktop Wine gives:
// the usual one-monitor virtual desktop, and tests/win32/displays_e2e.sh's two monitors.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win32/win32_factory.h"
#include "platform/win32/win32_handles.h"
#include "tests/win32/monitor_list.h"
#include "tests/win32/pointer.h"
#include "tests/win32/win32_window_fixture.h"

namespace vorlendaze::platform::win32 {
namespace {

std::vector<Rect> WindowsOwnMonitors() {
  std::vector<Rect> found;
  for (const RECT& r : MonitorsPrimaryFirst()) found.push_back(ToRect(r));
  return found;
}

Rect WindowRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return ToRect(r);
}

using Win32Displays = Win32WindowTest;

TEST_F(Win32Displays, EveryMonitorPrimaryFirstAtTheOrigin) {
  const std::vector<Monitor> monitors = backend.Monitors();
  const std::vector<Rect> own = WindowsOwnMonitors();
  ASSERT_EQ(monitors.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(monitors[i].bounds, own[i]) << i;
    EXPECT_EQ(monitors[i].primary, i == 0) << i;
    EXPECT_GT(monitors[i].scale, 0.0) << i;
  }
  EXPECT_EQ((Point{monitors[0].bounds.left, monitors[0].bounds.top}), (Point{0, 0}));
  std::printf("monitors:");
  for (const Monitor& m : monitors)
    std::printf(" %dx%d%+d%+d@%.0fHz scale %.2f;", m.bounds.Width(), m.bounds.Height(), m.bounds.left, m.bounds.top,
                m.refresh_hz, m.scale);
  std::printf("\n");
}

// A window whose centre lies on a display covers that one, pixel for pixel; one whose centre
// is on none covers the primary. The first one shown keeps the keyboard.
TEST_F(Win32Displays, AMaximizedWindowCoversTheDisplayHoldingItsCentre) {
  const std::vector<Monitor> monitors = backend.Monitors();
  struct Case {
    Rect bounds;
    Rect covers;
  };
  std::vector<Case> cases;
  for (const Monitor& m : monitors) {
    const Point c{m.bounds.left + m.bounds.Width() / 2, m.bounds.top + m.bounds.Height() / 2};
    cases.push_back({m.bounds, m.bounds});                             // as the toolkit's covers are
    cases.push_back({Rect{c.x - 50, c.y - 40, c.x + 50, c.y + 40}, m.bounds});  // a small one in the middle
  }
  cases.push_back({Rect{-100000, -100000, -99000, -99000}, monitors.front().bounds});
  std::vector<WindowId> shown;
  for (const Case& c : cases) {
    WindowParams params;
    params.bounds = c.bounds;
    params.events = &events;
    const WindowId window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    backend.ShowWindow(window, true);
    Settle();
    EXPECT_EQ(WindowRectOf(Hwnd(window)), c.covers) << ::testing::PrintToString(c.bounds);
    const Surface surface = backend.AcquireFrame(window).surface;
    EXPECT_EQ((Size{surface.width, surface.height}), (Size{c.covers.Width(), c.covers.Height()}));
    shown.push_back(window);
  }
  // Ours has the keyboard (the first, where no window manager hands it to the last mapped).
  const HWND foreground = GetForegroundWindow();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](WindowId w) { return Hwnd(w) == foreground; }));
  for (const WindowId window : shown) backend.DestroyWindow(window);
}

// The displays changing under a still pointer moves the windows, not the pointer: no leave,
// and the region tells again where the pointer is; the window is put back on its display.
TEST_F(Win32Displays, ADisplayChangeIsNoPointerMovement) {
  const WindowId window = ShowMainWindow();
  const Rect display = backend.Monitors().front().bounds;
  PutPointer(200, 200);
  const RegionId region = backend.CreateTrackingRegion(window, Rect{185, 185, 215, 215});
  Settle();
  ASSERT_EQ(events.Pointer(), std::vector<std::string>{"entered " + std::to_string(region)});
  events.Clear();
  // Windows moves the window as the displays change, and then tells.
  SetWindowPos(Hwnd(window), nullptr, display.left + 300, display.top, display.Width(), display.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(Hwnd(window), WM_DISPLAYCHANGE, 32, MAKELPARAM(display.Width(), display.Height()));
  Settle();
  EXPECT_EQ(events.Count("left " + std::to_string(region)), 0) << ::testing::PrintToString(events.heard);
  EXPECT_GE(events.Count("displays changed"), 1);
  EXPECT_EQ(WindowRectOf(Hwnd(window)), display);
  // Still a region like any other: the pointer is in it again, and a real move out leaves.
  EXPECT_EQ(events.Count("entered " + std::to_string(region)), 1);
  PutPointer(260, 200);
  Settle();
  EXPECT_EQ(events.Count("left " + std::to_string(region)), 1) << ::testing::PrintToString(events.heard);
}

// What Windows sends a window registered for the console's display state.
void SendDisplayState(HWND hwnd, DWORD state) {
  struct {
    POWERBROADCAST_SETTING setting;
    DWORD rest;
  } message{};
  static constexpr GUID kConsoleDisplayState{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
  message.setting.PowerSetting = kConsoleDisplayState;
  message.setting.DataLength = sizeof state;
  std::memcpy(reinterpret_cast<unsigned char*>(&message.setting) + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
  SendMessageW(hwnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&message.setting));
}

// With every display off a frame is never shown, the pump sleeps to its deadline, and the
// frame waits; dimmed still shows; back on, the frame is shown at once.
TEST_F(Win32Displays, NothingIsShownWhileTheDisplaysAreOff) {
  const WindowId window = ShowMainWindow();
  const Surface surface = backend.AcquireFrame(window).surface;
  ASSERT_NE(surface.pixels, nullptr);
  const HWND hwnd = Hwnd(window);
  struct Case {
    const char* name;
    DWORD state;
    bool shows;
  };
  for (const Case c : {Case{"dimmed", 2, true}, Case{"off", 0, false}, Case{"on", 1, true}}) {
    SendDisplayState(hwnd, c.state);
    backend.Present(window, Rect{0, 0, 10, 10});
    const std::uint64_t start = backend.NowMs();
    while (backend.FramePending(window) && backend.NowMs() < start + 400) backend.PumpEvents(start + 400);
    EXPECT_EQ(!backend.FramePending(window), c.shows) << c.name;
  }
  // Off with a frame waiting: on again shows it, and the pump returns for it.
  SendDisplayState(hwnd, 0);
  backend.Present(window, Rect{0, 0, 10, 10});
  backend.PumpEvents(backend.NowMs() + 100);
  ASSERT_TRUE(backend.FramePending(window));
  SendDisplayState(hwnd, 1);
  // A pump that waited for anything else would hold the test until its time-out.
  backend.PumpEvents(backend.NowMs() + 600'000);
  EXPECT_FALSE(backend.FramePending(window));
}

TEST(Win32ShowLock, TakenOnlyWhileNoOtherProcessHasIt) {
  // Another saver's lock, as this session's namespace has it.
  const HANDLE other = CreateMutexW(nullptr, FALSE, L"Local\\Vorlendaze.ShowMode");
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(TakeShowModeLock());
  CloseHandle(other);
  EXPECT_TRUE(TakeShowModeLock());
  EXPECT_TRUE(TakeShowModeLock());  // held: asking again in the same process
}

}  // namespace
}  // namespace vorlendaze::platform::win32
