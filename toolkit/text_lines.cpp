#include "toolkit/text_lines.h"

#include <algorithm>
#include <cstdint>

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
    at = end + (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n' ? 2 : 1);
  }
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
    if (started && line.size() + 1 + word.size() <= columns) {
      line += U' ';
      line += word;
    } else {
      if (started) lines.push_back(std::move(line));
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
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
      out += char32_t(lead);
      ++i;
      continue;
    }
    // The sequence's length and the range its second byte must lie in (which rules out
    // overlong forms, surrogates and values past U+10FFFF).
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t taken = 1;
    while (length != 0 && taken < length && i + taken < text.size()) {
      const std::uint8_t next = byte(i + taken);
      if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
      value = (value << 6) | (next & 0x3F);
      ++taken;
    }
    out += taken == length ? value : kReplacement;
    i += taken;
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
