// The running program as the Linux desktops see it: its own file, and its one-line reports.
#pragma once

#include <filesystem>
#include <string_view>

namespace vorlendaze::platform::posix {

// The running executable's full path (/proc/self/exe: argv[0] is not a path there); empty
// when the system does not say.
std::filesystem::path ProgramPath();

// "<program>: <message>" as one line on standard error.
void WriteErrorLine(std::string_view message);

}  // namespace vorlendaze::platform::posix
