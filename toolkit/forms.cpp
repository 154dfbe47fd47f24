#include "toolkit/forms.h"

#include <algorithm>
#include <limits>

#include "toolkit/placement.h"
#include "toolkit/program.h"
#include "toolkit/runtime.h"
#include "toolkit/window_paint.h"

namespace vorlendaze::toolkit {
namespace {

platform::Cursor ToCursor(TCursor c) { return c == crNone ? platform::Cursor::Hidden : platform::Cursor::Default; }

}  // namespace

TForm::TForm() = default;

TForm::~TForm() { DestroyWindow(); }

void TForm::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  const bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (window_ != 0) {
    Backend().SetBounds(window_, Bounds());
    InvalidateAll();
  }
  if (resized && OnResize) OnResize(this);
}

void TForm::SetCursor(TCursor Value) {
  cursor_ = Value;
  if (window_ != 0) Backend().SetCursor(window_, ToCursor(cursor_));
  covers_.SetCursor(ToCursor(cursor_));
}

void TForm::SetColor(TColor Value) {
  color_ = Value;
  InvalidateAll();
}

HWND TForm::Handle() {
  if (window_ == 0) CreateDesktopWindow();
  return Backend().HandleOf(window_);
}

platform::WindowParams TForm::Params() {
  platform::WindowParams params;
  params.bounds = Bounds();
  params.caption = caption_;
  params.colour = PixelOf(color_);
  params.borderless = border_style_ == bsNone;
  params.events = this;  // the covers' input is the form's too
  return params;
}

void TForm::CreateDesktopWindow() {
  window_ = Backend().CreateWindow(Params());
  Backend().SetCursor(window_, ToCursor(cursor_));
  for (TControl* control : controls_) control->WindowCreated();
}

void TForm::DestroyWindow() {
  covers_.Clear();
  if (window_ == 0) return;
  Backend().DestroyWindow(window_);
  window_ = 0;
  shown_ = false;
}

bool TForm::EmbedInto(platform::NativeHandle host) {
  if (window_ == 0 || host == 0 || !Backend().SetParent(window_, host)) return false;
  embedded_ = true;
  covers_.Clear();
  return true;
}

void TForm::ShowCovers() {
  if (!CoversDisplays() || !shown_) return;
  covers_.Plan(Backend().DisplayHolding(Bounds()));
  if (!covers_.Show(Params(), ToCursor(cursor_))) return;
  for (TControl* control : controls_) control->WindowsChanged();
}

std::vector<TForm::TPlacement> TForm::PlacementsOf(const TControl& control) const {
  std::vector<TPlacement> placements{{{control.Left(), control.Top()}, ClientSize()}};
  for (const TDisplayCovers::Cover& cover : covers_.Covers()) {
    const platform::Size size{cover.bounds.Width(), cover.bounds.Height()};
    placements.push_back({PlacedIn(control, ClientSize(), size), size});
  }
  return placements;
}

TForm::TRegionHost TForm::RegionHostOf(const platform::Rect& area) const {
  const platform::Point centre{left_ + area.left + area.Width() / 2, top_ + area.top + area.Height() / 2};
  for (const TDisplayCovers::Cover& cover : covers_.Covers()) {
    if (cover.window != 0 && cover.bounds.Contains(centre))
      return {cover.window, {cover.bounds.left - left_, cover.bounds.top - top_}};
  }
  return {window_, {0, 0}};
}

void TForm::AddComponent(std::unique_ptr<TComponent> component) { components_.push_back(std::move(component)); }

void TForm::Show() {
  // The displays are known before the picture decodes, so it decodes what every one shows.
  if (CoversDisplays()) covers_.Plan(Backend().DisplayHolding(Bounds()));
  // A picture that cannot be decoded where it is seen is refused before anything appears.
  for (TControl* control : controls_) {
    if (control->Visible() && !control->ReadyToShow()) {
      Close();
      return;
    }
  }
  if (window_ == 0) CreateDesktopWindow();
  Backend().ShowWindow(window_, window_state_ == wsMaximized);
  shown_ = true;
  InvalidateAll();
  ShowCovers();
}

void TForm::Close() {
  if (closed_) return;
  TCloseAction Action = caFree;
  if (OnClose) OnClose(this, Action);
  if (Action == caNone) return;
  closed_ = true;
  Program().FormClosed(*this);
}

void TForm::InvalidateRect(const platform::Rect& area) {
  if (area.Empty()) return;
  dirty_ = dirty_ ? dirty_->Union(area) : area;
  covers_.Invalidate(area, false, ClientSize(), controls_);
}

void TForm::InvalidateAll() {
  constexpr std::int32_t far = std::numeric_limits<std::int32_t>::max();
  dirty_ = platform::Rect{-far, -far, far, far};
  covers_.Invalidate(*dirty_, true, ClientSize(), controls_);
}

// The form's colour and its controls inside the marked area (and what the buffer lacks), into
// the buffer the desktop hands out.
bool TForm::DrawAhead() {
  if (!dirty_ || !shown_) return false;
  const platform::FrameBuffer frame = Backend().AcquireFrame(window_);
  // No buffer free: the marked area waits for the next paint.
  if (frame.surface.pixels == nullptr) return false;
  PaintFrameMore(frame, *dirty_, PixelOf(color_), controls_,
                 [](const TControl& control) { return platform::Point{control.Left(), control.Top()}; }, drawn_);
  dirty_.reset();
  return true;
}

// Then the desktop shows what was drawn; the covers follow with the same pixels.
bool TForm::Paint() {
  if (!shown_) return false;
  DrawAhead();
  if (!drawn_) return false;
  const platform::Rect drawn = drawn_->area;
  drawn_.reset();
  Backend().Present(window_, drawn);
  covers_.Paint(ClientSize(), PixelOf(color_), controls_);
  return true;
}

bool TForm::FramePending() { return window_ != 0 && Backend().FramePending(window_); }

TLabel* TForm::LabelOfRegion(platform::RegionId region) {
  for (TControl* control : controls_) {
    if (auto* label = dynamic_cast<TLabel*>(control); label != nullptr && label->Region() == region) return label;
  }
  return nullptr;
}

// A form is activated once: with one form and no modal ones it stays the program's active form,
// so the desktop's later focus changes do not repeat OnActivate.
void TForm::Activated() {
  Program().Post([this] {
    if (activated_ || closed_) return;
    activated_ = true;
    if (OnActivate) OnActivate(this);
  });
}

void TForm::KeyDown(platform::KeyCode key) {
  Program().Post([this, key] {
    if (closed_) return;
    TKeyCode Key = key;
    if (OnKeyDown) OnKeyDown(this, Key, 0);
  });
}

void TForm::PointerEntered(platform::RegionId region) {
  Program().Post([this, region] {
    if (TLabel* label = LabelOfRegion(region)) label->PointerEntered();
  });
}

void TForm::PointerLeft(platform::RegionId region) {
  Program().Post([this, region] {
    if (closed_) return;
    if (TLabel* label = LabelOfRegion(region)) label->PointerLeft();
  });
}

void TForm::CloseRequested() {
  Program().Post([this] { Close(); });
}

void TForm::DisplaysChanged() {
  Program().Post([this] { FollowDisplays(); });
}

// Controls centred in the form stay centred (see PlacedIn); the covers follow the displays.
void TForm::FollowDisplays() {
  if (closed_ || window_state_ != wsMaximized) return;
  const platform::Size display = Backend().PrimaryDisplaySize();
  if (display != ClientSize()) {
    for (TControl* control : controls_) {
      const platform::Point at = PlacedIn(*control, ClientSize(), display);
      control->SetBounds(at.x, at.y, control->Width(), control->Height());
    }
    SetBounds(0, 0, display.width, display.height);
  }
  // Asked before the covers change: a label's region made on another window starts out empty.
  std::vector<TLabel*> holding_pointer;
  for (TControl* control : controls_)
    if (auto* label = dynamic_cast<TLabel*>(control); label != nullptr && label->PointerInside())
      holding_pointer.push_back(label);
  ShowCovers();
  // A desktop that tells where the pointer is only over our windows re-anchors its regions
  // itself (Wayland): its position from before the change is no place to move the square to.
  if (!Backend().DesktopCapabilities().knows_pointer_position) return;
  if (const std::optional<platform::Point> pointer = Backend().CursorPos()) {
    for (TLabel* label : holding_pointer) label->KeepAroundPointer({pointer->x - left_, pointer->y - top_});
  }
}

}  // namespace vorlendaze::toolkit
