// The tracking regions of our surfaces, followed from where the seats report the pointer
// (Wayland has no input-only windows, and tells a client where the pointer is only over its
// own surfaces).
//
//  - A region placed around kPointerNotSeen lies around where the pointer is first reported,
//    on whichever surface that is; made or moved there again, it goes back to that place.
//  - A compositor reports the pointer anew when outputs change, although nobody moved it:
//    sway a leave and an enter at the same spot (any output change, dpms too), KWin the same
//    spot in new logical units or on another output after one is unplugged. The first report
//    after the displays changed, however late it comes, and any for a while after the change
//    re-anchor: the regions the pointer was in (and those placed where it was first seen) move
//    with it, and nothing enters or leaves.
//  - An enter at the very spot of the last leave is no motion either; a leave counts only when
//    no enter follows within a moment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::wayland {

class PointerRegions {
 public:
  static constexpr std::uint64_t kLeaveGraceNs = 250'000'000;
  // A compositor composing in software on a busy machine sends the pointer's new place with
  // its next frame, which may come a second or more after the outputs' change.
  static constexpr std::uint64_t kSettleNs = 2'000'000'000;

  struct Crossing {
    RegionId region;
    WindowId window;
    bool entered;
    bool operator==(const Crossing&) const = default;
  };
  struct Place {
    WindowId window;
    Point at;  // in that window's pixels
    bool operator==(const Place&) const = default;
  };

  void Create(RegionId id, WindowId window, const Rect& bounds);
  void Move(RegionId id, const Rect& bounds);
  void Destroy(RegionId id);
  // The window's regions (none are left on it).
  void DestroyOn(WindowId window);

  // The pointer was reported at `at` on `window` (an enter, or a motion).
  void At(const Place& place, std::uint64_t now_ns);
  // Before its first motion on the surface since it entered it there, it moved from `from`.
  void CameFrom(const Place& from);
  void Left(WindowId window, std::uint64_t now_ns);
  // The outputs changed (came, went, were resized, scaled or moved).
  void DisplaysChanged(std::uint64_t now_ns);
  bool Settling(std::uint64_t now_ns) const { return awaiting_report_ || now_ns < settle_until_ns_; }

  // The entries and leaves due by now, in order.
  std::vector<Crossing> Take(std::uint64_t now_ns);
  // When a leave not yet counted will be.
  std::optional<std::uint64_t> NextDueNs() const;

  // Where the pointer is, or was last reported on one of our surfaces.
  std::optional<Place> Pointer() const { return last_; }
  std::optional<Rect> BoundsOf(RegionId id) const;
  std::optional<WindowId> WindowOf(RegionId id) const;

 private:
  struct Region {
    WindowId owner = 0;   // the window it was made on, whose coordinates the toolkit gives
    WindowId window = 0;  // the one it lies on
    Rect bounds;
    bool around_anchor = false;  // placed around kPointerNotSeen: follows where it was first seen
    bool inside = false;
  };
  Region Placed(WindowId owner, const Rect& bounds) const;
  void Follow(const Place& to);
  void Cross(const std::optional<Place>& pointer);

  std::map<RegionId, Region> regions_;
  std::optional<Place> last_;      // the last report
  std::optional<Place> anchor_;    // where it was first seen, moved by re-anchoring
  bool on_surface_ = false;        // no leave since the last report
  bool moved_since_first_ = false;
  std::optional<std::uint64_t> leave_due_ns_;
  std::uint64_t settle_until_ns_ = 0;
  // The displays changed and the pointer has not been reported since: a compositor busy
  // enough may send its report of the change later than any fixed while.
  bool awaiting_report_ = false;
  std::vector<Crossing> crossings_;
};

}  // namespace vorlendaze::platform::wayland
