// The rectangle arithmetic the form's painting and the desktops' clipping rely on: right and
// bottom exclusive, an empty rectangle adding nothing to a union.
#include <gtest/gtest.h>

#include "platform/backend.h"

namespace vorlendaze::platform {
namespace {

TEST(Rect, IntersectAndUnion) {
  struct Case {
    Rect a, b, intersection, union_;  // an empty intersection: only its emptiness counts
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},        // one inside the other
      {{-5, -5, 5, 5}, {0, -10, 2, 0}, {0, -5, 2, 0}, {-5, -10, 5, 5}},    // negative coordinates
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},  // touching edges share no pixel
      {{0, 0, 10, 10}, {}, {}, {0, 0, 10, 10}},                  // an empty one adds nothing
      {{}, {3, 4, 8, 9}, {}, {3, 4, 8, 9}},
      {{30, 30, 30, 40}, {0, 0, 10, 10}, {}, {0, 0, 10, 10}},  // zero width is empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersect(c.b).Empty(), c.intersection.Empty()) << c.a.left << "," << c.a.top;
    if (!c.intersection.Empty()) {
      EXPECT_EQ(c.a.Intersect(c.b), c.intersection) << c.a.left << "," << c.a.top;
    }
    EXPECT_EQ(c.b.Intersect(c.a).Empty(), c.intersection.Empty());
    EXPECT_EQ(c.a.Union(c.b), c.union_) << c.a.left << "," << c.a.top;
    EXPECT_EQ(c.b.Union(c.a), c.union_) << c.a.left << "," << c.a.top;
  }
}

TEST(Rect, ContainsIncludesLeftAndTopNotRightAndBottom) {
  const Rect r{10, 20, 13, 22};
  struct Case {
    Point p;
    bool inside;
  };
  for (const Case c : {Case{{10, 20}, true}, Case{{12, 21}, true}, Case{{13, 20}, false}, Case{{10, 22}, false},
                       Case{{9, 20}, false}, Case{{10, 19}, false}}) {
    EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  EXPECT_FALSE(Rect{}.Contains({0, 0}));
}

TEST(Rect, OffsetMovesWithoutResizing) {
  EXPECT_EQ((Rect{1, 2, 5, 7}.Offset(10, -3)), (Rect{11, -1, 15, 4}));
  EXPECT_EQ((Rect{1, 2, 5, 7}.Offset(0, 0)), (Rect{1, 2, 5, 7}));
}

}  // namespace
}  // namespace vorlendaze::platform
