#include "toolkit/utf8.h"

#include <cstdint>

namespace vorlendaze::toolkit {

Utf8Character FirstUtf8Character(std::string_view text) {
  const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {char32_t(lead), 1, true};
  // The sequence's length and the range its second byte must lie in (which rules out overlong
  // forms, surrogates and values past U+10FFFF).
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
  while (length != 0 && taken < length && taken < text.size()) {
    const std::uint8_t next = byte(taken);
    if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
    value = (value << 6) | (next & 0x3F);
    ++taken;
  }
  return {value, taken, taken == length};
}

}  // namespace vorlendaze::toolkit
