// The idle time as the command line writes it.
#include "programs/linux/idle/idle_duration.h"

#include <gtest/gtest.h>

namespace vorlendaze::idle {
namespace {

using std::chrono::seconds;

TEST(IdleDuration, SecondsOrOneUnit) {
  // The bounds are inclusive: 24h, 1440m and 86400 all name the same longest time. Leading zeros
  // are plain decimal, so 007 is 7.
  const std::pair<const char*, long long> taken[] = {
      {"300", 300}, {"1", 1}, {"30s", 30}, {"5m", 300}, {"1h", 3600}, {"24h", 86400}, {"1440m", 86400},
      {"86400", 86400}, {"007", 7},
  };
  for (const auto& [text, count] : taken) EXPECT_EQ(ParseIdleDuration(text), seconds(count)) << text;
}

TEST(IdleDuration, AnythingElseIsNoDuration) {
  // 1441m is 86460 seconds, just past the limit. The 20-digit number overflows 64 bits by itself,
  // while the one ending in h fits until it is multiplied by 3600.
  for (const char* text : {"", "0", "0s", "-5", "+5", " 5", "5 ", "5 m", "1.5m", "5x", "5M", "m", "s", "1d", "25h",
                           "86401", "1441m", "99999999999999999999", "9223372036854775807h", "5ms", "0x10"})
    EXPECT_FALSE(ParseIdleDuration(text)) << '"' << text << '"';
}

TEST(IdleDuration, ErrorNamesTheTextAndTheForms) {
  EXPECT_EQ(IdleDurationError("5x"), "\"5x\" is not an idle time (1s to 24h: 300, 30s, 5m, 1h)");
}

}  // namespace
}  // namespace vorlendaze::idle
