// The Linux program's command line: which mode it asks for, what the saver's own code then sees,
// and the errors that end the program before any desktop is touched.
#include "programs/linux/command_line.h"

#include <gtest/gtest.h>

namespace vorlendaze::command_line {
namespace {

using Kind = ProgramRequest::Kind;
using Arguments = std::vector<std::string>;

// ReadCommandLine only turns arguments into a ProgramRequest, so each row can compare what it
// chose without a desktop. The saver's own forms come back with their arguments intact, less
// --picture and its file. The host window, help, version and XScreenSaver list rows expect no
// saver arguments, even when "/p 1" stood before --help.
TEST(CommandLine, ChoosesTheModeAndWhatTheSaverSees) {
  struct Case {
    Arguments arguments;
    // Stands for the environment's XSCREENSAVER_WINDOW, passed in so that the result doesn't
    // depend on where the tests run. Null is unset and "" is set but empty; with --root both leave
    // host_window empty, while "0x1200004" fills it.
    const char* xscreensaver_window;
    Kind kind;
    Arguments saver_arguments;
    // Empty is a result of its own: with Kind::HostWindow it means the root window. A reader that
    // returned 0 instead would fail the comparison, since an optional holding 0 differs from an
    // empty one.
    std::optional<std::uint32_t> host_window;
    std::optional<std::string> picture;
  };
  const Case cases[] = {
      {{}, nullptr, Kind::Saver, {}, {}, {}},
      {{"/s"}, nullptr, Kind::Saver, {"/s"}, {}, {}},
      {{"/p", "123"}, nullptr, Kind::Saver, {"/p", "123"}, {}, {}},
      {{"--unknown"}, nullptr, Kind::Saver, {"--unknown"}, {}, {}},  // any first argument but /p: show mode
      // --picture in every mode, taken out of what the saver sees
      {{"--picture", "/home/me/a.bmp"}, nullptr, Kind::Saver, {}, {}, "/home/me/a.bmp"},
      {{"/p", "77", "--picture", "b.bmp"}, nullptr, Kind::Saver, {"/p", "77"}, {}, "b.bmp"},
      {{"--window-id", "0x3a00007"}, nullptr, Kind::HostWindow, {}, 0x3a00007u, {}},
      {{"--window-id", "4711", "--picture", "c.bmp"}, nullptr, Kind::HostWindow, {}, 4711u, "c.bmp"},
      {{"--root"}, nullptr, Kind::HostWindow, {}, {}, {}},  // the root window
      {{"--root"}, "", Kind::HostWindow, {}, {}, {}},
      {{"--root"}, "0x1200004", Kind::HostWindow, {}, 0x1200004u, {}},
      // a settings preview passes both: the named window wins over the environment's
      {{"--root", "--window-id", "0x55"}, "0x1200004", Kind::HostWindow, {}, 0x55u, {}},
      {{"--help"}, nullptr, Kind::Help, {}, {}, {}},
      {{"-h"}, nullptr, Kind::Help, {}, {}, {}},
      {{"--root", "--version"}, nullptr, Kind::Version, {}, {}, {}},
      {{"/p", "1", "--help"}, nullptr, Kind::Help, {}, {}, {}},
      {{"--add-to-xscreensaver"}, nullptr, Kind::AddToXScreenSaver, {}, {}, {}},
      {{"--picture", "d.bmp", "--add-to-xscreensaver"}, nullptr, Kind::AddToXScreenSaver, {}, {}, "d.bmp"},
  };
  for (const Case& c : cases) {
    const ProgramRequest r = ReadCommandLine(c.arguments, c.xscreensaver_window);
    const std::string what = ::testing::PrintToString(c.arguments);
    // The reader's error goes into the failure text, so a row refused by mistake also shows why it
    // was refused.
    EXPECT_EQ(r.kind, c.kind) << what << ": " << r.error;
    EXPECT_EQ(r.saver_arguments, c.saver_arguments) << what;
    EXPECT_EQ(r.host_window, c.host_window) << what;
    EXPECT_EQ(r.picture, c.picture) << what;
  }
}

// Window ids must lie in 1 to 0xffffffff: "0" is refused, and so is 0x100000000, one past the
// largest 32-bit value. " 12" and "-5" are here because strtoul would take both, skipping the
// blank and wrapping the minus, so a reader built on it has to check the first character itself.
TEST(CommandLine, ArgumentsThatCannotBeUsedAreOneLineErrors) {
  struct Case {
    Arguments arguments;
    // A bad value from here is reported with the variable's name in front, unlike a bad
    // --window-id value, so the user can tell which of the two to correct.
    const char* xscreensaver_window;
    const char* error;
  };
  const Case cases[] = {
      {{"--picture"}, nullptr, "--picture needs a file"},
      {{"--window-id"}, nullptr, "--window-id needs a window id"},
      {{"--window-id", "0"}, nullptr, "\"0\" is not a window id"},
      {{"--window-id", "-5"}, nullptr, "\"-5\" is not a window id"},
      {{"--window-id", "0x"}, nullptr, "\"0x\" is not a window id"},
      {{"--window-id", "0x100000000"}, nullptr, "\"0x100000000\" is not a window id"},
      {{"--window-id", " 12"}, nullptr, "\" 12\" is not a window id"},
      {{"--root"}, "window", "XSCREENSAVER_WINDOW=\"window\" is not a window id"},
      {{"--root", "/p"}, nullptr, "unknown argument \"/p\" (with --root or --window-id ID: only --picture FILE)"},
      {{"--add-to-xscreensaver", "--root"}, nullptr,
       "unknown argument \"--root\" (with --add-to-xscreensaver: only --picture FILE)"},
  };
  for (const Case& c : cases) {
    const ProgramRequest r = ReadCommandLine(c.arguments, c.xscreensaver_window);
    EXPECT_EQ(r.kind, Kind::Error) << ::testing::PrintToString(c.arguments);
    // Compared as a whole, so rewording a message means changing its row too.
    EXPECT_EQ(r.error, c.error);
  }
}

// An idle time is a number with an optional unit, plain numbers being seconds: "300" and "5m" both
// give 300, and "1h" gives 3600. --picture may stand before or after the option that takes the
// time.
TEST(CommandLine, TheWatchersForms) {
  struct Case {
    Arguments arguments;
    Kind kind;
    // Zero where the form takes no time. The --help row expects zero as well, although "5m" came
    // first: help drops what was read before it.
    long long idle_seconds;
    // The time as it was typed, kept beside the number because the number can't give it back: 300
    // may have been "300" or "5m".
    std::string idle_time_text;
    std::optional<std::string> picture;
  };
  const Case cases[] = {
      {{"--on-idle", "300"}, Kind::OnIdle, 300, "300", {}},
      {{"--on-idle", "5m", "--picture", "/p/a b.jpg"}, Kind::OnIdle, 300, "5m", "/p/a b.jpg"},
      {{"--picture", "x.png", "--on-idle", "3s"}, Kind::OnIdle, 3, "3s", "x.png"},
      {{"--add-to-autostart", "1h"}, Kind::AddToAutostart, 3600, "1h", {}},
      {{"--add-to-autostart", "30s", "--picture", "p.bmp"}, Kind::AddToAutostart, 30, "30s", "p.bmp"},
      {{"--remove-from-autostart"}, Kind::RemoveFromAutostart, 0, "", {}},
      {{"--on-idle", "5m", "--help"}, Kind::Help, 0, "", {}},
  };
  for (const Case& c : cases) {
    const ProgramRequest r = ReadCommandLine(c.arguments, nullptr);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(r.kind, c.kind) << what << ": " << r.error;
    EXPECT_EQ(r.idle_time.count(), c.idle_seconds) << what;
    EXPECT_EQ(r.idle_time_text, c.idle_time_text) << what;
    EXPECT_EQ(r.picture, c.picture) << what;
    // These forms pass nothing on to the saver; --picture travels in its own field.
    EXPECT_TRUE(r.saver_arguments.empty()) << what;
  }
}

// An idle time runs from 1s to 24h, so "0" and "-1" fall below the range, and "5 m" fails because
// nothing may stand between number and unit. Options that are valid alone are refused together,
// and so is --on-idle given twice. With --add-to-xscreensaver before --on-idle, the idle form
// still decides, and the earlier option is the one reported as unknown.
TEST(CommandLine, TheWatchersBadFormsEndWithStatus2) {
  const std::pair<Arguments, const char*> cases[] = {
      {{"--on-idle"}, "--on-idle needs an idle time (300, 30s, 5m, 1h)"},
      {{"--on-idle", "0"}, "\"0\" is not an idle time (1s to 24h: 300, 30s, 5m, 1h)"},
      {{"--on-idle", "5 m"}, "\"5 m\" is not an idle time (1s to 24h: 300, 30s, 5m, 1h)"},
      {{"--add-to-autostart", "-1"}, "\"-1\" is not an idle time (1s to 24h: 300, 30s, 5m, 1h)"},
      {{"--add-to-autostart"}, "--add-to-autostart needs an idle time (300, 30s, 5m, 1h)"},
      {{"--on-idle", "5m", "--picture"}, "--picture needs a file"},
      {{"--on-idle", "5m", "/p", "7"}, "unknown argument \"/p\" (with --on-idle: only --picture FILE)"},
      {{"--on-idle", "5m", "--on-idle", "6m"}, "unknown argument \"--on-idle\" (with --on-idle: only --picture FILE)"},
      {{"--on-idle", "5m", "--add-to-autostart", "6m"},
       "unknown argument \"--add-to-autostart\" (with --on-idle: only --picture FILE)"},
      {{"--add-to-xscreensaver", "--on-idle", "5m"},
       "unknown argument \"--add-to-xscreensaver\" (with --on-idle: only --picture FILE)"},
      {{"--remove-from-autostart", "--picture", "a.png"},
       "unknown argument \"--picture\" (with --remove-from-autostart: nothing else)"},
  };
  for (const auto& [arguments, error] : cases) {
    const ProgramRequest r = ReadCommandLine(arguments, nullptr);
    EXPECT_EQ(r.kind, Kind::Error) << ::testing::PrintToString(arguments);
    EXPECT_EQ(r.error, error);
    // The status is part of the result, so a caller can tell these errors from the other forms'
    // without reading the text.
    EXPECT_EQ(r.error_status, 2) << ::testing::PrintToString(arguments);
  }
  // Without this line, a change that gave every error status 2 would still pass the loop above.
  EXPECT_EQ(ReadCommandLine({"--window-id"}, nullptr).error_status, 1) << "the other forms' errors stay status 1";
}

// Each form is looked for as a piece of the text, with its placeholder where it takes a value, so
// order and layout may change freely. A new form has to be added to this list, or its absence from
// the usage text goes unnoticed.
TEST(CommandLine, UsageNamesEveryForm) {
  const std::string usage = Usage("vorlendaze");
  for (const char* form : {"/p WINDOW", "--root", "--window-id WINDOW", "--picture FILE", "--add-to-xscreensaver", "--help", "--version",
                           "--on-idle TIME", "--add-to-autostart TIME", "--remove-from-autostart"})
    EXPECT_NE(usage.find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace vorlendaze::command_line
