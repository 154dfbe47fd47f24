/*
 * Turns caption text into lines in two stages: Paragraphs splits at line breaks into views of the
 * caller's text, then Wrap, when a column count is given, fills lines word by word. The results
 * are copied into owned strings, so they outlive the text.
 */
#include "toolkit/text_lines.h"

#include <algorithm>

#include "toolkit/utf8.h"

namespace vorlendaze::toolkit {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// Lines at line breaks ("\n", "\r\n" or "\r").
std::vector<std::u32string_view> Paragraphs(std::u32string_view text) {
  std::vector<std::u32string_view> paragraphs;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(U"\r\n", at);
    if (end == std::u32string_view::npos) break;
    paragraphs.push_back(text.substr(at, end - at));
    // Steps over "\r\n" as one break; otherwise it would add an empty line.
    at = end + (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n' ? 2 : 1);
  }
  // The rest is added even when empty: "" gives one empty line and "a\n" gives two.
  paragraphs.push_back(text.substr(at));
  return paragraphs;
}

void Wrap(std::u32string_view paragraph, std::size_t columns, std::vector<std::u32string>& lines) {
  std::u32string line;
  bool started = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(paragraph.find(U' ', at), paragraph.size());
    std::u32string_view word = paragraph.substr(at, end - at);
    // The 1 is the joining space: with 4 columns, "ab cd" needs 5 and breaks.
    if (started && line.size() + 1 + word.size() <= columns) {
      line += U' ';
      line += word;
    } else {
      if (started) lines.push_back(std::move(line));
      // With 3 columns, "abcdefg" emits "abc" and "def" and leaves "g" open for following words. A
      // piece of exactly 3 stays open too, so no empty line follows it.
      for (; word.size() > columns; word.remove_prefix(columns)) lines.emplace_back(word.substr(0, columns));
      line = std::u32string(word);
      started = true;
    }
    if (end == paragraph.size()) break;
    at = end + 1;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = FirstUtf8Character(text.substr(i));
    out += character.valid ? character.code : kReplacement;
    // The length is at least one even for invalid bytes, so the loop ends.
    i += character.length;
  }
  return out;
}

std::vector<std::u32string> TextLines(std::u32string_view text, std::size_t columns) {
  std::vector<std::u32string> lines;
  for (std::u32string_view paragraph : Paragraphs(text)) Wrap(paragraph, std::max<std::size_t>(columns, 1), lines);
  return lines;
}

std::vector<std::u32string> TextLines(std::u32string_view text) {
  std::vector<std::u32string> lines;
  for (std::u32string_view paragraph : Paragraphs(text)) lines.emplace_back(paragraph);
  return lines;
}

}  // namespace vorlendaze::toolkit
