// One show mode per session and display: the lock a second one finds taken, where it is kept
// without a runtime folder, and what is no lock of ours.
#include "programs/linux/show_mode_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace vorlendaze::show_mode_lock {
namespace {

struct Show {
  Desktop desktop;
  const char* wayland;
  const char* x;
};

// Whether another process may show now (a lock is the process's own to take again).
bool AnotherMayShow(const char* runtime, const Show& show) {
  const pid_t child = fork();
  if (child == 0) _exit(MayShow(show.desktop, runtime, unsigned(getuid()), show.wayland, show.x) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ShowModeLock, ASecondShowModeOfTheSameDisplayMayNotShow) {
  struct Case {
    const char* what;
    Show first, second;
    bool second_may;
  } const cases[] = {
      {"the same X display", {Desktop::X11, nullptr, ":5"}, {Desktop::X11, "wayland-1", ":5"}, false},
      {"another X display", {Desktop::X11, nullptr, ":5"}, {Desktop::X11, nullptr, ":6"}, true},
      {"the same compositor", {Desktop::Wayland, "wayland-1", ":5"}, {Desktop::Wayland, "wayland-1", nullptr}, false},
      {"libwayland's default socket", {Desktop::Wayland, nullptr, nullptr}, {Desktop::Wayland, "wayland-0", nullptr}, false},
      {"another compositor", {Desktop::Wayland, "wayland-1", nullptr}, {Desktop::Wayland, "wayland-2", nullptr}, true},
      {"Xwayland beside its compositor", {Desktop::Wayland, "wayland-1", ":5"}, {Desktop::X11, "wayland-1", ":5"}, true},
      {"a display name is no path", {Desktop::Wayland, "wayland-1", nullptr}, {Desktop::Wayland, "../x/wayland-1", nullptr}, true},
  };
  for (const Case& c : cases) {
    const testing::TempFolder runtime;
    const std::string folder = runtime.Path().string();
    // The first show mode holds its lock while it lives: a child that waits to be ended.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    if (first == 0) {
      const char held = MayShow(c.first.desktop, folder.c_str(), unsigned(getuid()), c.first.wayland, c.first.x) ? 1 : 0;
      (void)!write(ready[1], &held, 1);
      pause();
      _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(held) << c.what;
    EXPECT_EQ(AnotherMayShow(folder.c_str(), c.second), c.second_may) << c.what;
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(AnotherMayShow(folder.c_str(), c.second)) << c.what << ": a lock left by an ended show mode";
  }
}

// Without a runtime folder the lock is in /tmp under the user's id; a file there of another
// owner (one that could hold it to keep our saver from ever showing) is no lock of ours.
TEST(ShowModeLock, WithoutARuntimeFolderTheLockIsTheUsersOwnInTmp) {
  const std::string display = ":vorlendaze-test-" + std::to_string(getpid());
  const std::string path = "/tmp/vorlendaze-" + std::to_string(getuid()) + "-show-x11-" + display + ".lock";
  std::filesystem::remove(path);
  const Show show{Desktop::X11, nullptr, display.c_str()};
  for (const char* runtime : {static_cast<const char*>(nullptr), "relative/folder"}) {
    ASSERT_TRUE(AnotherMayShow(runtime, show));
    EXPECT_TRUE(std::filesystem::exists(path));
    const int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(AnotherMayShow(runtime, show)) << "held by another show mode of the user";
    close(fd);
  }
  if (getuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    const int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(AnotherMayShow(nullptr, show)) << "another user's file";
    close(fd);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vorlendaze::show_mode_lock
