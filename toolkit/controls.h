// Components and the controls a form shows: the picture control and the label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "toolkit/graphics.h"
#include "toolkit/types.h"

namespace vorlendaze::toolkit {

class TControl;

// What a control needs of the form it lies on.
class TControlParent {
 public:
  // Where a control is shown: its place in the form's window, then in each window covering
  // another display, with the size of that window.
  struct TPlacement {
    platform::Point at;
    platform::Size window;
  };
  // The window of ours that holds the centre of a rectangle of the form's client area, and
  // where that window's client area starts in the form's coordinates.
  struct TRegionHost {
    platform::WindowId window = 0;
    platform::Point origin;
  };

  // Marks part of the client area for repainting.
  virtual void InvalidateRect(const platform::Rect& area) = 0;
  virtual TColor Color() const = 0;
  virtual std::vector<TPlacement> PlacementsOf(const TControl& control) const = 0;
  // How many windows show the controls (PlacementsOf's count), asked without making the list.
  virtual std::size_t WindowCount() const = 0;
  virtual TRegionHost RegionHostOf(const platform::Rect& area) const = 0;

 protected:
  ~TControlParent() = default;
};

// Something a form owns, named in its design description.
class TComponent : public TObject {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string Value) { name_ = std::move(Value); }

 private:
  std::string name_;
};

// A rectangle of a form's client area, drawn in the form's paint order.
class TControl : public TComponent {
 public:
  explicit TControl(TControlParent& Parent) : parent_(Parent) {}

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  void SetLeft(std::int32_t Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(std::int32_t Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(std::int32_t Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(std::int32_t Value) { SetBounds(left_, top_, width_, Value); }
  void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  // The control's rectangle with its top-left corner at `at`.
  platform::Rect BoundsAt(platform::Point at) const { return {at.x, at.y, at.x + width_, at.y + height_}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

  // Marks the control's area for repainting; the next event processing paints it.
  void Invalidate();

  TControlParent& Parent() const { return parent_; }

  // ---- for the form ----
  // Draws the control's part of clip into a window's frame buffer, its top-left corner at `at`
  // (its own place in the form's window; elsewhere in a window covering another display).
  virtual void PaintTo(const platform::Surface& surface, const platform::Rect& clip, platform::Point at) = 0;
  // The part of the window the control, placed at `at`, paints every pixel of (what lies
  // below need not be drawn).
  virtual platform::Rect OpaqueArea(platform::Point) const { return {}; }
  // The form's desktop window now exists.
  virtual void WindowCreated() {}
  // The form's windows on other displays came or went.
  virtual void WindowsChanged() {}
  // Before the form is first shown: false when the control cannot show what it holds (the
  // reason reported), and then the form closes without showing anything.
  virtual bool ReadyToShow() { return true; }

 protected:
  virtual void BoundsChanged() {}

 private:
  TControlParent& parent_;
  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
};

// Shows a picture: at its own size (top-left or centred), or scaled to the control (Stretch).
// With AutoSize the control takes the picture's size whenever a picture is loaded.
class TImage : public TControl {
 public:
  explicit TImage(TControlParent& Parent);

  TPicture* Picture() { return &picture_; }
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);

  void PaintTo(const platform::Surface& surface, const platform::Rect& clip, platform::Point at) override;
  platform::Rect OpaqueArea(platform::Point at) const override;
  // The part of the picture that can be seen decodes.
  bool ReadyToShow() override { return picture_.Decode(); }

 private:
  void PictureChanged();
  // Where the picture lands with the control at `at`: the control, or the picture's own size
  // at its corner or centre.
  platform::Rect PictureArea(platform::Point at) const;
  // The part of the picture inside the control and the client area of every window the form
  // shows it in, the only part that can ever be seen; nothing (all of it) when the picture is
  // drawn scaled.
  std::optional<Rect> VisiblePicturePart() const;
  TPicture picture_;
  bool auto_size_ = false, stretch_ = false, center_ = false;
};

// A text label: its caption in the toolkit's font and the label's font colour, placed by
// Alignment and Layout and, with WordWrap, broken at spaces into lines that fit its width. A
// transparent label draws only its text, an opaque one its area in the form's colour first.
// The saver's carry no text. The pointer's entering and leaving its area are tracked by the
// desktop.
class TLabel : public TControl {
 public:
  explicit TLabel(TControlParent& Parent);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool Value);
  TFont* Font() { return &font_; }

  // The pointer, having been over the label, has moved off it.
  TNotifyEvent OnMouseLeave;

  void PaintTo(const platform::Surface& surface, const platform::Rect& clip, platform::Point at) override;
  void WindowCreated() override;
  // The form's windows changed: the region moves to the one the label now lies on.
  void WindowsChanged() override { PlaceRegion(); }
  platform::RegionId Region() const { return region_; }
  void PointerEntered() { pointer_inside_ = true; }
  void PointerLeft();
  bool PointerInside() const { return pointer_inside_; }
  // The displays changed, which is no motion of the user's: a label that held the pointer goes
  // around it again, wherever the change put it in form coordinates (a new primary display moves
  // them; a display gone leaves the pointer at the edge of those left).
  void KeepAroundPointer(platform::Point pointer);

 protected:
  void BoundsChanged() override;

 private:
  // Creates the tracking region on the form's window the label lies on, or moves it there.
  void PlaceRegion();
  std::string caption_;
  bool transparent_ = true;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool word_wrap_ = false;
  TFont font_;
  bool pointer_inside_ = false;
  platform::RegionId region_ = 0;
  platform::WindowId region_window_ = 0;
};

}  // namespace vorlendaze::toolkit
