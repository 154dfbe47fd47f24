// Words for /bin/sh, which XScreenSaver runs a display mode's command with: a path quoted so
// the shell gives the program exactly its bytes, and a command's words read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::shell_words {

// `word` as one shell word: as it stands when it holds only characters the shell leaves alone,
// else single-quoted; a newline through printf, as a quoted word cannot hold one that the
// settings file keeps. Nothing for a word ending in a newline (command substitution drops it).
std::optional<std::string> Quoted(std::string_view word);

// The words of a simple command as the shell passes them (quotes and backslashes taken out;
// no expansions).
std::vector<std::string> Words(std::string_view command);

}  // namespace vorlendaze::shell_words
