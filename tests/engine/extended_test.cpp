// The software extended-format arithmetic on cases worked out by hand: where the rounding
// place falls, halves (ties to even), a carry out of the significand, bits lost below it
// when aligning, and cancellation. Runs on every processor; the x86 builds check it
// against the hardware format as well, on every operation the intensities perform.
#include "engine/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace vorlendaze {

void PrintTo(const Extended& x, std::ostream* out) {
  *out << (x.negative ? "-" : "+") << "0x" << std::hex << x.significand << std::dec << " * 2^"
       << x.exponent;
}

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;  // the significand of a power of two
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

Extended Value(std::uint64_t significand, std::int32_t exponent, bool negative = false) {
  return {negative, significand, exponent};
}

struct Case {
  const char* what;
  Extended result;
  Extended expected;
};

TEST(Extended, FromIntegerIsExact) {
  const Case cases[] = {
      {"0", ExtendedFromInteger(0), Extended{}},
      {"1", ExtendedFromInteger(1), Value(kTop, -63)},
      {"255", ExtendedFromInteger(255), Value(std::uint64_t{255} << 56, -56)},
      {"-91800", ExtendedFromInteger(-91800), Value(std::uint64_t{91800} << 47, -47, true)},
      {"2^63 - 1", ExtendedFromInteger(INT64_MAX), Value(kAllOnes - 1, -1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Extended, DivideRoundsTheQuotientOnce) {
  const Extended one = ExtendedFromInteger(1);
  const Case cases[] = {
      {"1/3 rounds up", Divide(one, 3), Value(0xAAAAAAAAAAAAAAABu, -65)},
      {"2/3", Divide(ExtendedFromInteger(2), 3), Value(0xAAAAAAAAAAAAAAABu, -64)},
      {"1/10 rounds up", Divide(one, 10), Value(0xCCCCCCCCCCCCCCCDu, -67)},
      {"1/7 rounds down", Divide(one, 7), Value(0x9249249249249249u, -66)},
      {"-1/3 as 1/3", Divide(ExtendedFromInteger(-1), 3), Value(0xAAAAAAAAAAAAAAABu, -65, true)},
      {"382.5 exactly", Divide(ExtendedFromInteger(137700), 360), Value(std::uint64_t{765} << 54, -55)},
      {"by 1", Divide(Value(kAllOnes, 5), 1), Value(kAllOnes, 5)},
      // (2^64 - 1) / (2^32 - 1) is 2^32 + 1 exactly.
      {"largest divisor", Divide(Value(kAllOnes, 0), 0xFFFFFFFFu), Value(kTop | kTop >> 32, -31)},
      // The quotient's dropped bits are exactly a half, the remainder puts it above: up. (Only
      // a divisor above 2^31 leaves a remainder that can matter there.)
      {"remainder past a half", Divide(Value(0x80000000FFFFFFFFu, 0), 0xFFFFFFFFu),
       Value(0x8000000180000001u, -32)},
      {"zero", Divide(Extended{}, 255), Extended{}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Extended, MultiplyRoundsTheProductOnce) {
  const Case cases[] = {
      {"exact", Multiply(Value(kTop + 1, 0), 2), Value(kTop + 1, 1)},
      // 3 * (2^64 - 1) = 4 * (3 * 2^62 - 1) + 1: a quarter below, rounds down.
      {"below half", Multiply(Value(kAllOnes, 0), 3), Value(0xBFFFFFFFFFFFFFFFu, 2)},
      // 3 * (2^63 + 1) = 2 * (3 * 2^62 + 1) + 1: a half, to the even neighbour above.
      {"half to even", Multiply(Value(kTop + 1, 0), 3), Value(0xC000000000000002u, 1)},
      {"255 * (2^64 - 1)", Multiply(Value(kAllOnes, -8), 255), Value(0xFEFFFFFFFFFFFFFFu, 0)},
      {"negative", Multiply(Value(kTop, -60, true), 255), Value(std::uint64_t{255} << 56, -53, true)},
      {"by zero", Multiply(Value(kTop, 0), 0), Extended{}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Extended, AddAndSubtractRoundTheExactSum) {
  const Extended two63 = Value(kTop, 0);     // 2^63: its last place is 1
  const Extended half = Value(kTop, -64);    // 0.5
  const Extended quarter = Value(kTop, -65); // 0.25
  const Case cases[] = {
      {"2^63 + 1/2: half, to even below", Add(two63, half), two63},
      {"2^63 + 3/2: half, to even above", Add(two63, Add(ExtendedFromInteger(1), half)), Value(kTop + 2, 0)},
      // 2^-64 above the half lies past the last bit of the aligned significand.
      {"just above a half", Add(two63, Value(kTop + 1, -64)), Value(kTop + 1, 0)},
      {"carry out of the top", Add(Value(kAllOnes, 0), half), Value(kTop, 1)},
      {"order does not matter", Add(half, Value(kAllOnes, 0)), Value(kTop, 1)},
      {"far smaller addend", Add(two63, Value(kTop, -200)), two63},
      {"cancellation", Subtract(Value(kTop + 1, 0), two63), Value(kTop, -63)},
      {"x - x", Subtract(Value(0x123456789ABCDEF1u, -7), Value(0x123456789ABCDEF1u, -7)), Extended{}},
      // Below 2^63 the last place is 1/2: 2^63 - 1/4 is a half, to the even 2^63.
      {"borrow, half", Subtract(two63, quarter), two63},
      // A little more than a quarter below, with bits lost in the alignment: down.
      {"borrow, just past half", Subtract(two63, Value(kTop + 1, -65)), Value(kAllOnes, -1)},
      {"borrow, far smaller", Subtract(two63, Value(kTop, -200)), two63},
      {"negative result", Subtract(ExtendedFromInteger(255), ExtendedFromInteger(382)), ExtendedFromInteger(-127)},
      {"opposite signs add", Subtract(ExtendedFromInteger(255), ExtendedFromInteger(-254)), ExtendedFromInteger(509)},
      {"zero left", Subtract(Extended{}, quarter), Value(kTop, -65, true)},
      {"zero right", Add(quarter, Extended{}), quarter},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Extended, RoundToIntegerTiesToEven) {
  struct Rounding {
    Extended x;
    std::int64_t expected;
  };
  const Extended half = Value(kTop, -64);
  const Rounding cases[] = {
      {Extended{}, 0},
      {half, 0},
      {Value(kTop + 1, -64), 1},           // just above a half
      {Value(kTop - 1 + kTop, -65), 0},    // just below a half
      {Value(kTop, -65), 0},               // 0.25
      {Value(3 * (kTop >> 1), -64), 1},    // 0.75
      {Value(kTop, -200), 0},
      {Add(ExtendedFromInteger(1), half), 2},
      {Add(ExtendedFromInteger(2), half), 2},
      {Add(ExtendedFromInteger(-2), Value(kTop, -64, true)), -2},
      {Add(ExtendedFromInteger(-3), Value(kTop, -64, true)), -4},
      {Value(std::uint64_t{229} << 56, -57), 114},      // 114.5
      {Value((std::uint64_t{229} << 56) + 1, -57), 115},  // the next value above it
      {ExtendedFromInteger(255), 255},
      {Value(kTop | 1, -2), std::int64_t{1} << 61},  // 2^61 + 1/4
  };
  for (const Rounding& c : cases) {
    EXPECT_EQ(RoundToInteger(c.x), c.expected) << testing::PrintToString(c.x);
  }
}

}  // namespace
}  // namespace vorlendaze
