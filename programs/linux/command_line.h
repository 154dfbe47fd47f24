// The Linux program's command line: what it asks the program to do before any desktop is
// touched. Besides the saver's own arguments (show mode, "/p ID"), the host-window arguments a
// screen-saver host such as XScreenSaver passes (--window-id ID, or --root: $XSCREENSAVER_WINDOW,
// else the root window), in which the saver draws into that window and leaves the keyboard, the
// pointer and the taskbar to the host; --picture FILE in every mode; --help, --version and
// --add-to-xscreensaver; --on-idle DURATION (the watcher that starts the show mode after that
// long without input) and --add-to-autostart DURATION / --remove-from-autostart (the watcher
// started at login).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlendaze::command_line {

struct ProgramRequest {
  enum class Kind {
    Saver,       // the saver as on every desktop, with saver_arguments
    HostWindow,  // the saver's show mode drawn into host_window
    Help,        // print Usage() and end
    Version,     // print the version and end
    AddToXScreenSaver,  // put the display mode (with `picture`, if given) in XScreenSaver's list
    OnIdle,      // watch the desktop and start the show mode after idle_time without input
    AddToAutostart,       // start the OnIdle watcher (idle_time_text, `picture`) at every login
    RemoveFromAutostart,  // take that away again
    Error,       // `error` says why the arguments cannot be used
  };
  Kind kind = Kind::Saver;
  // Saver: what the saver's own code sees as its arguments (--picture taken out).
  std::vector<std::string> saver_arguments;
  // HostWindow: the window to draw into; nothing: the root window.
  std::optional<std::uint32_t> host_window;
  // --picture FILE: shown instead of the picture beside the program, in any mode.
  std::optional<std::string> picture;
  // OnIdle, AddToAutostart: the idle time, and as it was written.
  std::chrono::seconds idle_time{0};
  std::string idle_time_text;
  std::string error;
  int error_status = 1;  // 2: a duration or a watcher's option that cannot be used
};

// Reads the arguments after the program's name. `xscreensaver_window` is the value of
// $XSCREENSAVER_WINDOW (nullptr or "" when unset), used by --root; --window-id wins over it,
// as a preview host passes both.
ProgramRequest ReadCommandLine(const std::vector<std::string>& arguments, const char* xscreensaver_window);

// A window id as hosts write it: hexadecimal after "0x", or decimal; 1 to 0xFFFFFFFF.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

// What --help prints: the command line's forms, one a line, and what each does.
std::string Usage(const std::string& program_name);

}  // namespace vorlendaze::command_line
