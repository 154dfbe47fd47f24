#include "platform/posix/posix_program.h"

namespace vorlendaze::platform::posix {

std::filesystem::path ProgramPath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

}  // namespace vorlendaze::platform::posix
