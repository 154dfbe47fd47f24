// A maximized top-level form's windows on the displays besides its own: each shows the form's
// colour and its controls, the centred ones centred on that display, and presents what the
// form's window presents, from the same pixels (a hue pass is made once, whatever the number
// of displays). Input on any of them is the form's.
#pragma once

#include <optional>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

class TControl;

class TDisplayCovers {
 public:
  struct Cover {
    platform::Rect bounds;  // the display, in screen coordinates
    platform::WindowId window = 0;
    std::optional<platform::Rect> dirty;  // in the cover's client coordinates
    std::vector<platform::Rect> placed;   // where each control was last placed on it
  };

  TDisplayCovers() = default;
  ~TDisplayCovers() { Clear(); }
  TDisplayCovers(const TDisplayCovers&) = delete;
  TDisplayCovers& operator=(const TDisplayCovers&) = delete;

  // Takes the desktop's displays as they are now: every one but `own` (the form's display, in
  // screen coordinates) gets a cover; covers of displays that went are dropped. Windows exist
  // once Show has made them.
  void Plan(const platform::Rect& own);
  // Makes and shows the windows the plan lacks; true when a window came or went.
  bool Show(const platform::WindowParams& params, platform::Cursor cursor);
  void Clear();
  bool Empty() const { return covers_.empty(); }
  const std::vector<Cover>& Covers() const { return covers_; }

  void SetCursor(platform::Cursor cursor);
  // Part of the form changed (form client coordinates; `form` is the form's client size, `all`
  // when the whole form did): marks where the form's controls show it on each cover.
  void Invalidate(const platform::Rect& area, bool all, platform::Size form, const std::vector<TControl*>& controls);
  // Each cover whose last frame is on screen draws and presents what changed; the others keep
  // it for their next free frame, so a slower display skips passes rather than queueing them.
  void Paint(platform::Size form, TRGB32 colour, const std::vector<TControl*>& controls);

 private:
  std::vector<Cover> covers_;
  bool dropped_ = false;  // a cover went since the last Show
};

}  // namespace vorlendaze::toolkit
