// Putting the pointer somewhere as a user's hand would leave it there.
#pragma once

#include <windows.h>

namespace vorlendaze::platform::win32 {

// Under Wine, SetCursorPos is followed within a few milliseconds by the echo of its own warp,
// which can put the pointer back where it was for a moment. This returns once the pointer has
// stayed at (x, y) for 100 ms, putting it there again if it moved away (at most 2 s).
inline void PutPointer(int x, int y) {
  const auto there = [&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == x && now.y == y;
  };
  SetCursorPos(x, y);
  for (int held = 0, waited = 0; held < 10 && waited < 200; ++waited) {
    Sleep(10);
    if (there()) {
      ++held;
    } else {
      held = 0;
      SetCursorPos(x, y);
    }
  }
}

}  // namespace vorlendaze::platform::win32
