// Window handles as the interface carries them (an integer) and as Win32 takes them.
#pragma once

#include <cstdint>

#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

inline HWND ToHwnd(std::uint64_t handle) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

inline std::uint64_t FromHwnd(HWND hwnd) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

inline Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace vorlendaze::platform::win32
