/*
 * Opens, checks and reads a picture file through one Windows handle, with the same outcomes as the
 * POSIX version. Open keeps the new handle in a local until the checks have passed, and only then
 * fills the members that Size, Identity and ReadAt use. A failed Open therefore leaves the object
 * closed.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "image/file/opened_file.h"

namespace vorlendaze::image {
namespace {

std::string ReasonOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "no such file";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_SHARING_VIOLATION:
      return "in use by another program";
    default:
      return "cannot open file (error " + std::to_string(error) + ")";
  }
}

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

OpenedFile::~OpenedFile() { Close(); }

void OpenedFile::Close() {
  // INVALID_HANDLE_VALUE is -1 as an integer, the same value that marks a closed object.
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
  size_ = 0;
  identity_ = {};
}

bool OpenedFile::Open(const std::filesystem::path& path, std::string& reason) {
  Close();
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is named as one.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = ReasonOf(GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  const bool disk_file = GetFileType(file) == FILE_TYPE_DISK;  // not a pipe, console or device
  // The type test comes first, so the two queries are skipped for a pipe or a console.
  if (!disk_file || !GetFileInformationByHandle(file, &info) || !GetFileSizeEx(file, &size)) {
    reason = "not a regular file";
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "is a directory";
  } else if (std::uint64_t(size.QuadPart) > kMaxPictureFileBytes) {
    reason = "file too large (a bitmap is below 2 GiB)";
  } else {
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = std::uint64_t(size.QuadPart);
    const auto pair = [](DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; };
    // A FILETIME counts steps of 100 ns, so 10,000 of them (1 ms) become 1,000,000 ns. The
    // identity needs these values only for equality.
    identity_ = {info.dwVolumeSerialNumber, pair(info.nFileIndexHigh, info.nFileIndexLow), size_,
                 std::int64_t(pair(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100), 0};
    return true;
  }
  // Each refused case ends here with the handle not yet stored in handle_, so the destructor would
  // not close it.
  CloseHandle(file);
  return false;
}

std::size_t OpenedFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (handle_ != -1 && done < into.size()) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    // The offset is split into two 32-bit halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = DWORD(position);
    at.OffsetHigh = DWORD(position >> 32);
    DWORD read = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB and the loop fetches the
    // rest.
    const DWORD wanted = DWORD(std::min<std::size_t>(into.size() - done, 1u << 30));
    if (!ReadFile(AsHandle(handle_), into.data() + done, wanted, &read, &at) || read == 0) break;
    done += read;
  }
  return done;
}

}  // namespace vorlendaze::image
