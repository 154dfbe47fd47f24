// The desktop as the backend sees it: the primary display among several monitors, the
// pointer in its coordinates, the window's names, the program's path; and the ways the
// connection can be missing or break, run in a stand-in saver process.
#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>


namespace vorlendaze::platform::x11::testing {
namespace {

using Desktop = X11Test;

// A second monitor, primary, whose top-left is not the root's: (200, 100), 800 × 600.
class PrimaryMonitor : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // Zero outputs make the monitor a plain rectangle of the root window, tied to no real
    // connector, so it can be placed anywhere on any server.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(desktop_, 0);
    monitor->name = XInternAtom(desktop_, "VORLENDAZE_TEST", False);
    monitor->primary = True;
    // The corner is away from (0, 0) so that root and screen coordinates differ; with a corner at
    // the origin, a forgotten offset would go unnoticed.
    monitor->x = 200, monitor->y = 100, monitor->width = 800, monitor->height = 600;
    monitor->mwidth = 211, monitor->mheight = 158;
    XRRSetMonitor(desktop_, DefaultRootWindow(desktop_), monitor);
    XRRFreeMonitors(monitor);
    // The backend connects separately, and the server keeps no order between two connections:
    // without this round trip it could read the monitor list before the request is carried out.
    XSync(desktop_, False);
  }
  void TearDown() override {
    // A monitor set through RandR belongs to the server and would outlive this client, moving the
    // origin for later tests. It is deleted by its name's atom while desktop_ is still in use,
    // before the base class tears down.
    XRRDeleteMonitor(desktop_, DefaultRootWindow(desktop_), XInternAtom(desktop_, "VORLENDAZE_TEST", False));
    XSync(desktop_, False);
    X11Test::TearDown();
  }
};

TEST_F(PrimaryMonitor, ScreenCoordinatesStartAtThePrimaryMonitor) {
  X11Backend backend{Connect()};
  EXPECT_EQ(backend.PrimaryDisplaySize(), (Size{800, 600}));
  // Root coordinates: 250 - 200 = 50 and 130 - 100 = 30 from the primary's corner.
  WarpPointer(250, 130);
  EXPECT_EQ(backend.CursorPos(), (Point{50, 30}));
  // Placed at root (300, 300), which is (100, 200) on screen; the 40 x 40 size then gives right
  // 140 and bottom 240.
  const Window host = MakeWindow(300, 300, 40, 40, true);
  EXPECT_EQ(backend.GetWindowRect(host), (Rect{100, 200, 140, 240}));

  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 100, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, true);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  // Asked over the test's own connection, so the answer is what the server holds, in root
  // coordinates. The window was created as 100 x 100 but must now fill the primary, whose screen
  // origin (0, 0) is root (200, 100).
  XWindowAttributes attributes{};
  XGetWindowAttributes(desktop_, Window(backend.HandleOf(window)), &attributes);
  EXPECT_EQ((std::array<int, 4>{attributes.x, attributes.y, attributes.width, attributes.height}),
            (std::array<int, 4>{200, 100, 800, 600}));
}

// Monitors that a client sets or deletes through RandR come with no event at all: within a
// second the backend lists them (screen coordinates from the primary's corner) and tells the
// main window; a new primary moves the windows with the coordinates.
TEST_F(Desktop, MonitorsSetAndDeletedAreToldOfWithinASecond) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 100, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  // Takes the rectangle in root coordinates. The millimetre sizes are nominal, a quarter of the
  // pixels: 300 wide gives 75.
  const auto set_monitor = [&](const char* name, bool primary, Rect at) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(desktop_, 0);
    monitor->name = XInternAtom(desktop_, name, False);
    monitor->primary = primary;
    monitor->x = at.left, monitor->y = at.top, monitor->width = at.Width(), monitor->height = at.Height();
    monitor->mwidth = at.Width() / 4, monitor->mheight = at.Height() / 4;
    XRRSetMonitor(desktop_, DefaultRootWindow(desktop_), monitor);
    XRRFreeMonitors(monitor);
    XSync(desktop_, False);
  };
  const auto delete_monitor = [&](const char* name) {
    XRRDeleteMonitor(desktop_, DefaultRootWindow(desktop_), XInternAtom(desktop_, name, False));
    XSync(desktop_, False);
  };
  // Looks for exact bounds in screen coordinates and, if they are missing, puts what was listed
  // into the failure message.
  const auto listed = [&](const Rect& bounds) {
    std::string seen;
    for (const Monitor& monitor : backend.Monitors()) {
      if (monitor.bounds == bounds) return ::testing::AssertionSuccess();
      seen += " " + std::to_string(monitor.bounds.left) + "," + std::to_string(monitor.bounds.top) + " " +
              std::to_string(monitor.bounds.Width()) + "x" + std::to_string(monitor.bounds.Height());
    }
    return ::testing::AssertionFailure() << "the monitors are" << seen;
  };
  // Clears everything heard, so a later call cannot succeed on an earlier change's event. Each
  // change below is therefore followed by its own call before the next one is made.
  const auto told = [&] {
    const bool heard = PumpUntil(backend, [&] { return events.Count("displays changed") > 0; }, 1000);
    events.heard.clear();
    return heard;
  };
  const auto origin = [&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(desktop_, Window(backend.HandleOf(window)), &attributes);
    return Point{attributes.x, attributes.y};
  };

  // With no primary set by the test yet, screen and root coordinates agree, so the same rectangle
  // is expected back.
  set_monitor("VORLENDAZE_SIDE", false, Rect{900, 100, 1200, 500});
  EXPECT_TRUE(told()) << "a monitor set";
  EXPECT_TRUE(listed(Rect{900, 100, 1200, 500}));
  set_monitor("VORLENDAZE_PRIMARY", true, Rect{200, 100, 800, 700});
  EXPECT_TRUE(told()) << "a new primary";
  // The primary comes first in the list, at the origin: 800 - 200 and 700 - 100 give 600 x 600.
  // The refresh rate is taken from the result itself, so it is not checked here.
  EXPECT_EQ(backend.Monitors().front(), (Monitor{Rect{0, 0, 600, 600}, backend.Monitors().front().refresh_hz, 1, true}));
  // The side monitor has not moved on the root, but is now counted from (200, 100): 900 - 200 =
  // 700, 100 - 100 = 0, 1200 - 200 = 1000, 500 - 100 = 400.
  EXPECT_TRUE(listed(Rect{700, 0, 1000, 400}));
  // Makes the server process what the backend has sent, such as a move of the window, before
  // origin() asks over the other connection.
  XSync(backend.XDisplay(), False);
  EXPECT_EQ(origin(), (Point{200, 100})) << "the window keeps its screen coordinates";
  delete_monitor("VORLENDAZE_SIDE");
  EXPECT_TRUE(told()) << "a monitor deleted";
  EXPECT_FALSE(listed(Rect{700, 0, 1000, 400}));
  delete_monitor("VORLENDAZE_PRIMARY");
  EXPECT_TRUE(told()) << "the primary deleted";
  EXPECT_EQ(backend.PrimaryDisplaySize(),
            (Size{DisplayWidth(desktop_, DefaultScreen(desktop_)), DisplayHeight(desktop_, DefaultScreen(desktop_))}));
  // The last told() emptied the record, so an event counted here would be a repeat without a
  // change.
  PumpFor(backend, 600);
  EXPECT_EQ(events.Count("displays changed"), 0u) << "nothing changed since";
}

TEST_F(Desktop, WithoutAPrimaryMonitorTheDisplayIsTheWholeScreen) {
  X11Backend backend{Connect()};
  EXPECT_EQ(backend.PrimaryDisplaySize(),
            (Size{DisplayWidth(desktop_, DefaultScreen(desktop_)), DisplayHeight(desktop_, DefaultScreen(desktop_))}));
  WarpPointer(17, 23);
  EXPECT_EQ(backend.CursorPos(), (Point{17, 23}));
}

TEST_F(Desktop, WindowIsUnmanagedAndNamedByItsCaption) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 100, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  const Window xid = Window(backend.HandleOf(window));
  XSync(backend.XDisplay(), False);  // created, as far as the server is concerned
  XWindowAttributes attributes{};
  XGetWindowAttributes(desktop_, xid, &attributes);
  // Override-redirect is what keeps a window manager from framing, moving or resizing the window.
  EXPECT_TRUE(attributes.override_redirect);
  char* name = nullptr;
  // XFetchName reads the older WM_NAME property; _NET_WM_NAME, read below, is the UTF-8 one that
  // desktops prefer. Both must carry the caption.
  ASSERT_TRUE(XFetchName(desktop_, xid, &name));
  EXPECT_STREQ(name, "Form6");
  XFree(name);
  XTextProperty utf8{};
  ASSERT_TRUE(XGetTextProperty(desktop_, xid, &utf8, XInternAtom(desktop_, "_NET_WM_NAME", False)));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8.value), utf8.nitems), "Form6");
  XFree(utf8.value);
}

TEST_F(Desktop, ProgramPathIsTheRunningExecutable) {
  X11Backend backend{Connect()};
  // The backend runs inside the test process, so the expected path is the test's own binary, with
  // the /proc link resolved.
  EXPECT_EQ(backend.ProgramPath(), std::filesystem::canonical("/proc/self/exe"));
}

// Runs the stand-in saver with `environment` prefixed (sh syntax); its exit status and the
// first line it printed.
struct Finished {
  int status = -1;
  std::string output;
};
// The prefix goes straight before the program, so both "NAME=value" and "env -u NAME" work. Stderr
// is merged into the pipe because the messages looked for are errors, and lines are gathered until
// end of file before pclose collects the status. A failed popen or an abnormal end leaves -1.
Finished RunStandIn(const std::string& environment, const std::string& arguments = "") {
  const std::string command = environment + " " + STAND_IN_SAVER + " " + arguments + " 2>&1";
  Finished run;
  FILE* pipe = popen(command.c_str(), "r");
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe)) run.output += line;
  const int status = pipe ? pclose(pipe) : -1;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(Desktop, WithoutADisplayTheProgramSaysSoAndExits1) {
  const Finished unset = RunStandIn("env -u DISPLAY");
  EXPECT_EQ(unset.status, 1);
  EXPECT_NE(unset.output.find("cannot open display"), std::string::npos) << unset.output;
  const Finished unreachable = RunStandIn("DISPLAY=:4095");
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_NE(unreachable.output.find("cannot open display \":4095\""), std::string::npos) << unreachable.output;
}

// The stand-in saver running in show mode, started from the test.
class StandIn : public X11Test {
 protected:
  // Blocks until the saver prints its "shown" line, so callers can check the desktop right
  // afterwards. With exec the saver replaces the shell, and pclose reports the saver's own status.
  void Start() {
    pipe_ = popen((std::string("exec ") + STAND_IN_SAVER).c_str(), "r");
    ASSERT_NE(pipe_, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe_), nullptr);
    ASSERT_EQ(std::sscanf(line, "shown %lu", &window_), 1) << line;
  }
  // Blocks until the saver ends, and closes the pipe, so it is called once per Start. Death by a
  // signal gives -1, which sets it apart from an orderly exit with 0 or 1.
  int Wait() {
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t Pid() {
    // The saver is the only child of ours with that window: ask the server who owns it.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    XGetWindowProperty(desktop_, window_, XInternAtom(desktop_, "_NET_WM_PID", False), 0, 1, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    // Xlib hands out 32-bit property items as longs, even where a long has 64 bits, hence the
    // cast. A missing property leaves the pid at 0.
    if (data && count == 1) pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }
  FILE* pipe_ = nullptr;
  unsigned long window_ = 0;
};

TEST_F(StandIn, SigtermEndsShowModeCleanlyWithThePanelBack) {
  // The panel has to be up before the saver starts, so that the saver finds it and the unmapping
  // can be seen.
  const Window dock = MakeDock(true);
  Start();
  ASSERT_EQ(MapState(dock), IsUnmapped);
  const pid_t pid = Pid();
  // kill with pid 0 would signal the test's whole process group, so the test stops here if no
  // owner was found.
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(), 0);
  // Checked without waiting: after an orderly end the panel must be back by the time the process
  // has exited.
  EXPECT_EQ(MapState(dock), IsViewable);
}

TEST_F(StandIn, LosingTheConnectionEndsTheProgramAndMapsThePanelAgain) {
  const Window dock = MakeDock(true);
  Start();
  ASSERT_EQ(MapState(dock), IsUnmapped);
  XKillClient(desktop_, window_);  // what xkill does
  XSync(desktop_, False);
  EXPECT_EQ(Wait(), 1);
  // The saver's connection was cut, so the mapping cannot come over it and may finish after the
  // exit; this check therefore waits, unlike the one after SIGTERM.
  EXPECT_TRUE(WaitForMapState(dock, IsViewable));
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
