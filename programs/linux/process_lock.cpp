/*
 * Opens a lock file and flocks it without waiting, leaving the descriptor open on success, since
 * closing it would give the lock up.
 */
#include "programs/linux/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlendaze::process_lock {

Outcome HoldForLife(const std::string& path, const unsigned* owner_must_be) {
  // Without O_CLOEXEC a saver started by fork and exec would keep the descriptor, and with it the
  // watcher's lock after the watcher is gone.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Outcome::NoLock;
  struct stat status {};
  // fstat looks at the open descriptor, so the check is about the very file that gets locked.
  if (owner_must_be != nullptr && (fstat(fd, &status) != 0 || status.st_uid != *owner_must_be || !S_ISREG(status.st_mode))) {
    close(fd);
    return Outcome::NoLock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Outcome::Held;  // kept open: held until the process ends
  // Read before close, which may change errno.
  const bool taken = errno == EWOULDBLOCK;
  close(fd);
  return taken ? Outcome::HeldByAnother : Outcome::NoLock;
}

std::string FileNamePart(const char* display) {
  std::string part = display != nullptr ? display : "";
  for (char& c : part)
    if (c == '/') c = '_';
  return part;
}

Outcome HoldUserLock(const char* runtime_dir, unsigned uid, const std::string& name) {
  if (runtime_dir != nullptr && runtime_dir[0] == '/') return HoldForLife(std::string(runtime_dir) + "/vorlendaze-" + name);
  return HoldForLife("/tmp/vorlendaze-" + std::to_string(uid) + "-" + name, &uid);
}

}  // namespace vorlendaze::process_lock
