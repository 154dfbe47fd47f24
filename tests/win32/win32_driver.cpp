// The Win32 backend as the promises suite drives it, in a Wine virtual desktop with its
// taskbar: the system's own calls stand in for the user (the pointer, a typed key) and for
// the other programs (plain windows as hosts), and the screen is read back through GDI.
#include <windows.h>

#include "platform/win32/win32_backend.h"
#include "tests/backend/backend_driver.h"
#include "tests/win32/pointer.h"

namespace vorlendaze::platform::testing {
namespace {

HWND ToHwnd(NativeHandle handle) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)); }

class Win32Driver : public BackendDriver {
 public:
  platform::Backend& Backend() override { return backend_; }
  void MovePointer(Point screen) override { win32::PutPointer(screen.x, screen.y); }
  void PressKey() override {
    HWND focused = GetFocus();
    if (focused == nullptr) focused = GetForegroundWindow();
    PostMessageW(focused, WM_KEYDOWN, 'A', 0x001E0001);
    PostMessageW(focused, WM_KEYUP, 'A', 0xC01E0001);
  }
  NativeHandle MakeHost(const Rect& screen) override {
    const HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, screen.left, screen.top,
                                      screen.Width(), screen.Height(), nullptr, nullptr, nullptr, nullptr);
    return static_cast<NativeHandle>(reinterpret_cast<std::uintptr_t>(host));
  }
  void ShowHost(NativeHandle host, bool visible) override { ::ShowWindow(ToHwnd(host), visible ? SW_SHOWNA : SW_HIDE); }
  void DestroyHost(NativeHandle host) override { ::DestroyWindow(ToHwnd(host)); }
  bool TaskbarOnScreen() override {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    return taskbar != nullptr && ::IsWindowVisible(taskbar);
  }
  std::uint32_t ScreenPixel(Point screen) override {
    const HDC dc = GetDC(nullptr);
    const COLORREF colour = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(nullptr, dc);
    return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
  }

 private:
  win32::Win32Backend backend_;
};

}  // namespace

std::unique_ptr<BackendDriver> MakeBackendDriver() { return std::make_unique<Win32Driver>(); }

}  // namespace vorlendaze::platform::testing
