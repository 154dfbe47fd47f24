#include "programs/linux/idle/saver_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlendaze::idle {

SaverProcess::SaverProcess(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

SaverProcess::~SaverProcess() { End(); }

bool SaverProcess::Start() {
  if (Running()) return true;
  std::vector<char*> argv;
  static char name[] = "vorlendaze";
  argv.push_back(name);
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "vorlendaze: cannot start the show mode: %s\n", std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    // Only what is safe after fork: the saver ends with us, and gets the signals as a program
    // started anew does.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  pid_ = pid;
  pidfd_ = int(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void SaverProcess::Forget() {
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  pid_ = 0;
}

void SaverProcess::Collect() {
  if (!Running()) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return;  // not ended yet
  Forget();
}

void SaverProcess::End() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // The saver ends within 100 ms of a signal; a stuck one is killed (the desktop takes back
  // what it hid).
  for (int waited_ms = 0; waited_ms < 3000; waited_ms += 50) {
    if (waitpid(pid_, nullptr, WNOHANG) != 0) return Forget();
    poll(nullptr, 0, 50);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  Forget();
}

}  // namespace vorlendaze::idle
