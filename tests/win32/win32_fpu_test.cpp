// The colour engine's extended-precision rounding holds only with the x87 unit computing
// in 64-bit precision. Threads created by CreateThread start in 53-bit precision on 64-bit
// Windows; mingw's start-up code and its std::thread both select 64-bit.
#include <gtest/gtest.h>

#include <thread>

#include "engine/colour.h"
#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {
namespace {

// The x87 control word's precision field (bits 8-9): 3 is 64 bits, 2 is 53, 0 is 24.
// _control87 neither reads nor sets it on x86-64, so the word is used directly.
constexpr unsigned kExtended = 3;
constexpr unsigned kDouble = 2;

unsigned PrecisionControl() {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return (control >> 8) & 3u;
}

void SetPrecisionControl(unsigned precision) {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = std::uint16_t((control & ~0x0300u) | (precision << 8));
  __asm__ volatile("fldcw %0" : : "m"(control));
}

// Exactly 114.5 for green; only the extended evaluation lands above the half.
std::int32_t HalfwayGreen() { return (HSVtoRGB(5, 70, 153) >> 8) & 255; }

TEST(Win32Fpu, MainThreadAndStdThreadComputeInExtendedPrecision) {
  EXPECT_EQ(PrecisionControl(), kExtended);
  EXPECT_EQ(HalfwayGreen(), 115);
  unsigned thread_precision = 0;
  std::int32_t thread_green = 0;
  std::thread([&] {
    thread_precision = PrecisionControl();
    thread_green = HalfwayGreen();
  }).join();
  EXPECT_EQ(thread_precision, kExtended);
  EXPECT_EQ(thread_green, 115);
}

TEST(Win32Fpu, BackendRestoresExtendedPrecisionLoweredBeforeIt) {
  SetPrecisionControl(kDouble);
  ASSERT_EQ(PrecisionControl(), kDouble);
  ASSERT_EQ(HalfwayGreen(), 114) << "53-bit precision should miss the half";
  Win32Backend backend;
  EXPECT_EQ(PrecisionControl(), kExtended);
  EXPECT_EQ(HalfwayGreen(), 115);
}

}  // namespace
}  // namespace vorlendaze::platform::win32
