// The run-time helpers: Val's number syntax and range, Round's ties, file paths, arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "toolkit/runtime.h"
#include "toolkit/application.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/fresh_backend.h"

namespace vorlendaze::toolkit {
namespace {

// Checks number parsing, half-to-even rounding, path splitting, control-character escaping and
// program arguments, mostly through tables of input and expected result. Each table is walked by
// one loop that prints the failing input, so a new case is just a new row. The table tests share
// no state and can run in any order. The last test is different: it installs a fresh headless
// backend and initializes the application before it reads any argument.
TEST(Val, Int32Table) {
  struct Case {
    const char* text;
    std::int32_t value;
    int code;
  };
  // A code of 0 means success; otherwise it is the 1-based position where parsing stopped, and the
  // value is 0. Input that ends too early points one past its end: three blanks give 4.
  // "99999999999" gives 10, not 11, because nine nines still fit in 32 bits and the tenth does
  // not.
  const Case cases[] = {
      {"0", 0, 0},
      {"42", 42, 0},
      {"+42", 42, 0},
      {"-42", -42, 0},
      {"  7", 7, 0},  // leading blanks are skipped
      {"007", 7, 0},
      {"$1F", 31, 0},
      {"$ff", 255, 0},
      {"0x10", 16, 0},
      {"0X10", 16, 0},
      {"x10", 16, 0},
      {"-$10", -16, 0},
      {"-0x10", -16, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), 0},
      {"$7FFFFFFF", 2147483647, 0},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"+", 0, 2},
      {"$", 0, 2},
      {"0x", 0, 3},
      {"12a", 0, 3},
      {"12 ", 0, 3},  // trailing blanks are not part of a number
      {"1.5", 0, 2},
      {"abc", 0, 1},
      {"$G", 0, 2},
      {"--1", 0, 2},
      {"2147483648", 0, 10},  // overflows at the last digit
      {"-2147483649", 0, 11},
      {"$80000000", 0, 9},
      {"99999999999", 0, 10},
  };
  for (const Case& c : cases) {
    // Neither start value occurs in the table, so a Val that left an output unwritten would fail
    // the row.
    std::int32_t value = -1;
    int code = -1;
    Val(c.text, value, code);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(Val, Int64Range) {
  struct Case {
    const char* text;
    std::int64_t value;
    int code;
  };
  // 4294967296 is 2^32, which would come out as 0 if the digits were gathered in 32 bits.
  // Hexadecimal does not wrap to negative: "$8000000000000000" stops at its 17th character.
  const Case cases[] = {
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 0},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), 0},
      {"9223372036854775808", 0, 19},
      {"$7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max(), 0},
      {"$8000000000000000", 0, 17},
      {"4294967296", 4294967296, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = -1;
    int code = -1;
    Val(c.text, value, code);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Round, HalvesGoToTheEvenNeighbour) {
  // 558.5 goes down to 558 and 559.5 up to 560, both even. Values beyond the 64-bit range are held
  // at its nearest limit.
  const std::pair<double, std::int64_t> cases[] = {
      {0.0, 0},      {0.4, 0},       {0.5, 0},       {0.6, 1},         {1.5, 2},       {2.5, 2},
      {3.5, 4},      {-0.5, 0},      {-1.5, -2},     {-2.5, -2},       {559.5, 560},   {558.5, 558},
      {-40.0, -40},  {2.4999999, 2}, {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},
  };
  for (auto [x, want] : cases) EXPECT_EQ(Round(x), want) << x;
}

TEST(ExtractFilePath, KeepsTheFolderWithItsSeparator) {
  // The cut falls after the last separator, so the dot in "a/b.c/d" plays no part, and a bare name
  // gives an empty folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/vorlendaze/vorlendaze", "/opt/vorlendaze/"},
      {"/vorlendaze", "/"},
      {"vorlendaze", ""},
      {"", ""},
      {"/opt/dir/", "/opt/dir/"},
      {"a/b.c/d", "a/b.c/"},
#ifdef _WIN32
      {"C:\\Saver\\Vorlendaze.scr", "C:\\Saver\\"},
      {"C:Vorlendaze.scr", "C:"},
#endif
  };
  for (auto [in, want] : cases) EXPECT_EQ(ExtractFilePath(in), want) << in;
}

TEST(OneLine, ControlCharactersAreShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, \"quoted\"", "plain text, \"quoted\""},
      {"two\nlines", "two\\nlines"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"C:\\Saver\\Screensaver.bmp", "C:\\Saver\\Screensaver.bmp"},  // backslashes stay
      {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},  // UTF-8 stays
      {"\xF0\x9F\x96\xBC", "\xF0\x9F\x96\xBC"},  // beyond the 16-bit plane too
      // Not UTF-8: Latin-1 (0x85 is its next line), stray and cut-off bytes, overlong forms,
      // surrogates, beyond U+10FFFF.
      {"caf\xE9 \x85z", "caf\\xe9 \\x85z"},
      {"\xFF\xFE", "\\xff\\xfe"},
      {"\x80x", "\\x80x"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
      {"\xC0\x8A", "\\xc0\\x8a"},
      {"\xE0\x80\x8A", "\\xe0\\x80\\x8a"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      // UTF-8 that some readers end a line at: C1 controls, the line and paragraph separators.
      {"a\xC2\x85" "b\xC2\x9B", "a\\u0085b\\u009b"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
      {"\xC2\xA0", "\xC2\xA0"},  // no-break space: printable
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(OneLine(text), line) << text;
}

// Argument 0 is the program's own full path, from the backend; the others are what main gave.
TEST(ParamStr, ZeroIsTheProgramPathTheRestTheArgumentsGiven) {
  platform::headless::HeadlessBackend& desktop = testing::FreshBackend();
  // Set through the reference, so the backend the application uses reports this path.
  desktop.program_path = "/usr/lib/saver/vorlendaze";
  Application->Initialize({"/s", "x"});
  EXPECT_EQ(ParamStr(0), "/usr/lib/saver/vorlendaze");
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "/s");
  EXPECT_EQ(ParamStr(2), "x");
  // An index past the last argument or below zero gives an empty string.
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
}

}  // namespace
}  // namespace vorlendaze::toolkit
