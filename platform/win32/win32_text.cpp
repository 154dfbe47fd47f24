/*
 * Converts text between UTF-8 and UTF-16 by calling each Win32 conversion twice, first to measure
 * and then to fill; a command line is split while still wide, and its arguments are narrowed
 * afterwards.
 */
#include "platform/win32/win32_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace vorlendaze::platform::win32 {

std::wstring Widen(std::string_view utf8) {
  // The conversion call rejects a source length of 0, so empty text returns before it.
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  // With an explicit source length no terminator is counted: the single unit U+00E9 gives length
  // 2.
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr,
                                         0, nullptr, nullptr);
  std::string narrow(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* command_line) {
  std::vector<std::string> arguments;
  // CommandLineToArgvW treats an empty line as "the program's own path"; nothing follows it.
  if (command_line == nullptr || *command_line == L'\0') return arguments;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(command_line, &count);
  if (argv == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(argv[i]));
  // Pointers and strings share one block, so this single call frees both, once the copies are
  // made.
  LocalFree(argv);
  return arguments;
}

}  // namespace vorlendaze::platform::win32
