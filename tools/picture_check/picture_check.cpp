// picture_check FILE: reads FILE as the saver reads its Screensaver.bmp, all of its pixels, and
// prints "ok WIDTH HEIGHT" (status 0) or the reader's reason for refusing it (status 1). The
// Windows setup program asks it before a picture of the user's is put in place.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/pixels.h"
#include "image/opened_picture.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The file named on the command line, every character of it (Windows' argv is ANSI).
bool FileArgument(int argc, char** argv, std::filesystem::path& file) {
#ifdef _WIN32
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool given = wide != nullptr && count == 2 && argc == 2;
  if (given) file = std::filesystem::path(wide[1]);
  LocalFree(wide);
  return given;
#else
  if (argc != 2) return false;
  file = std::filesystem::path(argv[1]);
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path file;
  if (!FileArgument(argc, argv, file)) {
    std::fputs("usage: picture_check FILE.bmp\n", stderr);
    return 2;
  }
  std::string reason;
  const auto picture = vorlendaze::image::OpenBmpPicture(file, reason);
  vorlendaze::Bitmap32 pixels;
  if (picture == nullptr ||
      !picture->Decode({0, 0, picture->Width(), picture->Height()}, pixels, reason)) {
    std::printf("%s\n", reason.c_str());
    return 1;
  }
  std::printf("ok %d %d\n", int(picture->Width()), int(picture->Height()));
  return 0;
}
