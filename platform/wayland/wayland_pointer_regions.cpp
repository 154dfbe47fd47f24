#include "platform/wayland/wayland_pointer_regions.h"

namespace vorlendaze::platform::wayland {

namespace {
Rect Shifted(const Rect& r, std::int32_t dx, std::int32_t dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
}  // namespace

PointerRegions::Region PointerRegions::Placed(WindowId owner, const Rect& bounds) const {
  Region region{owner, owner, bounds, bounds.Contains(kPointerNotSeen), false};
  if (region.around_anchor && anchor_) {
    const std::int32_t left = anchor_->at.x - bounds.Width() / 2, top = anchor_->at.y - bounds.Height() / 2;
    region.window = anchor_->window;
    region.bounds = Rect{left, top, left + bounds.Width(), top + bounds.Height()};
  }
  return region;
}

void PointerRegions::Create(RegionId id, WindowId window, const Rect& bounds) {
  regions_[id] = Placed(window, bounds);
  // Made under the pointer: it has entered it.
  if (on_surface_) Cross(last_);
}

void PointerRegions::Move(RegionId id, const Rect& bounds) {
  auto found = regions_.find(id);
  if (found == regions_.end()) return;
  const bool inside = found->second.inside;
  found->second = Placed(found->second.owner, bounds);
  found->second.inside = inside;
  Cross(on_surface_ ? last_ : std::nullopt);
}

void PointerRegions::Destroy(RegionId id) { regions_.erase(id); }

void PointerRegions::DestroyOn(WindowId window) {
  std::erase_if(regions_, [window](const auto& entry) { return entry.second.owner == window; });
}

// The regions that follow the pointer move with it from its last place to `to`, on to
// whichever surface that is: those it is in, and those placed where it was first seen while it
// is on their surface.
void PointerRegions::Follow(const Place& to) {
  if (!last_) return;
  const std::int32_t dx = to.at.x - last_->at.x, dy = to.at.y - last_->at.y;
  for (auto& [id, region] : regions_) {
    if (region.window != last_->window || !(region.inside || region.around_anchor)) continue;
    region.window = to.window;
    region.bounds = Shifted(region.bounds, dx, dy);
  }
  if (anchor_ && anchor_->window == last_->window) anchor_ = Place{to.window, Point{anchor_->at.x + dx, anchor_->at.y + dy}};
}

void PointerRegions::Cross(const std::optional<Place>& pointer) {
  for (auto& [id, region] : regions_) {
    const bool inside = pointer && pointer->window == region.window && region.bounds.Contains(pointer->at);
    if (inside == region.inside) continue;
    region.inside = inside;
    crossings_.push_back({id, region.window, inside});
  }
}

void PointerRegions::At(const Place& place, std::uint64_t now_ns) {
  // Back on a surface before the leave counted: what it crosses is counted from where it was.
  leave_due_ns_.reset();
  bool quiet = false;
  if (!anchor_) {
    // First seen: what was placed around where it had not been seen is placed around here.
    anchor_ = place;
    for (auto& [id, region] : regions_) {
      if (!region.around_anchor) continue;
      const Rect unseen{kPointerNotSeen.x, kPointerNotSeen.y, kPointerNotSeen.x + region.bounds.Width(),
                        kPointerNotSeen.y + region.bounds.Height()};
      const Region placed = Placed(region.owner, unseen);
      region.window = placed.window;
      region.bounds = placed.bounds;
    }
  } else if (Settling(now_ns)) {
    Follow(place);
    quiet = true;
  } else if (last_ != place) {
    moved_since_first_ = true;
  }
  last_ = place;
  on_surface_ = true;
  awaiting_report_ = false;
  if (!quiet) Cross(place);
}

void PointerRegions::CameFrom(const Place& from) {
  // Only before it has moved since it was first seen: where it was first seen is where it came
  // to after moving, not where it stood.
  if (moved_since_first_ || !last_ || last_ != anchor_) return;
  Follow(from);
  last_ = from;
}

void PointerRegions::Left(WindowId window, std::uint64_t now_ns) {
  if (!last_ || last_->window != window || !on_surface_) return;
  on_surface_ = false;
  if (!Settling(now_ns)) leave_due_ns_ = now_ns + kLeaveGraceNs;
}

void PointerRegions::DisplaysChanged(std::uint64_t now_ns) {
  settle_until_ns_ = now_ns + kSettleNs;
  awaiting_report_ = true;
  leave_due_ns_.reset();  // a leave just before the change was the change's
}

std::vector<PointerRegions::Crossing> PointerRegions::Take(std::uint64_t now_ns) {
  if (leave_due_ns_ && now_ns >= *leave_due_ns_) {
    leave_due_ns_.reset();
    moved_since_first_ = true;
    Cross(std::nullopt);
  }
  std::vector<Crossing> taken;
  taken.swap(crossings_);
  return taken;
}

std::optional<std::uint64_t> PointerRegions::NextDueNs() const { return leave_due_ns_; }

std::optional<Rect> PointerRegions::BoundsOf(RegionId id) const {
  auto found = regions_.find(id);
  if (found == regions_.end()) return std::nullopt;
  return found->second.bounds;
}

std::optional<WindowId> PointerRegions::WindowOf(RegionId id) const {
  auto found = regions_.find(id);
  if (found == regions_.end()) return std::nullopt;
  return found->second.window;
}

}  // namespace vorlendaze::platform::wayland
