#include "toolkit/forms.h"

#include <algorithm>
#include <limits>

#include "toolkit/application.h"
#include "toolkit/runtime.h"

namespace vorlendaze::toolkit {
namespace {

TRGB32 ToPixel(TColor c) { return {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0}; }

platform::Cursor ToCursor(TCursor c) { return c == crNone ? platform::Cursor::Hidden : platform::Cursor::Default; }

}  // namespace

TForm::TForm() = default;

TForm::~TForm() { DestroyWindow(); }

void TForm::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (window_ != 0) {
    Backend().SetBounds(window_, Bounds());
    InvalidateAll();
  }
}

void TForm::SetCursor(TCursor Value) {
  cursor_ = Value;
  if (window_ != 0) Backend().SetCursor(window_, ToCursor(cursor_));
}

void TForm::SetColor(TColor Value) {
  color_ = Value;
  InvalidateAll();
}

HWND TForm::Handle() {
  if (window_ == 0) CreateDesktopWindow();
  return Backend().HandleOf(window_);
}

void TForm::CreateDesktopWindow() {
  platform::WindowParams params;
  params.bounds = Bounds();
  params.caption = caption_;
  params.colour = ToPixel(color_);
  params.borderless = border_style_ == bsNone;
  params.events = this;
  window_ = Backend().CreateWindow(params);
  Backend().SetCursor(window_, ToCursor(cursor_));
  for (TControl* control : controls_) control->WindowCreated();
}

void TForm::DestroyWindow() {
  if (window_ == 0) return;
  Backend().DestroyWindow(window_);
  window_ = 0;
  shown_ = false;
}

void TForm::AddComponent(std::unique_ptr<TComponent> component) { components_.push_back(std::move(component)); }

void TForm::Show() {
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
}

void TForm::Close() {
  if (closed_) return;
  TCloseAction Action = caFree;
  if (OnClose) OnClose(this, Action);
  if (Action == caNone) return;
  closed_ = true;
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else {
    DestroyWindow();
  }
}

void TForm::InvalidateRect(const platform::Rect& area) {
  if (area.Empty()) return;
  dirty_ = dirty_ ? dirty_->Union(area) : area;
}

void TForm::InvalidateAll() {
  constexpr std::int32_t far = std::numeric_limits<std::int32_t>::max();
  dirty_ = platform::Rect{-far, -far, far, far};
}

// White (the form's colour) first, then each visible control bottom to top, only inside the
// marked area; then the desktop shows that area.
bool TForm::Paint() {
  if (!dirty_ || !shown_) return false;
  const platform::Surface surface = Backend().BackBuffer(window_);
  const platform::Rect clip = dirty_->Intersect({0, 0, surface.width, surface.height});
  dirty_.reset();
  if (clip.Empty() || surface.pixels == nullptr) return false;
  // The window colour only where no control paints every pixel anyway (the largest such area:
  // in the saver, the full-screen picture), so a pass writes its pixels once.
  platform::Rect covered;
  for (const TControl* control : controls_) {
    const platform::Rect area = control->Visible() ? control->OpaqueArea().Intersect(clip) : platform::Rect{};
    if (!area.Empty() && std::int64_t(area.Width()) * area.Height() > std::int64_t(covered.Width()) * covered.Height()) {
      covered = area;
    }
  }
  const TRGB32 colour = ToPixel(color_);
  for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
    TRGB32* row = surface.pixels + std::size_t(y) * std::size_t(surface.stride);
    if (!covered.Empty() && y >= covered.top && y < covered.bottom) {
      std::fill(row + clip.left, row + covered.left, colour);
      std::fill(row + covered.right, row + clip.right, colour);
    } else {
      std::fill(row + clip.left, row + clip.right, colour);
    }
  }
  for (TControl* control : controls_) {
    if (control->Visible()) control->PaintTo(surface, clip);
  }
  Backend().Present(window_, clip);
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
  Application->Post([this] {
    if (activated_ || closed_) return;
    activated_ = true;
    if (OnActivate) OnActivate(this);
  });
}

void TForm::KeyDown(platform::KeyCode key) {
  Application->Post([this, key] {
    if (closed_) return;
    TKeyCode Key = key;
    if (OnKeyDown) OnKeyDown(this, Key, 0);
  });
}

void TForm::PointerEntered(platform::RegionId region) {
  Application->Post([this, region] {
    if (TLabel* label = LabelOfRegion(region)) label->PointerEntered();
  });
}

void TForm::PointerLeft(platform::RegionId region) {
  Application->Post([this, region] {
    if (closed_) return;
    if (TLabel* label = LabelOfRegion(region)) label->PointerLeft();
  });
}

void TForm::CloseRequested() {
  Application->Post([this] { Close(); });
}

void TForm::DisplayResized() {
  Application->Post([this] { FollowDisplay(); });
}

// A control centred in the form stays centred, by the rounding the saver centres with: half
// the form less half the control, ties to the even neighbour. Others keep their place, as
// controls anchored to the top left do.
void TForm::FollowDisplay() {
  if (closed_ || window_state_ != wsMaximized) return;
  const platform::Size display = Backend().PrimaryDisplaySize();
  if (display.width == width_ && display.height == height_) return;
  const auto centred = [](std::int32_t outer, std::int32_t inner) {
    return std::int32_t(Round(outer / 2.0 - inner / 2.0));
  };
  for (TControl* control : controls_) {
    std::int32_t left = control->Left();
    std::int32_t top = control->Top();
    if (left == centred(width_, control->Width())) left = centred(display.width, control->Width());
    if (top == centred(height_, control->Height())) top = centred(display.height, control->Height());
    control->SetBounds(left, top, control->Width(), control->Height());
  }
  SetBounds(0, 0, display.width, display.height);
}

}  // namespace vorlendaze::toolkit
