#include "platform/posix/posix_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace vorlendaze::platform::posix {

namespace {

int write_fd = -1;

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
  errno = saved;
}

}  // namespace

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
}

bool TerminationSignals::Take() {
  if (read_fd_ < 0) return false;
  unsigned char buffer[64];
  bool any = false;
  while (read(read_fd_, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace vorlendaze::platform::posix
