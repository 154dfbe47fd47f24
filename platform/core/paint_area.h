// Rectangle arithmetic for composing a form's back buffer.
#pragma once

#include <algorithm>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

// Rects that do not overlap come out inverted: sides 0 to 10 and 20 to 30 give left 20, right 10.
inline platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// An empty input is left out first, else its corner would stretch the box.
inline platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace vorlendaze::toolkit
