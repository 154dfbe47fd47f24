// The square's region as the compositors report the pointer: where it is first seen, what
// an output change makes them report (sway's leave and enter at the same spot, KWin's new
// units and other output), and real motion.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/wayland_pointer_regions.h"

namespace vorlendaze::platform::wayland {
namespace {

using Crossing = PointerRegions::Crossing;

// Plays scripted pointer reports and display changes into PointerRegions and checks which
// crossings come out and where the square ends up. The clock is passed in with each call, so
// seconds of waiting cost no real time; the tables give milliseconds and kMs scales them. The
// first test runs one timeline per case on a fresh object, and the second follows one object while
// its square is moved, destroyed and made anew.
constexpr WindowId kForm = 1, kCover = 2;
constexpr RegionId kSquare = 7;
constexpr std::uint64_t kMs = 1'000'000;

// The 30 x 30 square the saver makes around where it has not seen the pointer.
Rect AroundUnseen() { return Rect{kPointerNotSeen.x - 15, kPointerNotSeen.y - 15, kPointerNotSeen.x + 15, kPointerNotSeen.y + 15}; }
// The right and bottom edges lie outside: around (200, 200) the square spans 185 to 215, so (214,
// 214) is still in it and (215, 200) is out.
Rect Around(std::int32_t x, std::int32_t y) { return Rect{x - 15, y - 15, x + 15, y + 15}; }

// A step fills only what its kind needs: Left uses no position, and DisplaysChanged neither window
// nor position.
struct Step {
  enum Kind { At, Left, DisplaysChanged, CameFrom } kind;
  WindowId window = 0;
  Point at{};
  std::uint64_t ms = 0;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::vector<Crossing> crossings;  // taken after every step, and 3 s after the last
  // The surface and bounds the square must have at the end, after the last crossings are taken.
  WindowId square_on;
  Rect square;
};

TEST(PointerRegions, DisplayChangesAreNoMotion) {
  const Crossing entered{kSquare, kCover, true}, left{kSquare, kCover, false};
  // In the unplugged case the pointer stands 5 right and 10 below the square's centre when the
  // displays change. It is next reported at (1400, 300), and the centre becomes (1395, 290), so
  // the offset is kept. In the GNOME case the square is put around (620, 400), spanning 605 to
  // 635, which leaves the pointer at 640 outside and gives a leave.
  const Case cases[] = {
      {"first seen on another display's surface: the square is there, and entered",
       {{Step::At, kCover, {500, 500}, 0}}, {entered}, kCover, Around(500, 500)},
      {"sway on an output change: a leave and an enter at the same spot",
       {{Step::At, kCover, {500, 500}, 0}, {Step::Left, kCover, {}, 100}, {Step::At, kCover, {500, 500}, 100}},
       {entered}, kCover, Around(500, 500)},
      {"a leave no enter follows: left once the moment has passed",
       {{Step::At, kCover, {500, 500}, 0}, {Step::Left, kCover, {}, 100}}, {entered, left}, kCover, Around(500, 500)},
      {"a leave, then an enter elsewhere: left at once",
       {{Step::At, kCover, {500, 500}, 0}, {Step::Left, kCover, {}, 100}, {Step::At, kCover, {600, 500}, 110}},
       {entered, left}, kCover, Around(500, 500)},
      {"KWin at scale 2: the same spot in new units, the square follows",
       {{Step::At, kCover, {980, 540}, 0}, {Step::DisplaysChanged, 0, {}, 100}, {Step::At, kCover, {490, 270}, 120},
        {Step::At, kCover, {980, 540}, 150}},
       {{kSquare, kCover, true}}, kCover, Around(980, 540)},
      {"a busy compositor: KWin's report of the change comes 5 s late, and still re-anchors",
       {{Step::At, kCover, {980, 540}, 0}, {Step::DisplaysChanged, 0, {}, 100}, {Step::At, kCover, {490, 270}, 5100},
        {Step::At, kCover, {504, 284}, 5200}},
       {{kSquare, kCover, true}}, kCover, Around(490, 270)},
      {"another output unplugged: reported on the form's surface, the square goes with it",
       {{Step::At, kCover, {500, 500}, 0}, {Step::At, kCover, {505, 510}, 50}, {Step::DisplaysChanged, 0, {}, 100},
        {Step::Left, kCover, {}, 100}, {Step::At, kForm, {1400, 300}, 130}},
       {entered}, kForm, Around(1395, 290)},
      {"after the change has settled, motion out of the square is motion again",
       {{Step::At, kCover, {500, 500}, 0}, {Step::DisplaysChanged, 0, {}, 100}, {Step::At, kCover, {200, 200}, 120},
        {Step::At, kCover, {214, 214}, 2200}, {Step::At, kCover, {215, 200}, 2210}},
       {entered, left}, kCover, Around(200, 200)},
      {"a leave just before the change was the change's",
       {{Step::At, kCover, {500, 500}, 0}, {Step::Left, kCover, {}, 100}, {Step::DisplaysChanged, 0, {}, 101}},
       {entered}, kCover, Around(500, 500)},
      {"GNOME: the first motion came 20 px from where it stood: out of the square",
       {{Step::At, kForm, {640, 400}, 0}, {Step::CameFrom, kForm, {620, 400}, 500}, {Step::At, kForm, {640, 400}, 500}},
       {{kSquare, kForm, true}, {kSquare, kForm, false}}, kForm, Around(620, 400)},
  };
  for (const Case& c : cases) {
    PointerRegions regions;
    // Every case starts with the square on the form around the unseen position, so a case that
    // ends on kCover shows that the square changed surface.
    regions.Create(kSquare, kForm, AroundUnseen());
    std::vector<Crossing> got;
    const auto take = [&](std::uint64_t ms) {
      for (const Crossing& crossing : regions.Take(ms * kMs)) got.push_back(crossing);
    };
    for (const Step& step : c.steps) {
      const std::uint64_t now = step.ms * kMs;
      if (step.kind == Step::At) regions.At({step.window, step.at}, now);
      if (step.kind == Step::Left) regions.Left(step.window, now);
      if (step.kind == Step::DisplaysChanged) regions.DisplaysChanged(now);
      if (step.kind == Step::CameFrom) regions.CameFrom({step.window, step.at});
      // Crossings are taken at the step's own time, so a leave that is held back for a possible
      // enter shows up only if a later step or the final take lets it out.
      take(step.ms);
    }
    // Three seconds on, a leave that no enter followed must have come out, and one that the
    // display change caused must still not appear.
    take(c.steps.back().ms + 3000);
    EXPECT_EQ(got, c.crossings) << c.what;
    EXPECT_EQ(regions.WindowOf(kSquare), c.square_on) << c.what;
    EXPECT_EQ(regions.BoundsOf(kSquare), c.square) << c.what;
  }
}

// The toolkit makes the square again when the displays change (covers come and go): it goes
// back where the pointer is now, not where it was first seen, and is not entered again.
TEST(PointerRegions, MadeAgainWhereThePointerNowIs) {
  PointerRegions regions;
  regions.Create(kSquare, kForm, AroundUnseen());
  regions.At({kForm, {300, 300}}, 0);
  regions.DisplaysChanged(10 * kMs);
  // The first report after the change takes the square along to the cover at (100, 120) without a
  // crossing.
  regions.At({kCover, {100, 120}}, 20 * kMs);
  const std::vector<Crossing> first_seen{{kSquare, kForm, true}};
  // The single entry names kForm, where the pointer was first seen, although the square is on
  // kCover by now.
  EXPECT_EQ(regions.Take(20 * kMs), first_seen);
  // The caller asks for the unseen position again, but the pointer is known by now, so the square
  // must land around it and on its surface.
  regions.Move(kSquare, AroundUnseen());
  EXPECT_EQ(regions.WindowOf(kSquare), kCover);
  EXPECT_EQ(regions.BoundsOf(kSquare), Around(100, 120));
  // The square was moved under a pointer that was already inside it, so there is nothing new to
  // report.
  EXPECT_TRUE(regions.Take(30 * kMs).empty());
  regions.Destroy(kSquare);
  // The pointer's place outlives the destroyed square. The new one has an id of its own that was
  // never entered, so unlike the moved square it does report an entry.
  regions.Create(kSquare + 1, kForm, AroundUnseen());
  EXPECT_EQ(regions.BoundsOf(kSquare + 1), Around(100, 120));
  const std::vector<Crossing> made_under{{kSquare + 1, kCover, true}};
  EXPECT_EQ(regions.Take(40 * kMs), made_under) << "made under the pointer";
}

}  // namespace
}  // namespace vorlendaze::platform::wayland
