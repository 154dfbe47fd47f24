// Replacing a file people keep by hand: through its symbolic links to the file they name, whole
// or not at all (the new text written beside it, then renamed over it), with its mode, one
// editor at a time.
#pragma once

#include <sys/types.h>

#include <chrono>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorlendaze::files {

// The file `path` names once its symbolic links are followed: `path` itself when it is no link;
// the missing file a dangling link names. Nothing for a loop of links.
std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& path, std::string& why);

// Held while a program edits `path`: the lock of "<path>.vorlendaze.lock", which is removed
// again when released. Waits for another holder up to `patience`, then gives up.
class EditLock {
 public:
  static std::unique_ptr<EditLock> Take(const std::filesystem::path& path, std::string& why,
                                        std::chrono::milliseconds patience = std::chrono::seconds(10));
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

 private:
  EditLock(std::filesystem::path lock_file, int fd) : lock_file_(std::move(lock_file)), fd_(fd) {}
  std::filesystem::path lock_file_;
  int fd_;
};

struct FileContents {
  bool exists = false;
  std::string text;
  mode_t mode = 0;  // its permission bits
};

// Reads `path` whole when it is a regular file; a missing file is empty and not `exists`.
bool ReadRegularFile(const std::filesystem::path& path, FileContents& contents, std::string& why);

// The permission bits a new file gets here (0666 less the umask).
mode_t NewFileMode();

// A file's next contents, written beside it under a temporary name, on the disk; removed again
// unless Commit() renames it over the file.
class PendingFile {
 public:
  static std::unique_ptr<PendingFile> Write(const std::filesystem::path& destination, std::string_view text,
                                            mode_t mode, std::string& why);
  bool Commit(std::string& why);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

 private:
  PendingFile(std::filesystem::path destination, std::filesystem::path temporary)
      : destination_(std::move(destination)), temporary_(std::move(temporary)) {}
  std::filesystem::path destination_, temporary_;
  bool committed_ = false;
};

}  // namespace vorlendaze::files
