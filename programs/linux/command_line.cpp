/*
 * Turns the program's arguments into one ProgramRequest that says what to run, and supplies the
 * usage text. Help and version are looked for first, then the watcher options, and what remains is
 * read as a saver start, a host window or an addition to XScreenSaver. Each mode is settled by
 * scanning the whole line before its arguments are read one by one, so the order of options seldom
 * matters. Bad input comes back as a request of kind Error with a message; nothing is printed
 * here.
 */
#include "programs/linux/command_line.h"

#include <algorithm>
#include <charconv>

#include "programs/linux/idle/idle_duration.h"

namespace vorlendaze::command_line {

// Reads a decimal or 0x-prefixed id: "0x1a" becomes "1a" in base 16, so 26. Zero is refused, so a
// returned id is never 0.
std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  // The size must exceed 2, so a bare "0x" stays decimal and fails below, where reading stops at
  // the "x".
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // from_chars takes no sign, blank or prefix of its own, so what it reads is all digits.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Comparing `end` rejects trailing characters, as in "12ab"; `error` also covers a number too
  // large for 32 bits.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value == 0)
    return std::nullopt;
  return value;
}

namespace {

// --on-idle DURATION, --add-to-autostart DURATION, --remove-from-autostart, each with only
// --picture FILE beside it (not with --remove-from-autostart); Kind::Saver when none is there.
ProgramRequest ReadWatcherCommandLine(const std::vector<std::string>& arguments) {
  using Kind = ProgramRequest::Kind;
  ProgramRequest request;
  const auto fail = [](std::string why) {
    ProgramRequest answer;
    answer.kind = Kind::Error;
    answer.error = std::move(why);
    // Only errors from the watcher options set this status; those made in ReadCommandLine keep the
    // default.
    answer.error_status = 2;
    return answer;
  };
  const auto form = std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) {
    return a == "--on-idle" || a == "--add-to-autostart" || a == "--remove-from-autostart";
  });
  // The caller takes Kind::Saver to mean that no watcher option was given, so a fresh
  // ProgramRequest must start with that kind.
  if (form == arguments.end()) return request;
  const std::string& name = *form;
  request.kind = name == "--on-idle" ? Kind::OnIdle
                 : name == "--add-to-autostart" ? Kind::AddToAutostart
                                                : Kind::RemoveFromAutostart;
  const std::string allowed = request.kind == Kind::RemoveFromAutostart ? "nothing else" : "only --picture FILE";
  bool seen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    // A second occurrence of the same option fails this test and ends as an unknown argument, as
    // does another of the three.
    if (argument == name && !seen) {
      seen = true;
      if (request.kind == Kind::RemoveFromAutostart) continue;
      if (!has_value) return fail(name + " needs an idle time (300, 30s, 5m, 1h)");
      // Stepping `i` consumes the value, so in "--on-idle 5m --picture a.png" the loop next sees
      // "--picture", not "5m".
      request.idle_time_text = arguments[++i];
      const auto duration = idle::ParseIdleDuration(request.idle_time_text);
      if (!duration) return fail(idle::IdleDurationError(request.idle_time_text));
      request.idle_time = *duration;
    } else if (argument == "--picture" && request.kind != Kind::RemoveFromAutostart) {
      if (!has_value) return fail("--picture needs a file");
      request.picture = arguments[++i];
    } else {
      return fail("unknown argument \"" + argument + "\" (with " + name + ": " + allowed + ")");
    }
  }
  return request;
}

}  // namespace

ProgramRequest ReadCommandLine(const std::vector<std::string>& arguments, const char* xscreensaver_window) {
  ProgramRequest request;
  const auto only = [](ProgramRequest::Kind kind) {
    ProgramRequest answer;
    answer.kind = kind;
    return answer;
  };
  // Starts from a new request, so an error carries no picture or window id read before it.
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
  // A watcher error is also different from Saver and is returned here, not retried as a saver
  // start.
  if (ProgramRequest watcher = ReadWatcherCommandLine(arguments); watcher.kind != ProgramRequest::Kind::Saver)
    return watcher;
  const bool add_to_xscreensaver = std::find(arguments.begin(), arguments.end(), "--add-to-xscreensaver") != arguments.end();
  // Left false beside --add-to-xscreensaver, so that --root or --window-id is then refused as
  // unknown.
  const bool host_window = !add_to_xscreensaver && std::any_of(arguments.begin(), arguments.end(),
                                       [](const std::string& a) { return a == "--root" || a == "--window-id"; });
  bool root = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (argument == "--picture") {
      if (!has_value) return fail("--picture needs a file");
      // When repeated, the last file wins.
      request.picture = arguments[++i];
    } else if (add_to_xscreensaver) {
      if (argument != "--add-to-xscreensaver")
        return fail("unknown argument \"" + argument + "\" (with --add-to-xscreensaver: only --picture FILE)");
    } else if (!host_window) {
      // Nothing is refused in this mode: "/p 123 --picture a.png" leaves "/p" and "123" here, in
      // order, for the saver to interpret.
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
  // An explicit --window-id takes precedence over the environment, which is consulted only with
  // --root. Unset or empty, it leaves host_window without a value, the root window case; a
  // malformed value is an error, not a fallback.
  if (!request.host_window && root && xscreensaver_window != nullptr && *xscreensaver_window != '\0') {
    request.host_window = ParseWindowId(xscreensaver_window);
    if (!request.host_window)
      return fail("XSCREENSAVER_WINDOW=\"" + std::string(xscreensaver_window) + "\" is not a window id");
  }
  return request;
}

// The options are written out by hand, so a change to the parsing above needs the same change
// here.
std::string Usage(const std::string& program_name) {
  const std::string& p = program_name;
  return "Usage: " + p + " [--picture FILE]                 show mode: covers the displays, until a key or the pointer moves\n"
         "       " + p + " /p WINDOW [--picture FILE]       preview inside X window WINDOW\n"
         "       " + p + " --root [--picture FILE]          into $XSCREENSAVER_WINDOW, else the root window\n"
         "       " + p + " --window-id WINDOW [--picture FILE]   into X window WINDOW\n"
         "       " + p + " --add-to-xscreensaver [--picture FILE]   add the display mode to XScreenSaver's list\n"
         "       " + p + " --on-idle TIME [--picture FILE]  stay in the background: show mode after TIME without input\n"
         "       " + p + " --add-to-autostart TIME [--picture FILE]   start --on-idle TIME at every login\n"
         "       " + p + " --remove-from-autostart         no longer start it at login\n"
         "       " + p + " --help | --version\n"
         "TIME is seconds (300) or a number and a unit: 30s, 5m, 1h (at most 24h). While a program holds\n"
         "an idle inhibitor (a video playing) the show mode is not started.\n"
         "WINDOW is decimal, or hexadecimal after 0x. FILE (BMP, PNG or JPEG) is shown instead of\n"
         "the Screensaver.bmp beside the program. See vorlendaze(6).\n";
}

}  // namespace vorlendaze::command_line
