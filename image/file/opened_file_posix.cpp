/*
 * Opens, checks and reads a picture file through one POSIX descriptor. Open stores the descriptor,
 * size and identity only after its last check has passed, so a failed Open leaves the object
 * closed and ReadAt then returns 0. Each read carries its own offset, so reads may come in
 * whatever order the decoders need.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "image/file/opened_file.h"

namespace vorlendaze::image {
namespace {

std::string ReasonOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a directory";
    default: {
      std::string message = std::strerror(error);
      if (!message.empty()) message[0] = char(std::tolower(static_cast<unsigned char>(message[0])));
      return message;
    }
  }
}

}  // namespace

OpenedFile::~OpenedFile() { Close(); }

void OpenedFile::Close() {
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
  size_ = 0;
  identity_ = {};
}

bool OpenedFile::Open(const std::filesystem::path& path, std::string& reason) {
  Close();
  // A directory opens read-only without an error, so it is the mode check after fstat that names
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = ReasonOf(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // errno is turned into text before close, which may overwrite it.
    reason = ReasonOf(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    // Devices and pipes have no size to check beforehand and may never end.
    reason = S_ISDIR(status.st_mode) ? "is a directory" : "not a regular file";
    ::close(fd);
    return false;
  }
  if (std::uint64_t(status.st_size) > kMaxPictureFileBytes) {
    reason = "file too large (a bitmap is below 2 GiB)";
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = std::uint64_t(status.st_size);
  const auto ns = [](const struct timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  identity_ = {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), size_, ns(status.st_mtim),
               ns(status.st_ctim)};
  return true;
}

std::size_t OpenedFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (handle_ >= 0 && done < into.size()) {
    // pread may return less than asked, so the loop continues from offset + done. An interrupted
    // call is retried; end of file or another error ends the loop, and the caller sees only a
    // short count.
    const ssize_t n = ::pread(int(handle_), into.data() + done, into.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return done;
}

}  // namespace vorlendaze::image
