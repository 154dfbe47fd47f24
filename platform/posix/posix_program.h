// The running program's own file, as the Linux desktops find it.
#pragma once

#include <filesystem>

namespace vorlendaze::platform::posix {

// The running executable's full path (/proc/self/exe: argv[0] is not a path there); empty
// when the system does not say.
std::filesystem::path ProgramPath();

}  // namespace vorlendaze::platform::posix
