#include "platform/posix/posix_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace vorlendaze::platform::posix {

namespace {

int write_fd = -1;
volatile sig_atomic_t watchdog_fd = -1;  // the watchdog's pipe, written with the loop's

// How long the usual way out may take before the process ends without it: well inside the
// 100 ms promised, leaving room for the signal to reach the watchdog and for _exit itself.
constexpr int kEndWithinMs = 60;

std::vector<int> TerminatingSignals() {
  std::vector<int> numbers = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  return numbers;
}

void OnSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] ssize_t written = write(write_fd, &byte, 1);  // full pipe: one is enough
  if (watchdog_fd >= 0) written = write(watchdog_fd, &byte, 1);
  errno = saved;
}

}  // namespace

// What the desktop lends us comes back without our help (the X server maps the hidden docks
// again as our connection closes).
void TerminationSignals::EndSoonAfterSignals() {
  if (read_fd_ < 0 || watchdog_fd >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  watchdog_fd = fds[1];
  // The signals are for the loop's thread: the watchdog's blocks them all.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread([read_fd = fds[0]] {
    unsigned char byte = 0;
    if (read(read_fd, &byte, 1) != 1) return;  // closed: the process is ending the usual way
    poll(nullptr, 0, kEndWithinMs);
    _exit(0);
  }).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TerminationSignals& TerminationSignals::OfProcess() {
  static TerminationSignals signals;
  return signals;
}

TerminationSignals::TerminationSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd = fds[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : TerminatingSignals()) sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (read_fd_ < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int number : TerminatingSignals()) sigaction(number, &action, nullptr);
  close(write_fd);
  close(read_fd_);
  write_fd = -1;
  if (watchdog_fd >= 0) close(int(watchdog_fd));
  watchdog_fd = -1;
}

bool TerminationSignals::Take() {
  if (read_fd_ < 0) return false;
  unsigned char buffer[64];
  bool any = false;
  while (read(read_fd_, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace vorlendaze::platform::posix
