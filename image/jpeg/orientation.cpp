/*
 * Maps points and rectangles between stored and upright coordinates; the size passed in is the
 * stored one in both directions. The two switches undo each other case by case: 2 to 5 read the
 * same in both, while 6, 7 and 8 differ.
 */
#include "image/jpeg/orientation.h"

#include <algorithm>

namespace vorlendaze::image::jpeg {

Size UprightSize(int orientation, Size stored) {
  return orientation >= 5 ? Size{stored.height, stored.width} : stored;
}

Point StoredPoint(int orientation, Size s, Point p) {
  switch (orientation) {
    case 2: return {s.width - 1 - p.x, p.y};
    case 3: return {s.width - 1 - p.x, s.height - 1 - p.y};
    case 4: return {p.x, s.height - 1 - p.y};
    case 5: return {p.y, p.x};
    case 6: return {p.y, s.height - 1 - p.x};
    case 7: return {s.width - 1 - p.y, s.height - 1 - p.x};
    case 8: return {s.width - 1 - p.y, p.x};
    default: return p;
  }
}

Point UprightPoint(int orientation, Size s, Point p) {
  switch (orientation) {
    case 2: return {s.width - 1 - p.x, p.y};
    case 3: return {s.width - 1 - p.x, s.height - 1 - p.y};
    case 4: return {p.x, s.height - 1 - p.y};
    case 5: return {p.y, p.x};
    case 6: return {s.height - 1 - p.y, p.x};
    case 7: return {s.height - 1 - p.y, s.width - 1 - p.x};
    case 8: return {p.y, s.width - 1 - p.x};
    default: return p;
  }
}

Rect StoredPart(int orientation, Size stored, const Rect& upright) {
  // Two opposite corners suffice, as each case only flips or swaps axes; the last pixel is mapped,
  // not the exclusive edge. For orientation 6 on a stored 4 × 3 picture, upright {0, 0, 2, 1}
  // gives (0, 2) and (0, 1), hence {0, 1, 1, 3}.
  const Point a = StoredPoint(orientation, stored, {upright.left, upright.top});
  const Point b = StoredPoint(orientation, stored, {upright.right - 1, upright.bottom - 1});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

}  // namespace vorlendaze::image::jpeg
