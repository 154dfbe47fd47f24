// A caption as the lines a label shows: its UTF-8 decoded into characters, broken at line
// breaks and, when it wraps, at spaces into lines of at most a given number of characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::toolkit {

// Each sequence that is not UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF) becomes one U+FFFD for each of its longest valid starts,
// so a file name in another encoding still shows where it is wrong.
std::u32string DecodeUtf8(std::string_view text);

// The text's lines at its line breaks; with `columns`, each broken at spaces into lines of at
// most that many characters (at least one), the space at a break left out, and a word longer
// than a line cut where the line ends.
std::vector<std::u32string> TextLines(std::u32string_view text, std::size_t columns);
std::vector<std::u32string> TextLines(std::u32string_view text);

}  // namespace vorlendaze::toolkit
