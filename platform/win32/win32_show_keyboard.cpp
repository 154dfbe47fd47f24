// The show window's keyboard: foreground taken where allowed, foreign keys caught where not.
#include "platform/win32/win32_show_keyboard.h"

#include <atomic>

namespace vorlendaze::platform::win32 {

namespace {

std::atomic<HWND> g_key_target{nullptr};
HANDLE g_hook_thread = nullptr;
DWORD g_hook_thread_id = 0;

bool ForegroundIsOurs() {
  DWORD pid = 0;
  const HWND foreground = GetForegroundWindow();
  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &pid);
  return pid == GetCurrentProcessId();
}

// Runs on the hook thread for every key of the desktop; Windows skips a hook that takes long.
LRESULT CALLBACK ForeignKeyHook(int code, WPARAM message, LPARAM data) {
  const HWND target = g_key_target.load();
  if (code == HC_ACTION && target != nullptr &&
      (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && !ForegroundIsOurs()) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    PostMessageW(target, kForeignKeyMessage, WPARAM(key->vkCode), 0);
    // The key was meant for the saver, not for the program it covers. Releases pass, so no
    // key stays down there.
    return 1;
  }
  return CallNextHookEx(nullptr, code, message, data);
}

// A thread of its own, so that the hook answers while the show's thread is busy with a pass.
DWORD WINAPI HookThread(void* ready) {
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue StopForeignKeyWatch posts to
  const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, ForeignKeyHook, GetModuleHandleW(nullptr), 0);
  SetEvent(static_cast<HANDLE>(ready));
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  return 0;
}

}  // namespace

bool TakeForeground(HWND window) {
  if (SetForegroundWindow(window) && GetForegroundWindow() == window) {
    SetFocus(window);
    return true;
  }
  const HWND foreground = GetForegroundWindow();
  const DWORD their_thread =
      foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD our_thread = GetCurrentThreadId();
  const bool joined = their_thread != 0 && their_thread != our_thread &&
                      AttachThreadInput(our_thread, their_thread, TRUE);
  BringWindowToTop(window);
  SetForegroundWindow(window);
  SetFocus(window);
  if (joined) AttachThreadInput(our_thread, their_thread, FALSE);
  return GetForegroundWindow() == window;
}

void StartForeignKeyWatch(HWND window) {
  g_key_target.store(window);
  if (g_hook_thread != nullptr) return;
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return;
  g_hook_thread = CreateThread(nullptr, 0, HookThread, ready, 0, &g_hook_thread_id);
  // The hook is in place before the first key can come.
  if (g_hook_thread != nullptr) WaitForSingleObject(ready, 2000);
  CloseHandle(ready);
}

void StopForeignKeyWatch() {
  g_key_target.store(nullptr);
  if (g_hook_thread == nullptr) return;
  PostThreadMessageW(g_hook_thread_id, WM_QUIT, 0, 0);
  WaitForSingleObject(g_hook_thread, 2000);
  CloseHandle(g_hook_thread);
  g_hook_thread = nullptr;
  g_hook_thread_id = 0;
}

}  // namespace vorlendaze::platform::win32
