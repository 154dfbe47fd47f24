/*
 * Checks the backend's windows on a live desktop, both top-level and embedded in a host. The tests
 * act through the backend or send the window messages directly, let the fixture pump, then compare
 * the recorded events and what Win32 itself reports: rectangles, styles, stacking order and screen
 * pixels. Events are recorded from the window's creation on, so tests that care about later ones
 * clear the recorder first.
 */
#include <gtest/gtest.h>

#include "tests/win32/win32_window_fixture.h"

namespace vorlendaze::platform::win32 {
namespace {

using Strings = std::vector<std::string>;

// Reads through the device context of the whole screen, so it sees what is displayed and not what
// the back buffer holds.
COLORREF ScreenPixel(int x, int y) {
  const HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return colour;
}

TEST_F(Win32WindowTest, MaximizedBorderlessWindowCoversThePrimaryDisplayInWhite) {
  const WindowId window = ShowMainWindow();
  const Size display = backend.PrimaryDisplaySize();
  RECT r{};
  GetWindowRect(Hwnd(window), &r);
  EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{0, 0, display.width, display.height}));
  EXPECT_TRUE(backend.IsWindowVisible(window));

  const Surface surface = backend.AcquireFrame(window).surface;
  ASSERT_NE(surface.pixels, nullptr);
  EXPECT_EQ(surface.width, display.width);
  EXPECT_EQ(surface.height, display.height);
  // The stride counts pixels, not bytes, which is why pixel addresses below are y * stride + x.
  EXPECT_EQ(surface.stride, display.width);
  const TRGB32 corner = surface.pixels[0];
  EXPECT_EQ((std::array{corner.R, corner.G, corner.B}), (std::array<std::uint8_t, 3>{255, 255, 255}));
  // The last pixel of the bottom right corner shows that the white reaches the far edges; the
  // surface check above looked at the first pixel.
  EXPECT_EQ(ScreenPixel(display.width - 1, display.height - 1), RGB(255, 255, 255));
}

// The mode of the monitor a window is on, as the desktop lists it.
DEVMODEW ModeOfMonitorOf(HWND window) {
  MONITORINFOEXW monitor{};
  // The size tells GetMonitorInfoW that this is the extended structure, whose device name the mode
  // query below needs.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  EnumDisplaySettingsW(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode);
  return mode;
}

// Frames are paced by the rate of the monitor the window is on; a display change (another
// mode) reaches the toolkit, and the rate is asked for again.
TEST_F(Win32WindowTest, PacesByItsMonitorsRateAndHearsDisplayChanges) {
  const WindowId window = ShowMainWindow();
  const DEVMODEW before = ModeOfMonitorOf(Hwnd(window));
  // Windows reports a frequency of 0 or 1 for the hardware's default rate, which is no usable
  // number; the backend gives 0.0 for it, while a mode of 60 gives 60.0.
  EXPECT_EQ(MonitorRefreshHz(Hwnd(window)), before.dmDisplayFrequency > 1 ? double(before.dmDisplayFrequency) : 0.0);

  // Another size the desktop offers.
  DEVMODEW other{};
  other.dmSize = sizeof other;
  bool found = false;
  // The found flag is tested before the next mode is fetched, so on success the structure still
  // holds the mode that matched.
  for (DWORD i = 0; !found && EnumDisplaySettingsW(nullptr, i, &other); ++i)
    found = other.dmPelsWidth != before.dmPelsWidth && other.dmPelsWidth >= 640 && other.dmPelsHeight >= 480;
  ASSERT_TRUE(found) << "the desktop offers no other mode";
  // Just the size is asked for; the other members filled in by the enumeration are not applied.
  other.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  events.Clear();
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &other, nullptr, CDS_FULLSCREEN, nullptr), DISP_CHANGE_SUCCESSFUL);
  Settle();
  // Read while the other mode is active, and compared after the desktop has its own mode back, so
  // a failed expectation cannot leave the desktop changed.
  const Size changed = backend.PrimaryDisplaySize();
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);  // the desktop's own mode again
  EXPECT_EQ(changed, (Size{std::int32_t(other.dmPelsWidth), std::int32_t(other.dmPelsHeight)}));
  EXPECT_GE(events.Count("displays changed"), 1) << "heard: " << ::testing::PrintToString(events.heard);
  Settle();
  EXPECT_EQ(backend.PrimaryDisplaySize(), (Size{std::int32_t(before.dmPelsWidth), std::int32_t(before.dmPelsHeight)}));
  EXPECT_EQ(MonitorRefreshHz(Hwnd(window)), before.dmDisplayFrequency > 1 ? double(before.dmDisplayFrequency) : 0.0);
}

// Whether `upper` comes before `lower` in the desktop's stacking order.
bool StackedAbove(HWND upper, HWND lower) {
  // The walk starts at the topmost top-level window and goes down, so whichever of the two is met
  // first is the higher one.
  for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == upper) return true;
    if (h == lower) return false;
  }
  // Neither window was found, which counts as not above.
  return false;
}

// Another program's window shown after the saver's, plain or framed and brought to the
// front, stays below it in the desktop's stacking order. (Wine's virtual desktop still draws
// the later window's X window over ours, so the screen is not what is checked here.)
TEST_F(Win32WindowTest, BorderlessWindowStaysAboveWindowsShownAfterIt) {
  const WindowId window = ShowMainWindow();
  // A plain popup and a framed window are both tried.
  for (const DWORD style : {DWORD(WS_POPUP), DWORD(WS_OVERLAPPEDWINDOW)}) {
    const HWND other = CreateWindowExW(0, L"STATIC", L"", style | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    Settle();
    EXPECT_TRUE(StackedAbove(Hwnd(window), other)) << "style " << std::hex << style;
    DestroyWindow(other);
  }
}

TEST_F(Win32WindowTest, PresentPutsTheChangedPartOfTheBackBufferOnScreen) {
  const WindowId window = ShowMainWindow();
  const Surface surface = backend.AcquireFrame(window).surface;
  // Paints 20 by 10 pixels, x from 200 to 219. The colour's members are blue, green, red, so 30,
  // 20, 250 is read back from the screen as RGB(250, 20, 30).
  for (int y = 100; y < 110; ++y) {
    for (int x = 200; x < 220; ++x) surface.pixels[y * surface.stride + x] = TRGB32{30, 20, 250, 0};
  }
  // Only the left half is presented; the right half stays white until painted.
  backend.Present(window, Rect{200, 100, 210, 110});
  Settle();
  EXPECT_EQ(ScreenPixel(205, 105), RGB(250, 20, 30));
  EXPECT_EQ(ScreenPixel(215, 105), RGB(255, 255, 255));
  // A repaint of the whole window (uncovered, restored, ...) comes from the back buffer.
  InvalidateRect(Hwnd(window), nullptr, TRUE);
  // Sends the pending paint at once instead of leaving it to the message queue.
  UpdateWindow(Hwnd(window));
  Settle();
  EXPECT_EQ(ScreenPixel(215, 105), RGB(250, 20, 30));
  // The pixel just left of the painted block is unchanged by the full repaint.
  EXPECT_EQ(ScreenPixel(199, 105), RGB(255, 255, 255));
}

TEST_F(Win32WindowTest, KeysIncludingAltAndF10ArriveAndNoMenuLoopEatsTheNext) {
  const WindowId window = ShowMainWindow();
  const HWND hwnd = Hwnd(window);
  events.Clear();
  PostMessageW(hwnd, WM_KEYDOWN, 'A', 0x001E0001);
  PostMessageW(hwnd, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  PostMessageW(hwnd, WM_SYSKEYUP, VK_MENU, 0xC0380001);  // would enter the menu loop
  PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F10, 0x00440001);
  PostMessageW(hwnd, WM_SYSKEYUP, VK_F10, 0xC0440001);
  PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  Settle();
  // The key events carry virtual key codes: A is 65, Alt 18, F10 121 and Escape 27. Key releases
  // give no event, and Escape arriving last shows that no menu loop swallowed it.
  EXPECT_EQ(events.heard, (Strings{"key 65", "key 18", "key 121", "key 27"}));
  EXPECT_TRUE(backend.IsWindowVisible(window));
}

// SendMessageW runs the window procedure directly, outside the pump. The backend must hold such
// events back and deliver them in order at the next PumpEvents.
TEST_F(Win32WindowTest, EventsReachTheToolkitOnlyInsidePumpEvents) {
  const WindowId window = ShowMainWindow();
  events.Clear();
  SendMessageW(Hwnd(window), WM_CLOSE, 0, 0);
  SendMessageW(Hwnd(window), WM_KEYDOWN, 'Q', 0);
  EXPECT_TRUE(events.heard.empty());
  backend.PumpEvents(std::nullopt);
  EXPECT_EQ(events.heard, (Strings{"close", "key 81"}));
  EXPECT_TRUE(IsWindow(Hwnd(window))) << "closing is the toolkit's decision";
}

TEST_F(Win32WindowTest, SessionEndClosesAtOnceAndShowsTheTaskbar) {
  const WindowId window = ShowMainWindow();
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(taskbar, nullptr);
  backend.ShowTaskbar(reinterpret_cast<std::uintptr_t>(taskbar), false);
  events.Clear();
  // The process may end as soon as WM_ENDSESSION returns.
  SendMessageW(Hwnd(window), WM_ENDSESSION, TRUE, 0);
  // Nothing was pumped since the message was sent, so the close was delivered from within it,
  // unlike an ordinary WM_CLOSE, which waits for the pump.
  EXPECT_EQ(events.heard, (Strings{"close"}));
  EXPECT_TRUE(IsWindowVisible(taskbar));
}

TEST_F(Win32WindowTest, ActivatedOnceWhenShownNotAgainWhenComingBack) {
  const WindowId window = ShowMainWindow();
  EXPECT_EQ(events.heard, (Strings{"activated"}));
  // Another program's window takes the focus and gives it back.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 10, 10, 50,
                                     50, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  Settle();
  SetForegroundWindow(Hwnd(window));
  Settle();
  EXPECT_EQ(GetForegroundWindow(), Hwnd(window));
  // The recorder was not cleared, so this single entry is the one from the first showing, and
  // coming back added none.
  EXPECT_EQ(events.heard, (Strings{"activated"}));
  DestroyWindow(other);
}

TEST_F(Win32WindowTest, HiddenCursorOverTheClientAreaArrowOtherwise) {
  const WindowId window = ShowMainWindow();
  const HWND hwnd = Hwnd(window);
  // Sets the wait cursor first, so the result shows what the window's answer to WM_SETCURSOR did
  // and not a cursor left from before.
  const auto ask = [&](int hit) {
    ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SendMessageW(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(hit, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_EQ(ask(HTCLIENT), LoadCursorW(nullptr, IDC_ARROW));
  backend.SetCursor(window, Cursor::Hidden);
  EXPECT_EQ(ask(HTCLIENT), nullptr);
  backend.SetCursor(window, Cursor::Default);
  EXPECT_EQ(ask(HTCLIENT), LoadCursorW(nullptr, IDC_ARROW));
}

// The preview host: a plain window of this process standing in for the desktop's.
class Win32EmbeddedTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 300, 200, 152, 112,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  // Runs while the fixture's backend still exists. A test may have destroyed the host already,
  // hence the check.
  void TearDown() override {
    if (IsWindow(host)) DestroyWindow(host);
  }
  NativeHandle Host() const { return reinterpret_cast<std::uintptr_t>(host); }

  HWND host = nullptr;
};

TEST_F(Win32EmbeddedTest, EmbeddedWindowFillsTheHostAndFollowsItsVisibility) {
  WindowParams params;
  params.bounds = Rect{0, 0, 152, 112};
  params.events = &events;
  const WindowId window = backend.CreateWindow(params);
  ASSERT_TRUE(backend.SetParent(window, Host()));
  // The parent is asked for through GetAncestor because GetParent would also return an owner for a
  // popup.
  EXPECT_EQ(GetAncestor(Hwnd(window), GA_PARENT), host);
  EXPECT_NE(GetWindowLongPtrW(Hwnd(window), GWL_STYLE) & WS_CHILD, 0);
  backend.ShowWindow(window, true);
  Settle();
  RECT r{};
  GetWindowRect(Hwnd(window), &r);
  // The bounds are relative to the host, whose corner is at 300, 200: 300 + 152 is 452 and 200 +
  // 112 is 312.
  EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{300, 200, 452, 312}));
  EXPECT_EQ(backend.AcquireFrame(window).surface.width, 152);
  EXPECT_TRUE(backend.IsWindowVisible(window));
  EXPECT_EQ(events.heard, Strings{}) << "a child window is never the focused window";

  // Hiding the host leaves the child's own visible style set; the backend must still report it as
  // not visible because its parent is hidden.
  ShowWindow(host, SW_HIDE);
  EXPECT_FALSE(backend.IsWindowVisible(window));
}

TEST_F(Win32EmbeddedTest, EmbeddingInAHandleThatIsNoWindowFails) {
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 50, 50}, "", {}, true, &events});
  // A refused parent must leave the window as it was, without the child style.
  EXPECT_FALSE(backend.SetParent(window, 12345678));
  EXPECT_FALSE(backend.SetParent(window, 0));
  EXPECT_EQ(GetWindowLongPtrW(Hwnd(window), GWL_STYLE) & WS_CHILD, 0) << "still top-level";
}

TEST_F(Win32EmbeddedTest, HostDestroyedAsksToCloseAndTheWindowIsGone) {
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 152, 112}, "", {}, true, &events});
  ASSERT_TRUE(backend.SetParent(window, Host()));
  backend.ShowWindow(window, true);
  Settle();
  // Windows destroys child windows with their parent, so the backend's window goes without the
  // toolkit having asked. The toolkit hears of it as a close at the next pump.
  DestroyWindow(host);
  backend.PumpEvents(std::nullopt);
  EXPECT_EQ(events.heard, Strings{"close"});
  EXPECT_FALSE(backend.IsWindowVisible(window));
  backend.DestroyWindow(window);  // the toolkit's close: harmless on a window already gone
}

}  // namespace
}  // namespace vorlendaze::platform::win32
