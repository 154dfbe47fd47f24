// Plays the desktop's screen-saver host for the end-to-end runs: keeps a preview host
// window, starts Vorlendaze.scr, and looks at what it did (its windows, the taskbar, the
// screen's pixels). One command per line on stdin (UTF-8), one answer per line on stdout;
// the script between the lines moves the real pointer and presses real keys.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/monitor_list.h"

namespace {

constexpr COLORREF kHostColour = RGB(1, 2, 3);  // a colour no saver pixel is expected to have
constexpr DWORD kHostColourOnScreen = 0x010203;  // the same, as a Screenshot holds it
constexpr UINT kFocusChild = WM_APP + 1;

HWND g_host = nullptr;
PROCESS_INFORMATION g_saver{};
PROCESS_INFORMATION g_other{};  // another program, started to have the foreground
HANDLE g_held = INVALID_HANDLE_VALUE;  // a file held open with no sharing, as an editor may
std::wstring g_program;

std::wstring Widen(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(std::size_t(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()))));
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  std::string narrow(wide.size() * 4, '\0');
  narrow.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()),
                                                narrow.data(), int(narrow.size()), nullptr, nullptr)));
  return narrow;
}

void Answer(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

DWORD SaverPid() { return g_saver.dwProcessId; }

bool OwnedBySaver(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid != 0 && pid == SaverPid();
}

// The saver's visible top-level window, its visible child of the host, its message box.
HWND FindSaverWindow(bool (*wanted)(HWND)) {
  struct Search {
    bool (*wanted)(HWND);
    HWND found;
  } search{wanted, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!OwnedBySaver(hwnd) || !s->wanted(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsSaverMainWindow(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return IsWindowVisible(hwnd) && std::wstring(name) != L"#32770";
}

bool IsMessageBox(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return IsWindowVisible(hwnd) && std::wstring(name) == L"#32770";
}

HWND SaverChildOfHost() {
  for (HWND child = GetWindow(g_host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (OwnedBySaver(child)) return child;
  }
  return nullptr;
}

template <typename Probe>
auto WaitFor(int timeout_ms, Probe probe) {
  const ULONGLONG end = GetTickCount64() + ULONGLONG(timeout_ms);
  for (;;) {
    auto found = probe();
    if (found || GetTickCount64() >= end) return found;
    Sleep(50);
  }
}

// The screen as 32-bit pixels, top-down.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;  // 0x00RRGGBB
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000;  // off the screen
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

Screenshot TakeScreenshot() {
  Screenshot shot;
  shot.width = GetSystemMetrics(SM_CXSCREEN);
  shot.height = GetSystemMetrics(SM_CYSCREEN);
  shot.pixels.resize(std::size_t(shot.width) * std::size_t(shot.height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* source = static_cast<const DWORD*>(bits);
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = source[i] & 0xFFFFFF;
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

std::string Hex(DWORD rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(rgb));
  return text;
}

// Bounding box of the pixels that are not the given colour, in the given rectangle.
std::string BoxNot(const Screenshot& shot, DWORD colour, RECT area) {
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (shot.At(x, y) == colour) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box.right <= box.left ? "none" : RectText(box);
}

int CountColour(const Screenshot& shot, DWORD colour, RECT area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += shot.At(x, y) == colour;
  }
  return count;
}

// A 24-bit bottom-up BMP of strong, never white colours.
bool WriteBmp(const std::wstring& path, int width, int height) {
  const int row_bytes = (width * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + std::size_t(row_bytes) * std::size_t(height));
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + std::size_t(i)] = (unsigned char)(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, std::uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = &file[54 + std::size_t(height - 1 - y) * std::size_t(row_bytes)];
    for (int x = 0; x < width; ++x) {
      row[3 * x + 0] = (unsigned char)(20 + ((x + y) * 5) % 100);  // B
      row[3 * x + 1] = (unsigned char)(200 - (y * 3) % 150);       // G
      row[3 * x + 2] = (unsigned char)(40 + (x * 7) % 200);        // R
    }
  }
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}

std::string VersionOf(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return "none";
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return "none";
  const auto value = [&](const wchar_t* name) -> std::string {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) return "?";
    return Narrow(std::wstring(text, length > 0 ? length - 1 : 0));
  };
  return value(L"FileVersion") + "|" + value(L"FileDescription");
}

std::string DpiAwarenessOf(HWND hwnd) {
  using GetWindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto window_context = reinterpret_cast<GetWindowContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  const auto awareness = reinterpret_cast<GetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (!window_context || !awareness) return "unknown";
  switch (awareness(window_context(hwnd))) {
    case DPI_AWARENESS_UNAWARE: return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE: return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE: return "per-monitor";
    default: return "invalid";
  }
}

void ForgetSaver() {
  if (g_saver.hProcess) CloseHandle(g_saver.hProcess);
  if (g_saver.hThread) CloseHandle(g_saver.hThread);
  g_saver = PROCESS_INFORMATION{};
}

void StopOther() {
  if (!g_other.hProcess) return;
  if (WaitForSingleObject(g_other.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(g_other.hProcess, 99);
    WaitForSingleObject(g_other.hProcess, 5000);
  }
  CloseHandle(g_other.hProcess);
  CloseHandle(g_other.hThread);
  g_other = PROCESS_INFORMATION{};
}

// The other program's visible top-level window.
HWND OtherWindow() {
  struct Search {
    DWORD pid;
    HWND found;
  } search{g_other.dwProcessId, nullptr};
  if (search.pid == 0) return nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A saver's show window, whoever started it: the backend's window class, shown, top-level.
HWND FindSaverOfAnyProcess() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (!IsWindowVisible(hwnd) || std::wstring(name) != L"VorlendazeWindow") return TRUE;
        *reinterpret_cast<HWND*>(data) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Every shown top-level window of the saver, left to right: "L T R B|L T R B...".
std::string SaverWindows() {
  std::vector<RECT> found;
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (!OwnedBySaver(hwnd) || !IsWindowVisible(hwnd) || std::wstring(name) != L"VorlendazeWindow") return TRUE;
        RECT r{};
        GetWindowRect(hwnd, &r);
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(r);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  std::sort(found.begin(), found.end(), [](const RECT& x, const RECT& y) { return x.left < y.left; });
  std::string text;
  for (const RECT& r : found) text += (text.empty() ? "" : "|") + RectText(r);
  return text.empty() ? "none" : text;
}

// The monitors as this process sees them, primary first.
std::string Monitors() {
  std::string text;
  for (const RECT& r : vorlendaze::platform::win32::MonitorsPrimaryFirst()) text += (text.empty() ? "" : "|") + RectText(r);
  return text;
}

// Another saver beside the one watched, as a second idle launcher would start it: how it
// ended within the time, or "running" (and then it is ended).
std::string RunSecond(int timeout_ms, const std::string& arguments_utf8) {
  std::wstring arguments = Widen(arguments_utf8);
  const std::wstring host = std::to_wstring(reinterpret_cast<std::uintptr_t>(g_host));
  for (std::size_t at; (at = arguments.find(L"{host}")) != std::wstring::npos;) arguments.replace(at, 6, host);
  std::wstring command_line = L"\"" + g_program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION second{};
  if (!CreateProcessW(g_program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\",
                      &startup, &second)) {
    return "error " + std::to_string(GetLastError());
  }
  std::string result = "running";
  if (WaitForSingleObject(second.hProcess, DWORD(timeout_ms)) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(second.hProcess, &code);
    result = "exited " + std::to_string(code);
  } else {
    TerminateProcess(second.hProcess, 99);
    WaitForSingleObject(second.hProcess, 5000);
  }
  CloseHandle(second.hProcess);
  CloseHandle(second.hThread);
  return result;
}

std::string Start(const std::string& arguments_utf8) {
  ForgetSaver();
  std::wstring arguments = Widen(arguments_utf8);
  const std::wstring host = std::to_wstring(reinterpret_cast<std::uintptr_t>(g_host));
  for (std::size_t at; (at = arguments.find(L"{host}")) != std::wstring::npos;) {
    arguments.replace(at, 6, host);
  }
  std::wstring command_line = L"\"" + g_program + L"\"" + (arguments.empty() ? L"" : L" ") + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The working folder is not the program's: the saver must find its picture by its own path.
  if (!CreateProcessW(g_program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, L"C:\\", &startup, &g_saver)) {
    return "error " + std::to_string(GetLastError());
  }
  return "started " + std::to_string(g_saver.dwProcessId);
}

std::string Handle(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string rest;
  std::getline(in >> std::ws, rest);
  std::istringstream numbers(rest);
  int a = 0, b = 0;
  numbers >> a >> b;

  if (command == "program") {
    g_program = Widen(rest);
    return "ok";
  }
  if (command == "start") return Start(rest);
  if (command == "screen") {
    return "screen " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " +
           std::to_string(GetSystemMetrics(SM_CYSCREEN));
  }
  if (command == "mode") {  // width height: the display's mode changed, as a user does; 0 0: back
    if (a == 0) return ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL ? "ok" : "error";
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = DWORD(a);
    mode.dmPelsHeight = DWORD(b);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr);
    return result == DISP_CHANGE_SUCCESSFUL ? "ok" : "error " + std::to_string(result);
  }
  if (command == "wait-window") {  // ms
    const HWND w = WaitFor(a, [] { return FindSaverWindow(IsSaverMainWindow); });
    if (!w) return "timeout";
    RECT r{};
    GetWindowRect(w, &r);
    return "window " + RectText(r);
  }
  if (command == "windows") return "windows " + SaverWindows();
  // The time, then the rest of the line as it stands.
  int ms = 0;
  std::string tail;
  {
    std::istringstream timed(rest);
    timed >> ms;
    std::getline(timed >> std::ws, tail);
  }
  if (command == "wait-windows") {  // ms expected: until the saver's windows are these
    std::string now;
    WaitFor(ms, [&] { return (now = SaverWindows()) == tail; });
    return "windows " + now;
  }
  if (command == "monitors") return "monitors " + Monitors();
  if (command == "wait-monitors") {  // ms expected: until Wine has taken the X server's new layout
    std::string now;
    WaitFor(ms, [&] { return (now = Monitors()) == tail; });
    return "monitors " + now;
  }
  if (command == "second") return RunSecond(ms, tail);  // ms arguments: a second saver beside the first
  if (command == "wait-child") {  // ms
    const HWND w = WaitFor(a, [] {
      const HWND child = SaverChildOfHost();
      return child && IsWindowVisible(child) ? child : HWND{};
    });
    if (!w) return "timeout";
    RECT r{};
    GetWindowRect(w, &r);
    return "child " + RectText(r);
  }
  if (command == "show-host") {
    ShowWindow(g_host, SW_SHOWNOACTIVATE);
    RECT r{};
    GetWindowRect(g_host, &r);
    return "host " + RectText(r);
  }
  if (command == "hide-host") {
    ShowWindow(g_host, SW_HIDE);
    return "ok";
  }
  if (command == "focus-child") {  // the keyboard to the preview, as a click would give it
    return SendMessageW(g_host, kFocusChild, 0, 0) ? "focused" : "not-focused";
  }
  if (command == "taskbar") {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    return std::string("taskbar ") + (!taskbar ? "none" : IsWindowVisible(taskbar) ? "visible" : "hidden");
  }
  if (command == "cursor") {
    POINT p{};
    GetCursorPos(&p);
    return "cursor " + std::to_string(p.x) + " " + std::to_string(p.y);
  }
  if (command == "pixel") return "pixel " + Hex(TakeScreenshot().At(a, b));
  if (command == "box-not-white") {  // bounding box of non-white pixels on the whole screen
    const Screenshot shot = TakeScreenshot();
    return "box " + BoxNot(shot, 0xFFFFFF, RECT{0, 0, shot.width, shot.height});
  }
  if (command == "host-colour-left") {  // pixels of the host's own colour still showing
    RECT r{};
    GetWindowRect(g_host, &r);
    // With the area's size: all of it means nothing of the preview shows.
    return "host-colour " + std::to_string(CountColour(TakeScreenshot(), kHostColourOnScreen, r)) +
           " of " + std::to_string((r.right - r.left) * (r.bottom - r.top));
  }
  if (command == "sample") {  // a few pixels around a point, to see colours move
    const Screenshot shot = TakeScreenshot();
    std::string out = "sample";
    for (int dy = -60; dy <= 60; dy += 40) {
      for (int dx = -60; dx <= 60; dx += 40) out += " " + Hex(shot.At(a + dx, b + dy));
    }
    return out;
  }
  if (command == "wait-message-box") {  // ms
    const HWND box = WaitFor(a, [] { return FindSaverWindow(IsMessageBox); });
    if (!box) return "timeout";
    wchar_t title[128] = {}, text[512] = {};
    GetWindowTextW(box, title, 128);
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return "message-box " + Narrow(title) + "|" + Narrow(text);
  }
  if (command == "wait-exit") {  // ms
    if (!g_saver.hProcess) return "not-started";
    if (WaitForSingleObject(g_saver.hProcess, DWORD(a)) != WAIT_OBJECT_0) return "running";
    DWORD code = 0;
    GetExitCodeProcess(g_saver.hProcess, &code);
    return "exited " + std::to_string(code);
  }
  if (command == "kill") {
    if (g_saver.hProcess && WaitForSingleObject(g_saver.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(g_saver.hProcess, 99);
      WaitForSingleObject(g_saver.hProcess, 5000);
    }
    return "ok";
  }
  if (command == "dpi") {
    const HWND w = FindSaverWindow(IsSaverMainWindow);
    return "dpi " + (w ? DpiAwarenessOf(w) : std::string("no-window"));
  }
  if (command == "version") return "version " + VersionOf(g_program);
  if (command == "write-bmp") {  // width height path
    std::string path;
    std::getline(numbers >> std::ws, path);
    return WriteBmp(Widen(path), a, b) ? "ok" : "error";
  }
  if (command == "adopt") {  // ms: the saver some other program started, watched from now on
    const HWND w = WaitFor(a, [] { return FindSaverOfAnyProcess(); });
    if (!w) return "timeout";
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    ForgetSaver();
    g_saver.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    g_saver.dwProcessId = pid;
    return g_saver.hProcess ? "adopted " + std::to_string(pid) : "error " + std::to_string(GetLastError());
  }
  if (command == "pid") return "pid " + std::to_string(SaverPid());
  if (command == "start-other") {  // command line: a program that takes the foreground
    StopOther();
    std::wstring command_line = Widen(rest);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &g_other)) {
      return "error " + std::to_string(GetLastError());
    }
    WaitForInputIdle(g_other.hProcess, 10000);
    return "started " + std::to_string(g_other.dwProcessId);
  }
  if (command == "stop-other") {
    StopOther();
    return "ok";
  }
  if (command == "foreground") {  // ms: whose window is in the foreground, once it is not ours
    const HWND w = WaitFor(a, [] {
      const HWND f = GetForegroundWindow();
      DWORD pid = 0;
      if (f) GetWindowThreadProcessId(f, &pid);
      return pid != 0 && pid != GetCurrentProcessId() ? f : HWND{};
    });
    if (!w) return "foreground none";
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return std::string("foreground ") + (pid == SaverPid() ? "saver" : pid == g_other.dwProcessId ? "other" : "unknown");
  }
  if (command == "foreground-other") {  // the other program's window to the foreground, as a click would
    const HWND w = OtherWindow();
    if (!w) return "no-window";
    SetForegroundWindow(w);
    return WaitFor(2000, [w] { return GetForegroundWindow() == w; }) ? "foreground other" : "refused";
  }
  if (command == "hold") {  // path: opened with no sharing until release
    if (g_held != INVALID_HANDLE_VALUE) CloseHandle(g_held);
    // The saver has it open while it reads it again: tried until it has let go.
    g_held = WaitFor(5000, [&] {
      const HANDLE h = CreateFileW(Widen(rest).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
      return h == INVALID_HANDLE_VALUE ? nullptr : h;
    });
    if (g_held == nullptr) g_held = INVALID_HANDLE_VALUE;
    return g_held != INVALID_HANDLE_VALUE ? "ok" : "error " + std::to_string(GetLastError());
  }
  if (command == "release") {
    if (g_held != INVALID_HANDLE_VALUE) CloseHandle(g_held);
    g_held = INVALID_HANDLE_VALUE;
    return "ok";
  }
  if (command == "wine") {  // whether this runs under Wine, whose limits some checks meet
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return GetProcAddress(ntdll, "wine_get_version") ? "wine yes" : "wine no";
  }
  return "unknown " + command;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kFocusChild) {
    const HWND child = SaverChildOfHost();
    if (child) SetFocus(child);
    return child && GetFocus() == child;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  // Holds the virtual desktop (and its taskbar) open between the test programs: Wine closes
  // a desktop soon after its last user leaves, and starts a new one, taskbar later, for the
  // next.
  if (argc > 1 && std::string(argv[1]) == "--hold-desktop") {
    GetDesktopWindow();
    CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    Sleep(INFINITE);
  }
  WNDCLASSEXW host_class{};
  host_class.cbSize = sizeof host_class;
  host_class.lpfnWndProc = HostProc;
  host_class.hInstance = GetModuleHandleW(nullptr);
  host_class.hbrBackground = CreateSolidBrush(kHostColour);
  host_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  host_class.lpszClassName = L"VorlendazeTestHost";
  RegisterClassExW(&host_class);
  // The size of the preview monitor in the Windows screen-saver settings; shown on demand.
  g_host = CreateWindowExW(0, host_class.lpszClassName, L"Preview host", WS_POPUP,
                           100, 100, 152, 112, nullptr, nullptr, host_class.hInstance, nullptr);
  const DWORD main_thread = GetCurrentThreadId();
  std::thread reader([main_thread] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "quit") break;
      if (!line.empty()) Answer(Handle(line));
    }
    PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
  });
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  reader.join();
  StopOther();
  if (g_saver.hProcess && WaitForSingleObject(g_saver.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(g_saver.hProcess, 99);
  }
  return 0;
}
