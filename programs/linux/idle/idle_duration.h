// How long the desktop must go without input before the saver starts, as the command line
// writes it: whole seconds ("300"), or a number with one unit ("30s", "5m", "1h").
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vorlendaze::idle {

// The longest idle time taken: a day (the X server's own timer stops at about nine hours,
// which its source says when asked for more).
inline constexpr std::chrono::seconds kLongestIdleTime{24 * 60 * 60};

// 1 s to kLongestIdleTime; nothing for anything else (no number, another unit, a sign, blanks,
// zero, a fraction, too long).
std::optional<std::chrono::seconds> ParseIdleDuration(const std::string& text);

// Why `text` is not a duration, in one line.
std::string IdleDurationError(const std::string& text);

}  // namespace vorlendaze::idle
