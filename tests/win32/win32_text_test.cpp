/*
 * Checks the conversion between UTF-8 and Windows' wide strings in both directions, and the
 * splitting of a command line into UTF-8 arguments without the program's name.
 */
#include "platform/win32/win32_text.h"

#include <gtest/gtest.h>

namespace vorlendaze::platform::win32 {
namespace {

TEST(Win32Text, WidensAndNarrowsBeyondTheAnsiCodePage) {
  // The literal is split before the e because a hex escape takes in all hex digits that follow it.
  const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xCE\xA9 \xF0\x9F\x8E\xA8";  // Grüße € Ω 🎨
  const std::wstring wide = Widen(utf8);
  EXPECT_EQ(wide, L"Gr\u00FC\u00DFe \u20AC \u03A9 \U0001F3A8");
  EXPECT_EQ(Narrow(wide), utf8);
  EXPECT_EQ(Widen(""), L"");
  EXPECT_EQ(Narrow(L""), "");
}

TEST(Win32Text, ArgumentsAreSplitAsWindowsSplitsThem) {
  struct Case {
    const wchar_t* command_line;
    std::vector<std::string> arguments;
  };
  // Backslash-escaped quotes stay in the argument, plain quotes group words, and an empty command
  // line gives no arguments.
  const Case cases[] = {
      {L"Vorlendaze.scr", {}},
      {L"\"C:\\Savers\\Vorlendaze.scr\" /s", {"/s"}},
      {L"Vorlendaze.scr /p 1234", {"/p", "1234"}},
      {L"Vorlendaze.scr /c:5678", {"/c:5678"}},
      {L"Vorlendaze.scr \"two words\"  tail", {"two words", "tail"}},
      {L"Vorlendaze.scr \\\"quoted\\\"", {"\"quoted\""}},
      {L"Vorlendaze.scr Gr\u00FC\u00DFe \u03A9", {"Gr\xC3\xBC\xC3\x9F" "e", "\xCE\xA9"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentsOfCommandLine(c.command_line), c.arguments)
        << "command line: " << Narrow(c.command_line);
  }
}

}  // namespace
}  // namespace vorlendaze::platform::win32
