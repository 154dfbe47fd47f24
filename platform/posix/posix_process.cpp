#include "platform/posix/posix_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/posix/posix_signals.h"

namespace vorlendaze::platform::posix {

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free number, which is this one while the lower ones are open.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  TerminationSignals::OfProcess();
}

}  // namespace vorlendaze::platform::posix
