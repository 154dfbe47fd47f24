// Drawing lines of text in the toolkit's font into a window's frame buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "toolkit/types.h"

namespace vorlendaze::toolkit {

// The lines one below the other inside `area`, each aligned on its own and the block laid out
// as asked; only the glyphs' pixels are drawn, in `colour`, inside area and clip. What does not
// fit is cut at the right and bottom: the text's start always shows.
void PaintTextLines(const platform::Surface& surface, const platform::Rect& clip, const platform::Rect& area,
                    const std::vector<std::u32string>& lines, TRGB32 colour, TAlignment alignment, TTextLayout layout);

}  // namespace vorlendaze::toolkit
