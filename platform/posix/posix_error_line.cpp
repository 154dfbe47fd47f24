#include "platform/posix/posix_error_line.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vorlendaze::platform::posix {
namespace {

// How long a reader that is merely slow has to make room.
constexpr int kWaitForRoomMs = 20;

}  // namespace

void WriteErrorLine(std::string_view message) {
  std::string line = program_invocation_short_name;
  line += ": ";
  line.append(message);
  line.resize(std::min<std::size_t>(line.size(), PIPE_BUF - 1));
  line += '\n';
  // A socket is asked not to wait; a pipe that says it has room takes up to PIPE_BUF bytes
  // whole, without waiting; files and terminals always say they have room.
  const ssize_t sent = send(STDERR_FILENO, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent >= 0 || errno != ENOTSOCK) return;
  pollfd fd{STDERR_FILENO, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&fd, 1, kWaitForRoomMs);
  } while (ready < 0 && errno == EINTR);
  // POLLERR: a pipe nobody reads any more, where the write would raise SIGPIPE.
  if (ready != 1 || (fd.revents & POLLOUT) == 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace vorlendaze::platform::posix
