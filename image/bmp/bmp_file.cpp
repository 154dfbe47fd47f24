// LoadBmpFile: the file system's part of reading a picture.
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "image/bmp/bmp_reader.h"

namespace vorlendaze::image::bmp {
namespace {

// The largest bitmap's pixels, plus room for headers, palette and trailing colour profiles.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(kMaxBitmapBytes) + (std::uintmax_t{16} << 20);

std::string FileSystemReason(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    return "no such file";
  }
  if (error == std::errc::permission_denied) return "permission denied";
  if (error == std::errc::is_a_directory) return "is a directory";
  std::string message = error.message();
  if (!message.empty()) message[0] = char(std::tolower(static_cast<unsigned char>(message[0])));
  return message;
}

}  // namespace

bool LoadBmpFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    reason = "no such file";
    return false;
  }
  if (error) {
    reason = FileSystemReason(error);
    return false;
  }
  if (fs::is_directory(status)) {
    reason = "is a directory";
    return false;
  }
  // Devices and pipes have no size to check beforehand and may never end.
  if (!fs::is_regular_file(status)) {
    reason = "not a regular file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) {
    reason = FileSystemReason(error);
    return false;
  }
  if (size > kMaxFileBytes) {
    reason = "file too large (a bitmap is below 2 GiB)";
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = errno != 0 ? FileSystemReason(std::error_code(errno, std::generic_category()))
                        : "cannot open file";
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    reason = "read error";
    return false;
  }
  return DecodeBmp(bytes, out, reason);
}

}  // namespace vorlendaze::image::bmp
