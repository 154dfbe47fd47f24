// Painting: each window's frames are drawn into its one DIB section of its client size, which
// Present and WM_PAINT copy to the screen; it always holds the last frame.
#include <algorithm>

#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

void Win32Backend::ReleaseBuffer(BackBufferDib& buffer) {
  if (buffer.dc != nullptr) {
    SelectObject(buffer.dc, buffer.previous);
    DeleteDC(buffer.dc);
  }
  if (buffer.bitmap != nullptr) DeleteObject(buffer.bitmap);
  buffer = BackBufferDib{};
}

FrameBuffer Win32Backend::AcquireFrame(WindowId window) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->hwnd == nullptr) return {};
  RECT client{};
  GetClientRect(record->hwnd, &client);
  const std::int32_t width = client.right;
  const std::int32_t height = client.bottom;
  if (width < 1 || height < 1) return {};
  BackBufferDib& buffer = record->buffer;
  if (buffer.width != width || buffer.height != height) {
    ReleaseBuffer(buffer);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like the toolkit's rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return {};
    buffer.bitmap = bitmap;
    buffer.dc = CreateCompatibleDC(nullptr);
    buffer.previous = SelectObject(buffer.dc, bitmap);
    buffer.pixels = static_cast<TRGB32*>(bits);
    buffer.width = width;
    buffer.height = height;
    // The window's colour, for what WM_PAINT shows before the first frame.
    std::fill_n(buffer.pixels, std::size_t(width) * std::size_t(height), record->colour);
    buffer.lacking = Rect{0, 0, width, height};
  }
  return FrameBuffer{Surface{buffer.pixels, buffer.width, buffer.height, buffer.width}, buffer.lacking};
}

void Win32Backend::Present(WindowId window, const Rect& changed) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->hwnd == nullptr || record->buffer.dc == nullptr) return;
  BackBufferDib& buffer = record->buffer;
  buffer.lacking = Rect{};
  const LONG left = std::max(changed.left, 0);
  const LONG top = std::max(changed.top, 0);
  const LONG right = std::min(changed.right, buffer.width);
  const LONG bottom = std::min(changed.bottom, buffer.height);
  if (right <= left || bottom <= top) return;
  const HDC dc = GetDC(record->hwnd);
  BitBlt(dc, left, top, right - left, bottom - top, buffer.dc, left, top, SRCCOPY);
  ReleaseDC(record->hwnd, dc);
  FramePresented(*record);
}

void Win32Backend::Paint(WindowRecord& window) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window.hwnd, &paint);
  const BackBufferDib& buffer = window.buffer;
  // What the back buffer does not cover (not yet composed, or the window grew since) shows
  // the window colour.
  const HBRUSH brush = CreateSolidBrush(RGB(window.colour.R, window.colour.G, window.colour.B));
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  if (buffer.dc != nullptr) {
    const LONG right = std::min<LONG>(paint.rcPaint.right, buffer.width);
    const LONG bottom = std::min<LONG>(paint.rcPaint.bottom, buffer.height);
    if (right > paint.rcPaint.left && bottom > paint.rcPaint.top) {
      BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, right - paint.rcPaint.left,
             bottom - paint.rcPaint.top, buffer.dc, paint.rcPaint.left, paint.rcPaint.top,
             SRCCOPY);
    }
  }
  EndPaint(window.hwnd, &paint);
}

}  // namespace vorlendaze::platform::win32
