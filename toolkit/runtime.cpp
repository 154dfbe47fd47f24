/*
 * Holds the command line in function-local statics, finds a path's folder, parses integers, makes
 * text printable on one line and rounds doubles. SetCommandLine has to run before ParamStr and
 * ParamCount give anything but an empty path and no arguments. OneLine walks its text through
 * FirstUtf8Character and picks an escape for each character.
 */
#include "toolkit/runtime.h"

#include <cmath>

#include "toolkit/utf8.h"

namespace vorlendaze::toolkit {
namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string& ProgramPath() {
  static std::string path;
  return path;
}

bool IsPathDelimiter(char c) {
#ifdef _WIN32
  // The colon counts too, so "C:a.bmp" has the folder "C:".
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SetCommandLine(std::string program_path, std::vector<std::string> arguments) {
  ProgramPath() = std::move(program_path);
  Arguments() = std::move(arguments);
}

std::string ParamStr(int Index) {
  if (Index == 0) return ProgramPath();
  // Index is checked at both ends because the vector access below is unchecked and Index - 1 would
  // wrap for a negative value.
  if (Index < 0 || Index > ParamCount()) return "";
  return Arguments()[std::size_t(Index - 1)];
}

int ParamCount() { return int(Arguments().size()); }

std::string ExtractFilePath(std::string_view FileName) {
  // Searches from the end, with i one past the character tested, so the unsigned index never drops
  // below zero and i is also the length to keep.
  for (std::size_t i = FileName.size(); i > 0; --i) {
    if (IsPathDelimiter(FileName[i - 1])) return std::string(FileName.substr(0, i));
  }
  return "";
}

template <class T>
void Val(std::string_view S, T& V, int& Code) {
  V = 0;
  std::size_t i = 0;
  const auto fail = [&](std::size_t at) {
    V = 0;
    Code = int(at + 1);
  };
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  bool hex = false;
  // The prefix comes after the sign, so "-$10" is -16; a "0" without an x is left to be read as a
  // digit.
  if (i < S.size() && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // No digit at all is a failure just past the end: "" gives Code 1, "-" gives 2 and "0x" gives 3.
  if (i >= S.size()) return fail(i);
  // Accumulate towards the sign's end of the range so that the most negative value fits.
  const T base = hex ? 16 : 10;
  T value = 0;
  for (; i < S.size(); ++i) {
    const int digit = DigitValue(S[i], hex);
    if (digit < 0) return fail(i);
    if (negative) {
      // Tests before multiplying, since signed overflow is undefined. In 32 bits after -214748364,
      // digit 8 gives the limit -214748364 and passes, while 9 gives -214748363 and fails.
      if (value < (std::numeric_limits<T>::min() + digit) / base) return fail(i);
      value = value * base - digit;
    } else {
      if (value > (std::numeric_limits<T>::max() - digit) / base) return fail(i);
      value = value * base + digit;
    }
  }
  V = value;
  Code = 0;
}

template void Val<std::int32_t>(std::string_view, std::int32_t&, int&);
template void Val<std::int64_t>(std::string_view, std::int64_t&, int&);

std::string OneLine(std::string_view Text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(Text.size());
  const auto escape = [&line](const char* prefix, std::uint32_t value, int digits) {
    line += prefix;
    // Highest hex digit first: 0x85 in two digits shifts by 4, then 0, and gives "85".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) line += kHex[(value >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < Text.size();) {
    const char c = Text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (byte >= 0x20 && byte != 0x7F)
        line += c;
      else if (c == '\n')
        line += "\\n";
      else if (c == '\r')
        line += "\\r";
      else if (c == '\t')
        line += "\\t";
      else
        escape("\\x", byte, 2);
      ++i;
      continue;
    }
    const Utf8Character character = FirstUtf8Character(Text.substr(i));
    const char32_t code = character.code;
    const std::size_t length = character.length;
    if (!character.valid) {
      // Not UTF-8: shown byte by byte, as a terminal of another encoding could take it for a
      // control (0x85 is Latin-1's next line).
      escape("\\x", byte, 2);
      // Steps one byte, not character.length, so the remaining bytes of a broken sequence are each
      // escaped in turn.
      ++i;
    } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
      escape("\\u", std::uint32_t(code), 4);  // C1 controls, the line and paragraph separators
      i += length;
    } else {
      line.append(Text.substr(i, length));
      i += length;
    }
  }
  return line;
}

std::int64_t Round(double X) {
  if (std::isnan(X)) return 0;
  const double r = std::nearbyint(X);  // the default rounding mode: nearest, ties to even
  // As a double this constant is 2^63, one past the largest result, so >= keeps the cast below
  // from overflowing.
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(r);
}

}  // namespace vorlendaze::toolkit
