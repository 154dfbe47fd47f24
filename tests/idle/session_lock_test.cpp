// One watcher per session and display: the lock a second one finds taken.
#include "programs/linux/idle/session_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_files.h"

namespace vorlendaze::idle {
namespace {

// Whether another process could take the lock now (a lock is the process's own to take again).
bool AnotherProcessTakes(const std::string& runtime, const char* wayland, const char* x) {
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    _exit(TakeSessionLock(runtime.c_str(), wayland, x, error) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SessionLock, ASecondWatcherOfTheSameDisplayIsRefused) {
  const testing::TempFolder runtime;
  const std::string folder = runtime.Path().string();
  std::string error;
  ASSERT_TRUE(AnotherProcessTakes(folder, "wayland-1", nullptr)) << "a lock left by an ended process";
  ASSERT_TRUE(TakeSessionLock(folder.c_str(), "wayland-1", nullptr, error)) << error;
  EXPECT_FALSE(AnotherProcessTakes(folder, "wayland-1", nullptr));
  EXPECT_TRUE(AnotherProcessTakes(folder, "wayland-2", nullptr)) << "another display is another session";
  EXPECT_TRUE(AnotherProcessTakes(folder, "wayland-1", ":0"));
  EXPECT_TRUE(AnotherProcessTakes(folder, "../x/wayland-1", nullptr)) << "a display name is no path";
}

TEST(SessionLock, NoRuntimeFolderNoLock) {
  std::string error;
  EXPECT_TRUE(TakeSessionLock(nullptr, "wayland-1", nullptr, error));
  EXPECT_TRUE(TakeSessionLock("relative", "wayland-1", nullptr, error));
}

}  // namespace
}  // namespace vorlendaze::idle
