// The program in its display modes on a real X server, as a screen-saver host runs it: the
// test is the host (another client), owns the window the program draws into, sizes and
// destroys it, and signals the program. Pictures on screen are compared with the hue cycle's
// own pass states, bit for bit. Run with a real panel (tint2) when $VORLENDAZE_PANEL names it.
#include "x11_test_support.h"

#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/hue_cycle.h"
#include "tests/support/bmp_builder.h"

extern char** environ;

namespace vorlendaze::platform::x11::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The picture: odd sides, so centring rounds halves to even; colourful rows and columns, a
// grey stripe that must not move.
constexpr int kPictureWidth = 97;
constexpr int kPictureHeight = 61;

Bitmap32 TestPicture() {
  Bitmap32 picture;
  picture.SetSize(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    TRGB32* row = *picture.ScanLine(y);
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool grey = x >= 40 && x < 46;
      row[x] = grey ? TRGB32{128, 128, 128, 0}
                    : TRGB32{std::uint8_t(x * 2 + 30), std::uint8_t(y * 4), std::uint8_t(255 - x - y), 0};
    }
  }
  return picture;
}

std::vector<std::uint8_t> AsBmp(const Bitmap32& picture) {
  image::bmp::testing::BmpFields fields;
  fields.width = picture.Width();
  fields.height = picture.Height();
  const int row_bytes = (picture.Width() * 3 + 3) & ~3;
  for (int y = picture.Height() - 1; y >= 0; --y) {  // bottom-up
    const TRGB32* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) fields.pixels.insert(fields.pixels.end(), {row[x].B, row[x].G, row[x].R});
    fields.pixels.resize(fields.pixels.size() + std::size_t(row_bytes - picture.Width() * 3));
  }
  return image::bmp::testing::BuildBmp(fields);
}

// Every state the saver can show, by the passes since the picture was read: 0 (as read) to 71
// (passes 71, 142, ... re-read, so from the second cycle on 71 passes follow each read).
std::vector<Bitmap32> CycleStates(const Bitmap32& picture) {
  std::vector<Bitmap32> states{picture};
  for (int pass = 1; pass <= kRereadPeriod; ++pass) {
    states.push_back(states.back());
    HuePassLiteral(states.back());
  }
  return states;
}

constexpr int kNoState = -1;

std::int32_t Centred(std::int32_t outer, std::int32_t inner) {
  return std::int32_t(std::nearbyint(outer / 2.0 - inner / 2.0));
}

// The program, started with a command line and extra environment, its stderr kept.
class SaverProcess {
 public:
  SaverProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& stderr_file)
      : stderr_file_(stderr_file) {
    std::vector<std::string> args{VORLENDAZE_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environment);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("XSCREENSAVER_WINDOW=", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~SaverProcess() {
    if (Running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    return true;
  }
  // The exit status once it has ended within the time, else nothing.
  std::optional<int> WaitForExit(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Running();
    return status_;
  }
  void Signal(int number) { kill(pid_, number); }
  // The processor time it has used so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // past the name, which may hold spaces
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
      if (number >= 14) ticks += std::stod(field);  // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
  }
  std::string Stderr() const {
    std::ifstream in(stderr_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string stderr_file_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string Hex(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

class DisplayMode : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    char pattern[] = "/tmp/vorlendaze-display-mode.XXXXXX";
    dir_ = mkdtemp(pattern);
    picture_file_ = dir_ + "/holiday picture.bmp";
    const std::vector<std::uint8_t> bytes = AsBmp(picture_);
    std::ofstream(picture_file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (const char* panel = std::getenv("VORLENDAZE_PANEL")) panel_ = Window(std::strtoul(panel, nullptr, 0));
    if (panel_ != None) {
      ASSERT_EQ(MapState(panel_), IsViewable) << "the panel is not up";
    }
  }
  void TearDown() override {
    if (panel_ != None) {
      EXPECT_EQ(MapState(panel_), IsViewable) << "the panel was touched";
    }
    X11Test::TearDown();
    std::filesystem::remove_all(dir_);
  }

  std::unique_ptr<SaverProcess> Start(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment = {}) {
    return std::make_unique<SaverProcess>(arguments, environment, dir_ + "/stderr");
  }

  // A part of the window's pixels as 0xRRGGBB, row by row, each channel's bits as the
  // window's TrueColor visual holds them, at the top of its byte (see Reduced).
  std::vector<std::uint32_t> Capture(Window window, const Rect& part) {
    std::vector<std::uint32_t> pixels;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(desktop_, window, &attributes)) return pixels;
    const Visual& visual = *attributes.visual;
    channel_masks_ = {visual.red_mask, visual.green_mask, visual.blue_mask};
    XImage* image = XGetImage(desktop_, window, part.left, part.top, unsigned(part.Width()), unsigned(part.Height()),
                              AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        std::uint32_t rgb = 0;
        for (const unsigned long mask : channel_masks_) {
          const int bits = std::popcount(mask);
          rgb = rgb << 8 | std::uint32_t(((pixel & mask) >> std::countr_zero(mask)) << (8 - std::min(bits, 8)));
        }
        pixels.push_back(rgb);
      }
    XDestroyImage(image);
    return pixels;
  }
  // 0xRRGGBB as the last window captured can hold it: each channel's top bits.
  std::uint32_t Reduced(std::uint32_t rgb) const {
    std::uint32_t kept = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int bits = std::min(std::popcount(channel_masks_[std::size_t(channel)]), 8);
      kept |= (0xFFu << (8 - bits) & 0xFFu) << (16 - 8 * channel);
    }
    return rgb & kept;
  }

  // The cycle state (0..71) that `part` of the window shows with the picture at (left, top)
  // of the window, white all around it; kNoState when it shows anything else.
  int ShownState(Window window, const Rect& part, int left, int top, const std::vector<Bitmap32>* cycle = nullptr) {
    const std::vector<Bitmap32>& states = cycle ? *cycle : states_;
    const std::vector<std::uint32_t> shown = Capture(window, part);
    const auto at = [&](int x, int y) {
      return shown[std::size_t(y - part.top) * std::size_t(part.Width()) + std::size_t(x - part.left)];
    };
    if (shown.size() != std::size_t(part.Width()) * std::size_t(part.Height())) return kNoState;
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const bool in_picture = x >= left && x < left + kPictureWidth && y >= top && y < top + kPictureHeight;
        if (!in_picture && at(x, y) != Reduced(0xFFFFFF)) return kNoState;
      }
    for (std::size_t k = 0; k < states.size(); ++k) {
      bool same = true;
      for (int y = std::max(top, part.top); y < std::min(top + kPictureHeight, part.bottom) && same; ++y) {
        const TRGB32* row = states[k].Row(y - top);
        for (int x = std::max(left, part.left); x < std::min(left + kPictureWidth, part.right) && same; ++x) {
          const TRGB32 p = row[x - left];
          same = at(x, y) == Reduced(std::uint32_t(p.R) << 16 | std::uint32_t(p.G) << 8 | p.B);
        }
      }
      if (same) return int(k);
    }
    return kNoState;
  }

  // Waits until `part` of the window (default: all of a width × height window) shows `count`
  // different pass states, exactly, with the picture centred in width × height.
  ::testing::AssertionResult ShowsCycle(Window window, int width, int height, int count = 3,
                                        std::optional<Rect> part = std::nullopt,
                                        const std::vector<Bitmap32>* cycle = nullptr) {
    const int left = Centred(width, kPictureWidth), top = Centred(height, kPictureHeight);
    const Rect area = part.value_or(Rect{0, 0, width, height});
    std::vector<int> seen;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (int(seen.size()) < count) {
      if (Clock::now() > deadline)
        return ::testing::AssertionFailure() << "saw " << seen.size() << " pass states at (" << left << ", " << top
                                             << ") in a " << width << " x " << height << " window";
      const int state = ShownState(window, area, left, top, cycle);
      if (state != kNoState && std::find(seen.begin(), seen.end(), state) == seen.end()) seen.push_back(state);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return ::testing::AssertionSuccess();
  }

  // The host's first child (our window), waiting for one up to timeout_ms; None if none.
  Window ChildOf(Window host, int timeout_ms = 10000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      Window root = None, parent = None, *children = nullptr;
      unsigned int count = 0;
      XQueryTree(desktop_, host, &root, &parent, &children, &count);
      const Window child = count > 0 ? children[0] : None;
      if (children) XFree(children);
      if (child != None || Clock::now() >= deadline) return child;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool ChildrenGoneWithin(Window host, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (ChildOf(host, 0) != None) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::array<unsigned long, 3> channel_masks_{0xFF0000, 0xFF00, 0xFF};
  const Bitmap32 picture_ = TestPicture();
  const std::vector<Bitmap32> states_ = CycleStates(picture_);
  std::string dir_;
  std::string picture_file_;
  Window panel_ = None;
};

TEST_F(DisplayMode, WindowIdDrawsTheCycleCentredFollowsResizesAndEndsWithTheWindow) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
  EXPECT_TRUE(ShowsCycle(host, 320, 240)) << saver->Stderr();

  XResizeWindow(desktop_, host, 401, 300);
  XSync(desktop_, False);
  EXPECT_TRUE(ShowsCycle(host, 401, 300)) << "after growing";
  XResizeWindow(desktop_, host, 150, 90);
  XSync(desktop_, False);
  EXPECT_TRUE(ShowsCycle(host, 150, 90)) << "after shrinking";

  XDestroyWindow(desktop_, host);
  XSync(desktop_, False);
  EXPECT_EQ(saver->WaitForExit(10000), 0) << saver->Stderr();
  EXPECT_EQ(saver->Stderr(), "");
}

// A host's window put away (unmapped) shows nothing: the passes stop, and with them the use
// of the processor, until it is mapped again; then the cycle goes on.
TEST_F(DisplayMode, PausesWhileTheWindowIsUnmappedAndGoesOnWhenItIsMapped) {
  const Window host = MakeWindow(100, 50, 800, 600, true);
  auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
  ASSERT_TRUE(ShowsCycle(host, 800, 600)) << saver->Stderr();
  const double drawing_from = saver->CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double drawing = saver->CpuSeconds() - drawing_from;
  XUnmapWindow(desktop_, host);
  XSync(desktop_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double paused_from = saver->CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double paused = saver->CpuSeconds() - paused_from;
  std::printf("processor time over 3 s: %.2f s drawing, %.2f s unmapped\n", drawing, paused);
  EXPECT_LE(paused, 0.03) << "processor time while unmapped";
  XMapWindow(desktop_, host);
  XSync(desktop_, False);
  EXPECT_TRUE(ShowsCycle(host, 800, 600)) << "mapped again: " << saver->Stderr();
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->WaitForExit(5000), std::optional<int>(0));
  EXPECT_EQ(saver->Stderr(), "");
}

TEST_F(DisplayMode, RootDrawsIntoTheHostsWindowWhenNamedElseIntoTheRootWindow) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  for (const std::string& id : {Hex(host), std::to_string(host)}) {
    auto saver = Start({"--root", "--picture", picture_file_}, {"XSCREENSAVER_WINDOW=" + id});
    EXPECT_TRUE(ShowsCycle(host, 320, 240)) << "XSCREENSAVER_WINDOW=" << id << ": " << saver->Stderr();
    saver->Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10000), 0);
    EXPECT_TRUE(ChildrenGoneWithin(host, 2000)) << "something of it is left in the host";
  }
  {
    // A preview host passes --window-id as well: that window counts.
    const Window other = MakeWindow(500, 50, 200, 100, true);
    auto saver = Start({"--root", "--window-id", Hex(host), "--picture", picture_file_},
                       {"XSCREENSAVER_WINDOW=" + Hex(other)});
    EXPECT_TRUE(ShowsCycle(host, 320, 240)) << saver->Stderr();
    EXPECT_EQ(ChildOf(other, 0), None);
    saver->Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10000), 0);
  }
  XDestroyWindow(desktop_, host);

  // No XSCREENSAVER_WINDOW: the whole root window, under every other window (the panel too).
  const Window root = DefaultRootWindow(desktop_);
  const int width = DisplayWidth(desktop_, DefaultScreen(desktop_));
  const int height = DisplayHeight(desktop_, DefaultScreen(desktop_));
  const Window above = MakeWindow(0, 0, 40, 40, true);
  auto saver = Start({"--root", "--picture", picture_file_});
  // The picture and a margin around it: elsewhere the root holds the panel and that window.
  const int left = Centred(width, kPictureWidth), top = Centred(height, kPictureHeight);
  const Rect around{left - 5, top - 5, left + kPictureWidth + 5, top + kPictureHeight + 5};
  EXPECT_TRUE(ShowsCycle(root, width, height, 3, around)) << saver->Stderr();
  EXPECT_EQ(Capture(root, Rect{0, 0, 40, 40}), std::vector<std::uint32_t>(1600, 0)) << "the window above stays above";
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->WaitForExit(10000), 0);
  XDestroyWindow(desktop_, above);
}

TEST_F(DisplayMode, TerminationSignalsEndItWithStatusZero) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    auto saver = Start({"--window-id", std::to_string(host), "--picture", picture_file_});
    ASSERT_TRUE(ShowsCycle(host, 320, 240, 1)) << saver->Stderr();
    saver->Signal(number);
    EXPECT_EQ(saver->WaitForExit(10000), 0) << strsignal(number) << ": " << saver->Stderr();
    EXPECT_EQ(saver->Stderr(), "") << strsignal(number);
  }
}

// A display of its own in front of the test's X server: the first client's connection is held
// (connected, unanswered) until released, then relayed both ways. A program caught in the
// middle of connecting, whatever the machine's speed.
class HeldDisplay {
 public:
  HeldDisplay() {
    for (int number = 600; number < 700 && listener_ < 0; ++number) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      path_ = "/tmp/.X11-unix/X" + std::to_string(number);
      if (Bind(fd, path_) && listen(fd, 1) == 0) {
        listener_ = fd;
        name_ = ":" + std::to_string(number);
      } else {
        close(fd);
      }
    }
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    upstream_ = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1, display.find('.') - display.find(':') - 1);
    if (listener_ >= 0) relay_ = std::thread([this] { Relay(); });
  }
  ~HeldDisplay() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    if (listener_ >= 0) {
      close(listener_);
      unlink(path_.c_str());
    }
  }
  // For DISPLAY; empty when no display number was free.
  const std::string& Name() const { return name_; }
  bool WaitForClient(int timeout_ms) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!connected_ && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return connected_;
  }
  void Release() { released_ = true; }

 private:
  static bool Bind(int fd, const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return fd >= 0 && access(path.c_str(), F_OK) != 0 &&
           bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  void Relay() {
    int client = -1;
    while (!stop_ && client < 0) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 50) > 0) client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0) return;
    connected_ = true;
    while (!stop_ && !released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", upstream_.c_str());
    bool open = connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    char buffer[65536];
    while (open && !stop_) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(ends, 2, 50) <= 0) continue;
      for (int from = 0; from < 2 && open; ++from) {
        if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = read(ends[from].fd, buffer, sizeof buffer);
        open = got > 0;
        for (ssize_t sent = 0; open && sent < got;) {
          const ssize_t n = write(ends[1 - from].fd, buffer + sent, std::size_t(got - sent));
          open = n > 0;
          sent += n;
        }
      }
    }
    close(server);
    close(client);
  }

  int listener_ = -1;
  std::string path_, name_, upstream_;
  std::atomic<bool> connected_{false}, released_{false}, stop_{false};
  std::thread relay_;
};

// A host may end a mode the moment it started it (the user touched a key again): the handlers
// are in place before the program connects, and the signal waits for its window to close it.
TEST_F(DisplayMode, TerminationSignalWhileItConnectsEndsItWithStatusZero) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  for (const int delay_ms : {0, 1, 5, 10}) {
    HeldDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "no display number free";
    auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_}, {"DISPLAY=" + display.Name()});
    ASSERT_TRUE(display.WaitForClient(10000)) << saver->Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    saver->Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    display.Release();
    EXPECT_EQ(saver->WaitForExit(10000), 0) << "SIGTERM " << delay_ms << " ms into connecting: " << saver->Stderr();
    EXPECT_EQ(saver->Stderr(), "");
  }
  EXPECT_TRUE(ChildrenGoneWithin(host, 2000));
}

// Hosts of another visual than the default one: an ARGB window (compositing desktops make
// them), and windows on the server's other screens (in the suite a 16-bit one).
TEST_F(DisplayMode, DrawsIntoHostsOfAnyVisualDepthAndScreen) {
  struct Host {
    std::string what;
    int screen;
    Visual* visual;
    int depth;
  };
  std::vector<Host> hosts;
  XVisualInfo argb{};
  if (XMatchVisualInfo(desktop_, DefaultScreen(desktop_), 32, TrueColor, &argb))
    hosts.push_back({"a 32-bit ARGB window", DefaultScreen(desktop_), argb.visual, 32});
  else
    ADD_FAILURE() << "the server has no 32-bit visual";
  for (int screen = 0; screen < ScreenCount(desktop_); ++screen)
    if (screen != DefaultScreen(desktop_))
      hosts.push_back({"a window on screen " + std::to_string(screen) + " (depth " +
                           std::to_string(DefaultDepth(desktop_, screen)) + ")",
                       screen, DefaultVisual(desktop_, screen), DefaultDepth(desktop_, screen)});
  if (const char* screens = std::getenv("VORLENDAZE_EXPECT_SCREENS")) {
    EXPECT_EQ(ScreenCount(desktop_), std::atoi(screens));
  }
  for (const Host& h : hosts) {
    const Window root = RootWindow(desktop_, h.screen);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(desktop_, root, h.visual, AllocNone);
    const Window host = XCreateWindow(desktop_, root, 40, 30, 320, 240, 0, h.depth, InputOutput, h.visual,
                                      CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(desktop_, host);
    ASSERT_TRUE(WaitForMapState(host, IsViewable)) << h.what;  // a window manager maps it in its frame
    auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
    EXPECT_TRUE(ShowsCycle(host, 320, 240)) << h.what << ": " << saver->Stderr();
    if (h.depth == 32) {
      XImage* image = XGetImage(desktop_, host, 0, 0, 320, 240, AllPlanes, ZPixmap);
      ASSERT_NE(image, nullptr);
      int see_through = 0;
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) see_through += (XGetPixel(image, x, y) >> 24) != 0xFF;
      XDestroyImage(image);
      EXPECT_EQ(see_through, 0) << h.what << ": pixels whose alpha is not opaque";
    }
    saver->Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10000), 0) << h.what;
    EXPECT_EQ(saver->Stderr(), "") << h.what;
    XDestroyWindow(desktop_, host);
    XFreeColormap(desktop_, attributes.colormap);
    XSync(desktop_, False);
  }
}

TEST_F(DisplayMode, KeysPointerAndTaskbarStayTheHosts) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  WarpPointer(200, 150);
  auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
  ASSERT_TRUE(ShowsCycle(host, 320, 240, 1)) << saver->Stderr();
  // A host holds the keyboard and the pointer itself: both are free for it to take.
  EXPECT_EQ(XGrabKeyboard(desktop_, host, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
  XUngrabKeyboard(desktop_, CurrentTime);
  EXPECT_EQ(XGrabPointer(desktop_, host, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess);
  XUngrabPointer(desktop_, CurrentTime);
  for (const KeySym key : {XK_Escape, XK_Shift_L, XK_space}) {
    const KeyCode code = XKeysymToKeycode(desktop_, key);
    XTestFakeKeyEvent(desktop_, code, True, CurrentTime);
    XTestFakeKeyEvent(desktop_, code, False, CurrentTime);
  }
  for (int step = 0; step < 10; ++step) XTestFakeMotionEvent(desktop_, -1, 200 + 40 * step, 150 + 20 * step, CurrentTime);
  XSync(desktop_, False);
  EXPECT_TRUE(ShowsCycle(host, 320, 240, 2)) << "keys and the pointer end nothing";
  EXPECT_TRUE(saver->Running());
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->WaitForExit(10000), 0);
}

TEST_F(DisplayMode, WindowsThatCannotBeUsedFailInOneLine) {
  const Window gone = MakeWindow(0, 0, 10, 10, false);
  XDestroyWindow(desktop_, gone);
  XSetWindowAttributes attributes{};
  const Window input_only = XCreateWindow(desktop_, DefaultRootWindow(desktop_), 0, 0, 10, 10, 0, 0, InputOnly,
                                          CopyFromParent, 0, &attributes);
  XSync(desktop_, False);
  struct Case {
    std::vector<std::string> arguments;
    std::string xscreensaver_window;
    std::string says;
  };
  const Case cases[] = {
      {{"--window-id", Hex(gone)}, "", Hex(gone) + " is not a window"},
      {{"--window-id", Hex(input_only)}, "", Hex(input_only) + " is not a window"},
      {{"--window-id", "abc"}, "", "\"abc\" is not a window id"},
      {{"--window-id", "0"}, "", "\"0\" is not a window id"},
      {{"--window-id"}, "", "--window-id needs a window id"},
      {{"--root"}, "0xnope", "XSCREENSAVER_WINDOW=\"0xnope\" is not a window id"},
      {{"--root"}, std::to_string(gone), Hex(gone) + " is not a window"},
      {{"--root", "--picture"}, "", "--picture needs a file"},
      {{"--root", "/p"}, "", "unknown argument \"/p\""},
      // What a host passes is shown so that it stays one line on any terminal.
      {{"--window-id", "12\nx"}, "", "\"12\\nx\" is not a window id"},
      {{"--window-id", "0x\xFF\x85"}, "", "\"0x\\xff\\x85\" is not a window id"},
      {{"--root"}, "1\n2", "XSCREENSAVER_WINDOW=\"1\\n2\" is not a window id"},
      {{"--root"}, "0x1\xC2\x85" "2", "XSCREENSAVER_WINDOW=\"0x1\\u00852\" is not a window id"},
      {{"--root"}, "caf\xE9", "XSCREENSAVER_WINDOW=\"caf\\xe9\" is not a window id"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> environment;
    if (!c.xscreensaver_window.empty()) environment.push_back("XSCREENSAVER_WINDOW=" + c.xscreensaver_window);
    auto saver = Start(c.arguments, environment);
    std::string command;
    for (const std::string& a : c.arguments) command += a + " ";
    EXPECT_EQ(saver->WaitForExit(10000), 1) << command;
    const std::string error = saver->Stderr();
    EXPECT_NE(error.find(c.says), std::string::npos) << command << ": " << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << command << ": " << error;
  }
}

// What a window shows of dark text on white: how many pixels are which, and the edges of the
// dark ones.
struct TextShown {
  std::size_t dark = 0, white = 0, other = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // of the dark pixels; right, bottom exclusive

  // Dark text in the middle of a width x height window: white all around it (the corners
  // included), each side's white as wide as the other's give or take a glyph's own blank
  // rows and columns, and nothing but black and white.
  bool CentredIn(int width, int height) const {
    const auto balanced = [](int before, int after) { return std::abs(before - after) <= 8; };
    return dark > 100 && other == 0 && left >= 8 && top >= 8 && width - right >= 8 && height - bottom >= 8 &&
           balanced(left, width - right) && balanced(top, height - bottom);
  }
};

std::ostream& operator<<(std::ostream& out, const TextShown& t) {
  return out << t.dark << " dark, " << t.white << " white, " << t.other << " other pixels; the dark ones from (" << t.left
             << ", " << t.top << ") to (" << t.right << ", " << t.bottom << ")";
}

// A host shows a mode that ends with an error as crashed and nobody reads its log: a picture
// that cannot be shown is said in the window, dark text in the middle of white, laid out
// again when the window changes size, and on stderr once; the mode keeps running until the
// host ends it (a termination signal, or its window destroyed), with status 0.
TEST_F(DisplayMode, PictureThatCannotBeReadIsShownInTheWindowUntilTheHostEndsIt) {
  const auto shown_in = [this](Window host, int width, int height) {
    const std::vector<std::uint32_t> pixels = Capture(host, Rect{0, 0, width, height});
    TextShown t{0, 0, 0, width, height, 0, 0};
    for (int y = 0; y < height && pixels.size() == std::size_t(width) * std::size_t(height); ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        if (p == Reduced(0xFFFFFF)) {
          ++t.white;
        } else if (p == 0) {
          ++t.dark;
          t.left = std::min(t.left, x), t.top = std::min(t.top, y);
          t.right = std::max(t.right, x + 1), t.bottom = std::max(t.bottom, y + 1);
        } else {
          ++t.other;
        }
      }
    return t;
  };
  // The host is black until our white window with the dark text is over it.
  const auto shows_text = [&](Window host, int width, int height) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    TextShown t = shown_in(host, width, height);
    while (Clock::now() < deadline && !t.CentredIn(width, height)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      t = shown_in(host, width, height);
    }
    return t;
  };
  const std::string missing = dir_ + "/no such picture.bmp";
  for (const bool by_signal : {true, false}) {
    const char* how = by_signal ? "ended by SIGTERM" : "ended by its window destroyed";
    const Window host = MakeWindow(100, 50, 320, 240, true);
    auto saver = Start({"--window-id", Hex(host), "--picture", missing});
    TextShown t = shows_text(host, 320, 240);
    EXPECT_TRUE(t.CentredIn(320, 240)) << how << ": " << t;
    // Three lines of at most 50 characters (39 pixels high), so more than two lines' worth.
    EXPECT_GT(t.bottom - t.top, 26) << how << ": " << t;

    XResizeWindow(desktop_, host, 200, 300);
    XSync(desktop_, False);
    t = shows_text(host, 200, 300);
    EXPECT_TRUE(t.CentredIn(200, 300)) << how << ", after a resize: " << t;
    EXPECT_GT(t.bottom - t.top, 39) << how << ": 30 characters a line make four lines: " << t;

    EXPECT_FALSE(saver->WaitForExit(500)) << how << ": ended by itself";
    if (by_signal) {
      saver->Signal(SIGTERM);
    } else {
      XDestroyWindow(desktop_, host);
      XSync(desktop_, False);
    }
    EXPECT_EQ(saver->WaitForExit(10000), 0) << how;
    if (by_signal) {
      EXPECT_TRUE(ChildrenGoneWithin(host, 2000)) << how;
      XDestroyWindow(desktop_, host);
      XSync(desktop_, False);
    }
    const std::string error = saver->Stderr();
    EXPECT_NE(error.find("Cannot load picture \"" + missing + "\""), std::string::npos) << how << ": " << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << how << ": " << error;
  }
}

// A picture saved slowly in place (or briefly missing) is seen half written by a re-read: the
// mode keeps cycling the last picture, says why once, and shows the new one once it is whole.
TEST_F(DisplayMode, PictureReplacedSlowlyInPlaceKeepsCyclingAndShowsTheNewOneOnceWhole) {
  Bitmap32 mirrored = picture_;
  for (int y = 0; y < kPictureHeight; ++y) std::reverse(*mirrored.ScanLine(y), *mirrored.ScanLine(y) + kPictureWidth);
  const std::vector<Bitmap32> mirrored_states = CycleStates(mirrored);
  const Window host = MakeWindow(100, 50, 320, 240, true);
  auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
  ASSERT_TRUE(ShowsCycle(host, 320, 240, 2)) << saver->Stderr();

  const std::vector<std::uint8_t> bytes = AsBmp(mirrored);
  const auto write = [&](std::size_t count) {
    std::ofstream(picture_file_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
  };
  for (const std::size_t part : {std::size_t(0), std::size_t(30), bytes.size() / 2}) {
    write(part);
    // A re-read comes every 71 passes, at most 60 a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(ShowsCycle(host, 320, 240, 3)) << part << " bytes written: " << saver->Stderr();
    EXPECT_TRUE(saver->Running());
  }
  std::filesystem::remove(picture_file_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(ShowsCycle(host, 320, 240, 3)) << "missing: " << saver->Stderr();
  write(bytes.size());
  EXPECT_TRUE(ShowsCycle(host, 320, 240, 3, std::nullopt, &mirrored_states)) << "whole again: " << saver->Stderr();

  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->WaitForExit(10000), 0);
  const std::string error = saver->Stderr();
  EXPECT_NE(error.find("Cannot load picture \"" + picture_file_ + "\""), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

TEST_F(DisplayMode, LostConnectionIsAnErrorInOneLine) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  auto saver = Start({"--window-id", Hex(host), "--picture", picture_file_});
  ASSERT_TRUE(ShowsCycle(host, 320, 240, 1)) << saver->Stderr();
  const Window ours = ChildOf(host);
  ASSERT_NE(ours, None);
  XKillClient(desktop_, ours);
  XSync(desktop_, False);
  EXPECT_EQ(saver->WaitForExit(10000), 1);
  const std::string error = saver->Stderr();
  EXPECT_NE(error.find("lost the connection to the X server"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
