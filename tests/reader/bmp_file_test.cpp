// LoadBmpFile: the file system's refusals, and the sample picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/bmp/bmp_reader.h"
#include "tests/reader/bmp_builder.h"

namespace vorlendaze::bmp {
namespace {

namespace fs = std::filesystem;

// Checks LoadBmpFile on real files: what it loads, and the exact reason it gives for each path it
// refuses. Each test gets a temporary directory named after the process id, so test processes
// running at once don't share one. Tests put bytes there with Write and pass the path to the
// loader, mostly through Refusal, which also checks that a failed load leaves the bitmap empty.
// The permission test may need a child process, because root can read a file whatever its mode.
class BmpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorlendaze-bmp-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Most tests never create locked.bmp; the error code keeps its absence from throwing here.
    fs::permissions(dir_ / "locked.bmp", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return path;
  }
  std::string Refusal(const fs::path& path) {
    Bitmap32 bitmap;
    std::string reason;
    EXPECT_FALSE(LoadBmpFile(path, bitmap, reason)) << path;
    EXPECT_TRUE(bitmap.Empty());
    return reason;
  }
  fs::path dir_;
};

std::vector<std::uint8_t> OnePixel() {
  testing::BmpSpec spec;
  // Blue comes first: ReadsAFile gets 0x30 back as B and 0x10 as R.
  spec.pixels = {0x30, 0x20, 0x10, 0};
  return testing::BuildBmp(spec);
}

TEST_F(BmpFile, ReadsAFile) {
  Bitmap32 bitmap;
  std::string reason;
  ASSERT_TRUE(LoadBmpFile(Write("one.bmp", OnePixel()), bitmap, reason)) << reason;
  ASSERT_EQ(bitmap.PixelCount(), 1u);
  EXPECT_EQ(bitmap.Pixels()[0].R, 0x10);
  EXPECT_EQ(bitmap.Pixels()[0].B, 0x30);
}

TEST_F(BmpFile, ReadsTheSamplePicture) {
  Bitmap32 bitmap;
  std::string reason;
  ASSERT_TRUE(LoadBmpFile(VORLENDAZE_SAMPLE_BMP, bitmap, reason)) << reason;
  EXPECT_GT(bitmap.Width(), 0);
  EXPECT_GT(bitmap.Height(), 0);
}

TEST_F(BmpFile, FileSystemRefusals) {
  EXPECT_EQ(Refusal(dir_ / "missing.bmp"), "no such file");
  EXPECT_EQ(Refusal(dir_ / "missing" / "x.bmp"), "no such file");
  // Here a regular file stands where a directory should, a different system error from a missing
  // name, yet the same reason is expected.
  EXPECT_EQ(Refusal(Write("plain", OnePixel()) / "x.bmp"), "no such file");
  EXPECT_EQ(Refusal(dir_), "is a directory");
  // Nothing writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
  EXPECT_EQ(Refusal(dir_ / "pipe.bmp"), "not a regular file");
  EXPECT_EQ(Refusal(Write("empty.bmp", {})), "empty file");
  EXPECT_EQ(Refusal(Write("text.bmp", {'h', 'e', 'l', 'l', 'o'})), "not a BMP file");
}

TEST_F(BmpFile, RefusesAFileTooLargeBeforeReadingIt) {
  const fs::path path = Write("huge.bmp", OnePixel());
  // Sparse: no disk space used, and nothing is read when the size alone refuses it.
  fs::resize_file(path, (std::uintmax_t{1} << 31) + (std::uintmax_t{17} << 20));
  // The size is 2147483648 + 17825792 = 2165309440 bytes, 17 MiB past the limit.
  EXPECT_EQ(Refusal(path), "file too large (a bitmap is below 2 GiB)");
}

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
    // The group goes first: once setuid has given up root, setgid would be refused.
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
  // Reading ends when the child exits, as the parent has already closed its own write end.
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, std::size_t(n));
  ::close(pipe_ends[0]);
  ::waitpid(child, nullptr, 0);
  return reason;
}

TEST_F(BmpFile, PermissionDenied) {
  const fs::path path = Write("locked.bmp", OnePixel());
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(ReasonWithoutPrivileges(path), "permission denied");
}

}  // namespace
}  // namespace vorlendaze::bmp
