// The toolkit's small value types and event signatures, named as the saver's handlers use them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

// A desktop window's handle, as the window functions of winapi.h take and give it.
using HWND = platform::NativeHandle;

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// The saver's name for the one rectangle of pictures and desktops: left, top inclusive;
// right, bottom exclusive.
using TRect = Rect;

// Colour value $00BBGGRR.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// The pixel of a colour value.
constexpr TRGB32 PixelOf(TColor c) { return {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0}; }

// Pointer shapes by number. crNone hides the pointer; every other number without a shape of
// its own shows the default arrow.
using TCursor = std::int32_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;

enum TBorderStyle { bsNone, bsSizeable };
enum TWindowState { wsNormal, wsMaximized };
enum TCloseAction { caNone, caHide, caFree };
enum TPixelFormat { pf32bit };
// How a label places its lines across and its text up and down.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Modifier keys held with a key; the desktop reports none separately.
using TShiftState = std::uint32_t;
using TKeyCode = platform::KeyCode;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The look of a control's text: the toolkit has one font, so only its colour can change.
class TFont : public TObject {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor Value) {
    color_ = Value;
    if (OnChange) OnChange();
  }
  std::function<void()> OnChange;

 private:
  TColor color_ = clBlack;
};
using TKeyEvent = std::function<void(TObject* Sender, TKeyCode& Key, TShiftState Shift)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

}  // namespace vorlendaze::toolkit
