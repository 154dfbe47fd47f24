// Between a JPEG's stored pixels and the upright picture its EXIF orientation asks for.
// Orientation values as EXIF numbers them: 1 as stored, 2 mirrored left-right, 3 turned half
// round, 4 mirrored top-bottom, 5 transposed, 6 turned a quarter clockwise to stand upright,
// 7 transversed, 8 turned a quarter anticlockwise.
#pragma once

#include <cstdint>

#include "engine/geometry.h"

namespace vorlendaze::image::jpeg {

// Upright size of a stored width × height picture: width and height swap for 5 to 8.
Size UprightSize(int orientation, Size stored);

// The stored pixel shown at upright pixel p.
Point StoredPoint(int orientation, Size stored, Point upright);
// The upright pixel where stored pixel p is shown.
Point UprightPoint(int orientation, Size stored, Point p);

// The stored pixels an upright part (non-empty, inside the upright picture) shows.
Rect StoredPart(int orientation, Size stored, const Rect& upright);

}  // namespace vorlendaze::image::jpeg
