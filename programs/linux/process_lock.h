// Locks that make a program one of a kind per session and display: a file flock'ed for the
// rest of the process's life (the kernel lets go when the process ends, however it ends).
#pragma once

#include <string>

namespace vorlendaze::process_lock {

enum class Outcome {
  Held,           // this process holds it now
  HeldByAnother,  // another process holds it
  NoLock,         // no lock to be had there (no such folder, not ours): go on as without one
};

// Takes the lock file at `path`, made (mode 0600) if missing. With `owner_must_be`, a file of
// another owner, or a link, is no lock of ours (a shared folder such as /tmp).
Outcome HoldForLife(const std::string& path, const unsigned* owner_must_be = nullptr);

// A display's name as a part of a file name: "/" cannot be in one.
std::string FileNamePart(const char* display);

// This user's lock `name`: "vorlendaze-NAME" in the runtime folder when there is one (an absolute
// XDG_RUNTIME_DIR), else "/tmp/vorlendaze-UID-NAME", where only a file of the user's own counts.
Outcome HoldUserLock(const char* runtime_dir, unsigned uid, const std::string& name);

}  // namespace vorlendaze::process_lock
