#include "programs/linux/idle/session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vorlendaze::idle {

namespace {

// A display name as a part of a file name.
std::string FileNamePart(const char* display) {
  std::string part = display != nullptr ? display : "";
  for (char& c : part)
    if (c == '/') c = '_';
  return part;
}

}  // namespace

bool TakeSessionLock(const char* runtime_dir, const char* wayland_display, const char* x_display, std::string& error) {
  if (runtime_dir == nullptr || runtime_dir[0] != '/') return true;
  const std::string path = std::string(runtime_dir) + "/vorlendaze-on-idle-" + FileNamePart(wayland_display) + "-" +
                           FileNamePart(x_display) + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // a folder we cannot write in: no lock, as without one
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // kept open: held until the process ends
  const bool taken = errno == EWOULDBLOCK;
  close(fd);
  if (!taken) return true;
  error = "another vorlendaze --on-idle already watches this session";
  return false;
}

}  // namespace vorlendaze::idle
