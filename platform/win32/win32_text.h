// UTF-8 (the program's strings) to and from UTF-16 (every Win32 call), and the splitting of
// a wide command line into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::platform::win32 {

// Invalid sequences become U+FFFD rather than failing: these strings are shown or compared,
// never used as keys.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The arguments after the program name, split the way CommandLineToArgvW splits them.
std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* command_line);

}  // namespace vorlendaze::platform::win32
