// The form: one desktop window, the controls it shows in paint order, and its events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "toolkit/controls.h"
#include "toolkit/display_covers.h"
#include "toolkit/types.h"
#include "toolkit/window_paint.h"

namespace vorlendaze::toolkit {

// A borderless form's width and height are its client width and height. A maximized top-level
// form covers every display: its own window the one it is shown on, a cover each of the others.
class TForm : public TComponent, public TControlParent, private platform::WindowEvents {
 public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t ClientWidth() const { return width_; }
  std::int32_t ClientHeight() const { return height_; }
  void SetLeft(std::int32_t Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(std::int32_t Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(std::int32_t Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(std::int32_t Value) { SetBounds(left_, top_, width_, Value); }
  void SetClientWidth(std::int32_t Value) { SetWidth(Value); }
  void SetClientHeight(std::int32_t Value) { SetHeight(Value); }
  void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle Value) { border_style_ = Value; }
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState Value) { window_state_ = Value; }
  TColor Color() const override { return color_; }
  void SetColor(TColor Value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string Value) { caption_ = std::move(Value); }

  // The desktop's handle of the form's window, created on first use.
  HWND Handle();

  // Runs OnClose; unless that sets caNone, a closing main form ends the application once the
  // running handler returns, and another form's window is destroyed. Closing a closed form does
  // nothing.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnActivate;
  TKeyEvent OnKeyDown;
  TCloseEvent OnClose;
  // The form's width or height changed (set by its code, or following its display's size).
  TNotifyEvent OnResize;

  // ---- for the application and the design loader ----
  template <class C>
  C* AddControl() {
    auto control = std::make_unique<C>(*this);
    C* raw = control.get();
    controls_.push_back(raw);
    components_.push_back(std::move(control));
    return raw;
  }
  void AddComponent(std::unique_ptr<TComponent> component);
  // Shows the window (maximized per WindowState) and paints it all; closes the form instead
  // when a visible control cannot show what it holds.
  void Show();
  bool Closed() const { return closed_; }
  // Marks part of the client area for repainting; Paint draws it.
  void InvalidateRect(const platform::Rect& area) override;
  void InvalidateAll();
  bool NeedsPaint() const { return (dirty_.has_value() || drawn_.has_value()) && shown_; }
  // Draws the marked area into a buffer the desktop has free while the last frame is still on
  // its way, so that Paint, once that frame is shown, only has to present it. False when the
  // desktop has no buffer free: Paint draws it then. The covers of the other displays are drawn
  // by Paint, from the same pixels (a copy each, short enough after the wait).
  bool DrawAhead();
  // Draws what is marked and not yet drawn, and presents it with what was drawn ahead; true
  // when a frame went to the desktop.
  bool Paint();
  // The last presented frame is not yet on screen.
  bool FramePending();
  platform::WindowId WindowId() const { return window_; }
  // Releases the desktop window (the application does before freeing the form).
  void DestroyWindow();
  // Makes the form's window a child of a host window; false when the desktop refused.
  bool EmbedInto(platform::NativeHandle host);
  const std::vector<TControl*>& Controls() const { return controls_; }
  const TDisplayCovers& Covers() const { return covers_; }

  // Covers after the form's own window; the form's own window holds what no cover does.
  std::vector<TPlacement> PlacementsOf(const TControl& control) const override;
  std::size_t WindowCount() const override { return 1 + covers_.Covers().size(); }
  TRegionHost RegionHostOf(const platform::Rect& area) const override;

 private:
  void CreateDesktopWindow();
  platform::WindowParams Params();
  platform::Rect Bounds() const { return {left_, top_, left_ + width_, top_ + height_}; }
  platform::Size ClientSize() const { return {width_, height_}; }
  // Shown maximized and not inside a host: the form covers every display.
  bool CoversDisplays() const { return window_state_ == wsMaximized && !embedded_; }
  // Brings the covers in line with the desktop's displays and the labels' regions with them.
  void ShowCovers();

  // The desktop's events, each posted to the application and handled after the backend's
  // event pump returns, so handlers (and the loops they run) never run inside the backend.
  void Activated() override;
  void KeyDown(platform::KeyCode key) override;
  void PointerEntered(platform::RegionId region) override;
  void PointerLeft(platform::RegionId region) override;
  void CloseRequested() override;
  void DisplaysChanged() override;
  // A maximized form takes its display's new size, and covers the displays there are now.
  void FollowDisplays();
  TLabel* LabelOfRegion(platform::RegionId region);

  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TCursor cursor_ = crDefault;
  TBorderStyle border_style_ = bsSizeable;
  TWindowState window_state_ = wsNormal;
  TColor color_ = clWhite;
  std::string caption_;

  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TControl*> controls_;  // paint order, bottom first

  platform::WindowId window_ = 0;
  bool shown_ = false;
  bool activated_ = false;
  bool closed_ = false;
  bool embedded_ = false;
  std::optional<platform::Rect> dirty_;
  std::optional<DrawnFrame> drawn_;  // drawn ahead into the acquired buffer, not yet presented
  TDisplayCovers covers_;
};

}  // namespace vorlendaze::toolkit
