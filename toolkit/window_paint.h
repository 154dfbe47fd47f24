// Composing a window's back buffer from its colour and its controls.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

class TControl;

// The colour first, then each visible control bottom to top at the place `place` gives it,
// only inside clip. The colour goes only where no control paints every pixel anyway (the
// largest such area: in the saver, the full-screen picture), so a pass writes its pixels once.
void PaintWindow(const platform::Surface& surface, const platform::Rect& clip, TRGB32 colour,
                 const std::vector<TControl*>& controls,
                 const std::function<platform::Point(const TControl&)>& place);

}  // namespace vorlendaze::toolkit
