/*
 * Turns a host's command line into a window id to draw into, or a one-line reason why it can't be
 * used. ReadDisplayMode first scans for a display-mode switch and, without one, returns before
 * judging any argument. Otherwise it stops at the first argument it cannot use. Ids from the
 * arguments and the environment both pass through ParseWindowId.
 */
#include "platform/x11/x11_display_mode.h"

#include <algorithm>
#include <charconv>

namespace vorlendaze::platform::x11 {

std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  // A bare "0x" stays decimal, stops at the x and is refused below.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // from_chars takes no sign, blank or prefix of its own, so what it reads is all digits.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole text must be read: "12ab" ends early, and "0x100000000" overflows 32 bits.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value == 0)
    return std::nullopt;
  return value;
}

DisplayModeRequest ReadDisplayMode(const std::vector<std::string>& arguments, const char* xscreensaver_window) {
  DisplayModeRequest request;
  request.requested = std::any_of(arguments.begin(), arguments.end(),
                                  [](const std::string& a) { return a == "--root" || a == "--window-id"; });
  if (!request.requested) return request;
  // Returns a copy, so fields read before the failure stay set beside the error.
  const auto fail = [&request](std::string why) {
    request.error = std::move(why);
    return request;
  };
  bool root = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (argument == "--root") {
      root = true;
    } else if (argument == "--window-id") {
      if (!has_value) return fail("--window-id needs a window id");
      request.window = ParseWindowId(arguments[++i]);
      if (!request.window) return fail("\"" + arguments[i] + "\" is not a window id");
    } else if (argument == "--picture") {
      if (!has_value) return fail("--picture needs a file");
      request.picture = arguments[++i];
    } else {
      return fail("unknown argument \"" + argument + "\" (display mode: --root or --window-id ID, --picture FILE)");
    }
  }
  // Decided after the loop, so the order of --root and --window-id does not matter.
  if (!request.window && root && xscreensaver_window != nullptr && *xscreensaver_window != '\0') {
    request.window = ParseWindowId(xscreensaver_window);
    if (!request.window)
      return fail("XSCREENSAVER_WINDOW=\"" + std::string(xscreensaver_window) + "\" is not a window id");
  }
  return request;
}

}  // namespace vorlendaze::platform::x11
