/*
 * Turns a text such as "5m" into a bounded number of seconds, and words the message for a text
 * that is refused.
 */
#include "programs/linux/idle/idle_duration.h"

#include <charconv>

namespace vorlendaze::idle {

std::optional<std::chrono::seconds> ParseIdleDuration(const std::string& text) {
  std::string_view digits = text;
  long long unit = 1;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 's': unit = 1; digits.remove_suffix(1); break;
      case 'm': unit = 60; digits.remove_suffix(1); break;
      case 'h': unit = 3600; digits.remove_suffix(1); break;
      default: break;
    }
  }
  // from_chars takes no sign or blank: what it reads is all digits.
  long long count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The limit is divided instead of the count multiplied, so a huge number cannot overflow: for
  // minutes 86400 / 60 is 1440, so "1440m" passes and "1441m" does not. A lone "m" leaves no
  // digits, and "1.5h" stops at the point before the end.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || count <= 0 ||
      count > kLongestIdleTime.count() / unit)
    return std::nullopt;
  return std::chrono::seconds(count * unit);
}

std::string IdleDurationError(const std::string& text) {
  return "\"" + text + "\" is not an idle time (1s to 24h: 300, 30s, 5m, 1h)";
}

}  // namespace vorlendaze::idle
