/*
 * Writes a word bare, single-quoted or through printf, whichever is the first that can hold it,
 * and splits a command by the shell's quoting rules. Words runs no command substitution, so it
 * reads back the first two forms but not the printf one.
 */
#include "programs/linux/shell_words.h"

#include <cctype>

namespace vorlendaze::shell_words {
namespace {

bool LeftAlone(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
}

}  // namespace

// An empty word is not plain and becomes '', else it would vanish from the command. A single quote
// closes the quoting, stands escaped and opens it again: it's becomes 'it'\''s'.
std::optional<std::string> Quoted(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) plain = plain && LeftAlone(c);
  if (plain) return std::string(word);
  if (word.find('\n') == std::string_view::npos) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  if (word.back() == '\n') return std::nullopt;
  // printf's format: "%" and "\" are its own, "\n" its newline.
  std::string format;
  for (const char c : word) {
    if (c == '%') format += "%%";
    else if (c == '\\') format += "\\\\";
    else if (c == '\n') format += "\\n";
    else if (c == '\'') format += "'\\''";
    else format += c;
  }
  return "\"$(printf '" + format + "')\"";
}

// Pieces with no blank between them join: 'it'\''s' is three pieces and the one word it's. An
// empty pair of quotes still gives a word, an empty one.
std::vector<std::string> Words(std::string_view command) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < command.size()) {
    while (at < command.size() && (command[at] == ' ' || command[at] == '\t')) ++at;
    if (at == command.size()) break;
    std::string word;
    while (at < command.size() && command[at] != ' ' && command[at] != '\t') {
      const char c = command[at++];
      if (c == '\'') {
        const std::size_t close = command.find('\'', at);
        // With no closing quote `close` is npos, and substr takes what is left of the command.
        word += command.substr(at, close - at);
        at = close == std::string_view::npos ? command.size() : close + 1;
      } else if (c == '"') {
        while (at < command.size() && command[at] != '"') {
          // Inside double quotes a backslash escapes just these four characters and stands for
          // itself before others.
          if (command[at] == '\\' && at + 1 < command.size() &&
              std::string_view("$`\"\\").find(command[at + 1]) != std::string_view::npos)
            ++at;
          word += command[at++];
        }
        ++at;
      } else if (c == '\\' && at < command.size()) {
        word += command[at++];
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace vorlendaze::shell_words
