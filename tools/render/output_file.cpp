/*
 * Writes bytes to a sibling named after the target plus ".partial", closes it and renames it over
 * the target; once that file is open, a failure removes it again.
 */
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vorlendaze::tools::render {

bool WriteFileWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = "is a directory";
    return false;
  }
  std::filesystem::path temporary = path;
  temporary += ".partial";
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept now because fclose may overwrite errno.
  const int write_errno = errno;
  // Buffered bytes may first reach the disk here, so a failed close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    reason = std::strerror(written ? errno : write_errno);
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    reason = ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace vorlendaze::tools::render
