// The Wayland backend as the promises suite drives it, on the headless sway the test's script
// started: the user's pointer is a virtual pointer (wayland_virtual_pointer, a child fed
// positions), the user's keys come from wtype, and the screen is read back with grim. Wayland
// has no taskbar to hide and no other programs' windows to embed into; the suite skips what
// the backend's capabilities say it cannot do, so those are never asked for.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/wayland/wayland_factory.h"
#include "tests/backend/backend_driver.h"

namespace vorlendaze::platform::testing {
namespace {

// A child process with its standard input and output piped to us.
class Child {
 public:
  explicit Child(const std::string& command) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = fdopen(to_child[1], "w");
    out_ = fdopen(from_child[0], "r");
  }
  ~Child() {
    std::fclose(in_);  // the end of its input ends it
    std::fclose(out_);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  std::string ReadLine() {
    char line[256] = {};
    if (std::fgets(line, sizeof line, out_) == nullptr) return "";
    return line;
  }
  // Writes a line and reads the child's answer line.
  std::string Ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
    return ReadLine();
  }

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string("the Wayland promises suite needs $") + name);
  return value;
}

class WaylandDriver : public BackendDriver {
 public:
  WaylandDriver()
      : width_(std::stoi(Env("VORLENDAZE_OUTPUT_WIDTH"))),
        height_(std::stoi(Env("VORLENDAZE_OUTPUT_HEIGHT"))),
        pointer_(Env("VORLENDAZE_VIRTUAL_POINTER") + " " + std::to_string(width_) + " " + std::to_string(height_)) {
    // The seat has its pointer before the backend looks at the seat.
    if (pointer_.ReadLine().rfind("ready", 0) != 0) throw std::runtime_error("no virtual pointer");
    std::string error;
    backend_ = wayland::MakeWaylandBackend(error);
    if (!backend_) throw std::runtime_error(error);
  }

  platform::Backend& Backend() override { return *backend_; }
  void MovePointer(Point screen) override {
    if (pointer_.Ask(std::to_string(screen.x) + " " + std::to_string(screen.y)).rfind("ok", 0) != 0)
      throw std::runtime_error("the virtual pointer did not move");
  }
  void PressKey() override {
    // In the background: the suite pumps meanwhile, so the backend takes the keyboard wtype
    // adds to the seat before the key goes down.
    if (std::system("wtype -s 300 -k a &") != 0) throw std::runtime_error("wtype failed");
  }
  NativeHandle MakeHost(const Rect&) override { return 0; }
  void ShowHost(NativeHandle, bool) override {}
  void DestroyHost(NativeHandle) override {}
  bool TaskbarOnScreen() override { return true; }
  std::uint32_t ScreenPixel(Point screen) override {
    const std::string command =
        "grim -g '" + std::to_string(screen.x) + "," + std::to_string(screen.y) + " 1x1' -t ppm - 2>/dev/null";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> grim(popen(command.c_str(), "r"), pclose);
    if (!grim) return 0;
    // P6, the size, the depth, then three bytes.
    char header[64];
    for (int line = 0; line < 3; ++line)
      if (std::fgets(header, sizeof header, grim.get()) == nullptr) return 0;
    unsigned char rgb[3] = {};
    if (std::fread(rgb, 1, 3, grim.get()) != 3) return 0;
    return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
  }

 private:
  int width_, height_;
  Child pointer_;
  std::unique_ptr<platform::Backend> backend_;
};

}  // namespace

std::unique_ptr<BackendDriver> MakeBackendDriver() { return std::make_unique<WaylandDriver>(); }

}  // namespace vorlendaze::platform::testing
