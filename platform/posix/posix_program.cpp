/*
 * Asks the kernel for the executable's path and prints error lines through stdio.
 */
#include "platform/posix/posix_program.h"

#include <cerrno>
#include <cstdio>

namespace vorlendaze::platform::posix {

std::filesystem::path ProgramPath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

void WriteErrorLine(std::string_view message) {
  // The precision bounds the read, since a string_view need not end in a null.
  std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, int(message.size()), message.data());
  std::fflush(stderr);
}

}  // namespace vorlendaze::platform::posix
