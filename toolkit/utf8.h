// Reading UTF-8 one character at a time, for the run-time's one-line texts and the labels'
// captions alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlendaze::toolkit {

struct Utf8Character {
  char32_t code = 0;
  // Bytes it takes (at least one): a whole character when valid; otherwise the longest start
  // of one the bytes hold (a stray or missing continuation byte, an overlong form, a surrogate,
  // a value past U+10FFFF, a byte of another encoding), so each fault counts once.
  std::size_t length = 1;
  bool valid = false;
};

// The character `text` starts with; `text` must not be empty.
Utf8Character FirstUtf8Character(std::string_view text);

}  // namespace vorlendaze::toolkit
