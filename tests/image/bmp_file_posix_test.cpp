// LoadBmpFile on what only POSIX systems have: a path through a file, pipes, and
// permissions that even root's tests can meet.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/image/bmp_file_fixture.h"

namespace vorlendaze::image::bmp {
namespace {

namespace fs = std::filesystem;
using BmpFilePosix = testing::BmpFileTest;

// The reason LoadBmpFile gives for path, found by an unprivileged process when this one
// runs as root (which file permissions do not stop).
std::string ReasonWithoutPrivileges(const fs::path& path) {
  if (::geteuid() != 0) {
    Bitmap32 bitmap;
    std::string reason;
    return LoadBmpFile(path, bitmap, reason) ? "loaded" : reason;
  }
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string reason = "could not drop privileges";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      Bitmap32 bitmap;
      if (LoadBmpFile(path, bitmap, reason)) reason = "loaded";
    }
    [[maybe_unused]] auto written = ::write(pipe_ends[1], reason.data(), reason.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, std::size_t(n));
  ::close(pipe_ends[0]);
  ::waitpid(child, nullptr, 0);
  return reason;
}

TEST_F(BmpFilePosix, PermissionDenied) {
  const fs::path path = Write("locked.bmp", OnePixel());
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(ReasonWithoutPrivileges(path), "permission denied");
}

TEST_F(BmpFilePosix, RefusesPipesAndPathsThroughFiles) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
  EXPECT_EQ(Refusal(dir_ / "pipe.bmp"), "not a regular file");
  EXPECT_EQ(Refusal(Write("plain", OnePixel()) / "x.bmp"), "no such file");
}

// Opened first, then looked at: nothing that is not a file is waited on or read, whether a
// writer holds the FIFO open (and never writes), a link leads there, or it is a device.
TEST_F(BmpFilePosix, RefusesWhatIsNotAFileWithoutWaitingOnIt) {
  const fs::path fifo = dir_ / "held.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  fs::create_symlink(fifo, dir_ / "link.bmp");
  for (const fs::path& path : {fifo, dir_ / "link.bmp", fs::path("/dev/zero"), fs::path("/dev/null")})
    EXPECT_EQ(Refusal(path), "not a regular file") << path;
  ::close(held);
}

// The file checked is the file read: a FIFO put in its place after the open changes nothing.
TEST_F(BmpFilePosix, ReadsTheFileThatWasOpened) {
  const fs::path path = Write("picture.bmp", OnePixel());
  BmpFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(path, reason)) << reason;
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::rename(dir_ / "fifo", path);
  Bitmap32 bitmap;
  ASSERT_TRUE(file.Picture().DecodeAll(bitmap, reason)) << reason;
  ASSERT_EQ(bitmap.PixelCount(), 1u);
  EXPECT_EQ(bitmap.Pixels()[0].R, 0x10);
}

}  // namespace
}  // namespace vorlendaze::image::bmp
