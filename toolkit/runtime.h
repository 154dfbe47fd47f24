// Run-time helpers: command-line arguments, file paths, number parsing and rounding.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::toolkit {

// Argument i of the command line; 0 is the program's own full path (from the desktop, never
// argv[0]). "" for an index past the last argument.
std::string ParamStr(int Index);
// The number of arguments after the program's path.
int ParamCount();
// Installs the program's full path (UTF-8, as the desktop gives it) and the arguments after it
// (TApplication::Initialize does).
void SetCommandLine(std::string program_path, std::vector<std::string> arguments);

// The folder part of FileName including its trailing separator; "" when there is none.
std::string ExtractFilePath(std::string_view FileName);

// Parses S as an integer the way the run-time library's Val does: leading blanks, an optional
// sign, then decimal digits or hex digits after "$", "x", "0x" (any case). Code is 0 on success,
// otherwise the 1-based position of the first character that cannot belong to the number (one
// past the end when the string stops too early). A number outside V's range fails at the digit
// that overflows. On failure V is 0.
template <class T>
void Val(std::string_view S, T& V, int& Code);

extern template void Val<std::int32_t>(std::string_view, std::int32_t&, int&);
extern template void Val<std::int64_t>(std::string_view, std::int64_t&, int&);

// Text as one line for an error report: control characters (a newline in an argument, an
// escape sequence in a file name) shown as \n, \r, \t or \xHH; bytes that are not UTF-8 as
// \xHH each; C1 controls and the line and paragraph separators as \uHHHH; everything else,
// UTF-8 included, as it is.
std::string OneLine(std::string_view Text);

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// Values beyond the 64-bit range (and NaN) give the nearest end of the range (0 for NaN).
std::int64_t Round(double X);

}  // namespace vorlendaze::toolkit
