// The display-mode arguments a screen-saver host such as XScreenSaver passes: draw into a
// window of the host's (--window-id ID, or --root: $XSCREENSAVER_WINDOW, else the root
// window), optionally with another picture (--picture FILE). The host keeps the keyboard,
// the pointer and the taskbar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlendaze::platform::x11 {

struct DisplayModeRequest {
  // --root or --window-id is among the arguments; otherwise they keep their usual meaning.
  bool requested = false;
  // The window to draw into; nothing: the root window.
  std::optional<std::uint32_t> window;
  std::optional<std::string> picture;
  // Why the arguments cannot be used, as one line; empty when they can.
  std::string error;
};

// Reads the arguments after the program's name. `xscreensaver_window` is the value of
// $XSCREENSAVER_WINDOW (nullptr or "" when unset), used by --root; --window-id wins over it,
// as a preview host passes both.
DisplayModeRequest ReadDisplayMode(const std::vector<std::string>& arguments, const char* xscreensaver_window);

// A window id as hosts write it: hexadecimal after "0x", or decimal; 1 to 0xFFFFFFFF.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

}  // namespace vorlendaze::platform::x11
