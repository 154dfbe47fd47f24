/*
 * Gives an editor the steps for changing a file so that its name leads to either the old text or
 * the new one. The caller keeps the order: follow the links, take the lock, read, write the
 * pending file, commit. Links come first because a rename over a symbolic link would replace the
 * link and not the file it names. Each step that can fail leaves one line in `why`, and the lock
 * and the temporary file are given up by their destructors.
 */
#include "programs/linux/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace vorlendaze::files {
namespace {

std::string Reason(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// write() may take only part of the text, so the part taken is cut off and the rest offered again.
// A return of 0 counts as failure, as the loop could otherwise go on for ever.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(std::size_t(written));
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& path, std::string& why) {
  std::filesystem::path at = path;
  // The count is what ends a loop of links: a -> b -> a uses up the 40 steps and is reported as
  // ELOOP.
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
    // A missing file is not of type symlink either, so the name a dangling link leads to is
    // returned here.
    if (status.type() != std::filesystem::file_type::symlink) return at;
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) {
      why = Reason("cannot read the link", at, error.value());
      return std::nullopt;
    }
    // A relative target counts from the link's own folder: /home/u/.rc -> dots/rc becomes
    // /home/u/dots/rc.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  why = Reason("cannot follow", path, ELOOP);
  return std::nullopt;
}

std::unique_ptr<EditLock> EditLock::Take(const std::filesystem::path& path, std::string& why,
                                         std::chrono::milliseconds patience) {
  const std::filesystem::path lock_file = path.string() + ".vorlendaze.lock";
  // Set once outside the loop, so opening the lock file anew does not start the patience over.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // Read-only will do where another user's run left the file behind (NFS wants it writable).
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      why = Reason("cannot lock", lock_file, errno);
      return nullptr;
    }
    // LOCK_NB keeps flock() from blocking past the deadline; the lock is tried again every 2 ms
    // instead.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        why = Reason("cannot lock", lock_file, errno);
        ::close(fd);
        return nullptr;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        why = path.string() + " is being edited by another program (" + lock_file.string() + " is locked)";
        ::close(fd);
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The holder before us removes the lock file on its way out: ours counts only while it is
    // still the file by that name.
    struct stat held {}, named {};
    // Say B waits on the file A holds. A unlinks it and closes, and B gets the lock of a file
    // without a name, while C may already have created and locked a new one. Device and inode then
    // differ, and B starts again with the new file.
    if (::fstat(fd, &held) == 0 && ::stat(lock_file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return std::unique_ptr<EditLock>(new EditLock(lock_file, fd));
    ::close(fd);
  }
}

// The name goes while the lock is still held. Closed first, the lock could pass to another editor,
// whose lock file would then be unlinked.
EditLock::~EditLock() {
  ::unlink(lock_file_.c_str());
  ::close(fd_);
}

bool ReadRegularFile(const std::filesystem::path& path, FileContents& contents, std::string& why) {
  contents = {};
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one; the type check below then refuses both.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    why = Reason("cannot read", path, errno);
    return false;
  }
  struct stat status {};
  bool read_whole = ::fstat(fd, &status) == 0;
  if (read_whole && !S_ISREG(status.st_mode)) {
    why = path.string() + (S_ISDIR(status.st_mode) ? " is a folder" : " is not a regular file");
    ::close(fd);
    return false;
  }
  // The size is only a hint for the buffer; reading goes on to the end of the file, even if it has
  // grown since.
  contents.text.reserve(std::size_t(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) read_whole = false;
    if (got <= 0) break;
    contents.text.append(buffer, std::size_t(got));
  }
  // Kept before close(), which may set errno itself.
  const int error = errno;
  ::close(fd);
  if (!read_whole) {
    why = Reason("cannot read", path, error);
    return false;
  }
  contents.exists = true;
  contents.mode = status.st_mode & 07777;
  return true;
}

// umask() tells the old mask only by setting a new one, so the second call puts it back. A mask of
// 022 gives 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::unique_ptr<PendingFile> PendingFile::Write(const std::filesystem::path& destination, std::string_view text,
                                                mode_t mode, std::string& why) {
  // Beside the destination, because rename() cannot cross file systems. mkostemp() writes the name
  // it chose over the X's.
  std::string name = destination.string() + ".vorlendaze-new-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    why = Reason("cannot write beside", destination, errno);
    return nullptr;
  }
  // From here on the object owns the temporary file, so every early return removes it.
  std::unique_ptr<PendingFile> pending(new PendingFile(destination, name));
  // mkostemp() creates the file with mode 0600, hence the fchmod(). The text must be on the disk
  // before the rename, or a crash could leave the name on a file without its contents.
  const bool written = WriteAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int error = errno;
  // close() stands first so that it runs even after a failed write, and because it can report a
  // write error of its own.
  if (::close(fd) != 0 || !written) {
    why = Reason("cannot write", destination, written ? errno : error);
    return nullptr;  // the file written so far goes with `pending`
  }
  return pending;
}

bool PendingFile::Commit(std::string& why) {
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    why = Reason("cannot replace", destination_, errno);
    return false;
  }
  // The new file is in place now and the temporary name is gone, so a folder that cannot be synced
  // does not turn the result into a failure.
  committed_ = true;
  // The rename itself on the disk too, so the file is never found empty after a crash.
  const int folder = ::open(destination_.parent_path().empty() ? "." : destination_.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

}  // namespace vorlendaze::files
