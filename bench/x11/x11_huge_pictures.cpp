// What a picture far larger than the display costs the saver: peak memory, time to the first
// paint, and how soon a key ends it while it keeps re-reading the file.
//   x11_huge_pictures make FOLDER          writes the three pictures into FOLDER
//   x11_huge_pictures run SAVER PICTURE    runs the saver (a copy beside PICTURE, named
//                                          Screensaver.bmp) on $DISPLAY and prints the figures
// The pictures: a 23000 × 23000 RLE8 file of about 506 KiB, a 23000 × 23000 1-bit file of
// 66 MB, and an 8000 × 8000 24-bit photo-like picture (smooth, hundreds of thousands of
// colours) of 192 MB.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image/bmp/bmp_headers.h"

namespace {

namespace bmp = vorlendaze::image::bmp;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::uint32_t> Rainbow(int entries) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < entries; ++i) {
    const double a = 6.2831853 * i / entries;
    const auto channel = [&](double phase) { return std::uint32_t(127.5 + 127.5 * std::sin(a + phase)); };
    p.push_back(channel(0) << 16 | channel(2.1) << 8 | channel(4.2));
  }
  return p;
}

void MakeRle8(const fs::path& path) {
  const int size = 23000;
  std::vector<std::uint8_t> stream;
  for (int row = 0; row < size; ++row) {
    // Every ninth row painted in runs of 255, the others empty: stripes on screen, a stream
    // just large enough for the reader's bound of 1024 pixels per stream byte.
    if (row % 9 == 0 || row < 40) {
      for (int x = 0; x < size; x += 255) {
        stream.push_back(std::uint8_t(std::min(255, size - x)));
        stream.push_back(std::uint8_t((x / 255 + row / 9) % 256));
      }
    }
    stream.push_back(0);
    stream.push_back(0);
  }
  stream.push_back(0);
  stream.push_back(1);
  std::ofstream out(path, std::ios::binary);
  const auto head = bmp::BmpHeaders(size, size, 8, 1, Rainbow(256), stream.size());
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
}

void MakeOneBit(const fs::path& path) {
  const int size = 23000;
  const std::size_t stride = (size + 31) / 32 * 4;
  std::ofstream out(path, std::ios::binary);
  const std::vector<std::uint32_t> palette{0x2040E0, 0xF08020};
  const auto head = bmp::BmpHeaders(size, size, 1, 0, palette, std::uint64_t(stride) * size);
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  std::vector<std::uint8_t> row(stride);
  for (int y = 0; y < size; ++y) {
    for (std::size_t i = 0; i < stride; ++i) row[i] = ((y / 40 + int(i) / 5) % 2) ? 0xF0 : 0x3C;
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
}

void MakePhoto(const fs::path& path) {
  const int size = 8000;
  const std::size_t stride = std::size_t(size) * 3;
  std::ofstream out(path, std::ios::binary);
  const auto head = bmp::BmpHeaders(size, size, 24, 0, {}, std::uint64_t(stride) * size);
  out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  std::vector<std::uint8_t> row(stride);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      row[3 * std::size_t(x)] = std::uint8_t(127.5 + 127 * std::sin(x * 0.0021 + y * 0.0013));
      row[3 * std::size_t(x) + 1] = std::uint8_t((x * 7 + y * 3) / 110 % 256);
      row[3 * std::size_t(x) + 2] = std::uint8_t(127.5 + 127 * std::cos(y * 0.0017 - x * 0.0009));
    }
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
}

// Whether the 32 × 32 pixels at the display's centre show some colour that is neither the
// window's white nor `other` (what the screen showed before).
bool CentreShowsAPicture(Display* display, unsigned long white, unsigned long other) {
  const int screen = DefaultScreen(display);
  XImage* image = XGetImage(display, RootWindow(display, screen), DisplayWidth(display, screen) / 2 - 16,
                            DisplayHeight(display, screen) / 2 - 16, 32, 32, AllPlanes, ZPixmap);
  if (!image) return false;
  bool shown = false;
  for (int y = 0; y < 32 && !shown; ++y)
    for (int x = 0; x < 32 && !shown; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shown = pixel != white && pixel != other;
    }
  XDestroyImage(image);
  return shown;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int Run(const fs::path& saver, const fs::path& picture) {
  const fs::path folder = fs::temp_directory_path() / ("vorlendaze-huge-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(saver, folder / "vorlendaze", fs::copy_options::overwrite_existing);
  fs::create_symlink(fs::absolute(picture), folder / "Screensaver.bmp");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_huge_pictures: cannot open display\n");
    return 1;
  }
  const unsigned long white = WhitePixel(display, DefaultScreen(display));
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 100, 100);
  // Nothing but the root window's black is on this display before the saver starts.
  const unsigned long before = BlackPixel(display, DefaultScreen(display));
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const std::string program = (folder / "vorlendaze").string();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // First paint: the centre shows some colour of the picture.
  double first_paint = -1;
  while (Seconds(start) < 60) {
    if (CentreShowsAPicture(display, white, before)) {
      first_paint = Seconds(start);
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "x11_huge_pictures: the saver ended before painting\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Let it cycle and re-read for a while (a re-read every 71 passes), then press a key.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const KeyCode key = XKeysymToKeycode(display, XK_Shift_L);
  const Clock::time_point pressed = Clock::now();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, WNOHANG, &usage) != child) {
    if (Seconds(pressed) > 60) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double to_exit = Seconds(pressed);
  std::printf("%s: peak memory %.1f MiB, first paint after %.3f s, ended %.3f s after the key (status %d)\n",
              picture.filename().c_str(), double(usage.ru_maxrss) / 1024.0, first_paint, to_exit,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  XCloseDisplay(display);
  fs::remove_all(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 3) {
    const fs::path folder = argv[2];
    fs::create_directories(folder);
    MakeRle8(folder / "rle8-23000.bmp");
    MakeOneBit(folder / "1bit-23000.bmp");
    MakePhoto(folder / "photo-8000.bmp");
    return 0;
  }
  if (mode == "run" && argc == 4) return Run(argv[2], argv[3]);
  std::fprintf(stderr, "usage: x11_huge_pictures make FOLDER | run SAVER PICTURE\n");
  return 2;
}
