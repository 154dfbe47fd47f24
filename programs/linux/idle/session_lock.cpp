/*
 * Builds one lock file path from the runtime folder and both display names and tries to hold it;
 * just a lock held by another process refuses the start.
 */
#include "programs/linux/idle/session_lock.h"

#include "programs/linux/process_lock.h"

namespace vorlendaze::idle {

bool TakeSessionLock(const char* runtime_dir, const char* wayland_display, const char* x_display, std::string& error) {
  if (runtime_dir == nullptr || runtime_dir[0] != '/') return true;
  const std::string path = std::string(runtime_dir) + "/vorlendaze-on-idle-" +
                           process_lock::FileNamePart(wayland_display) + "-" + process_lock::FileNamePart(x_display) +
                           ".lock";
  // NoLock passes as well, so a folder that cannot take the file does not keep the watcher from
  // running.
  if (process_lock::HoldForLife(path) != process_lock::Outcome::HeldByAnother) return true;
  error = "another vorlendaze --on-idle already watches this session";
  return false;
}

}  // namespace vorlendaze::idle
