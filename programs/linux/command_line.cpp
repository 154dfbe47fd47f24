#include "programs/linux/command_line.h"

#include <algorithm>
#include <charconv>

namespace vorlendaze::command_line {

std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // from_chars takes no sign, blank or prefix of its own, so what it reads is all digits.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value == 0)
    return std::nullopt;
  return value;
}

ProgramRequest ReadCommandLine(const std::vector<std::string>& arguments, const char* xscreensaver_window) {
  ProgramRequest request;
  const auto only = [](ProgramRequest::Kind kind) {
    ProgramRequest answer;
    answer.kind = kind;
    return answer;
  };
  const auto fail = [&only](std::string why) {
    ProgramRequest answer = only(ProgramRequest::Kind::Error);
    answer.error = std::move(why);
    return answer;
  };
  // Asking for help or the version is answered whatever else the line says.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return only(ProgramRequest::Kind::Help);
    if (argument == "--version") return only(ProgramRequest::Kind::Version);
  }
  const bool add_to_xscreensaver = std::find(arguments.begin(), arguments.end(), "--add-to-xscreensaver") != arguments.end();
  const bool host_window = !add_to_xscreensaver && std::any_of(arguments.begin(), arguments.end(),
                                       [](const std::string& a) { return a == "--root" || a == "--window-id"; });
  bool root = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (argument == "--picture") {
      if (!has_value) return fail("--picture needs a file");
      request.picture = arguments[++i];
    } else if (add_to_xscreensaver) {
      if (argument != "--add-to-xscreensaver")
        return fail("unknown argument \"" + argument + "\" (with --add-to-xscreensaver: only --picture FILE)");
    } else if (!host_window) {
      request.saver_arguments.push_back(argument);
    } else if (argument == "--root") {
      root = true;
    } else if (argument == "--window-id") {
      if (!has_value) return fail("--window-id needs a window id");
      request.host_window = ParseWindowId(arguments[++i]);
      if (!request.host_window) return fail("\"" + arguments[i] + "\" is not a window id");
    } else {
      return fail("unknown argument \"" + argument + "\" (with --root or --window-id ID: only --picture FILE)");
    }
  }
  if (add_to_xscreensaver) {
    request.kind = ProgramRequest::Kind::AddToXScreenSaver;
    return request;
  }
  if (!host_window) return request;
  request.kind = ProgramRequest::Kind::HostWindow;
  if (!request.host_window && root && xscreensaver_window != nullptr && *xscreensaver_window != '\0') {
    request.host_window = ParseWindowId(xscreensaver_window);
    if (!request.host_window)
      return fail("XSCREENSAVER_WINDOW=\"" + std::string(xscreensaver_window) + "\" is not a window id");
  }
  return request;
}

std::string Usage(const std::string& program_name) {
  const std::string& p = program_name;
  return "Usage: " + p + " [--picture FILE]                 show mode: covers the display, until a key or the pointer moves\n"
         "       " + p + " /p WINDOW [--picture FILE]       preview inside X window WINDOW\n"
         "       " + p + " --root [--picture FILE]          into $XSCREENSAVER_WINDOW, else the root window\n"
         "       " + p + " --window-id WINDOW [--picture FILE]   into X window WINDOW\n"
         "       " + p + " --add-to-xscreensaver [--picture FILE]   add the display mode to XScreenSaver's list\n"
         "       " + p + " --help | --version\n"
         "WINDOW is decimal, or hexadecimal after 0x. FILE (BMP, PNG or JPEG) is shown instead of\n"
         "the Screensaver.bmp beside the program. See vorlendaze(6).\n";
}

}  // namespace vorlendaze::command_line
