// The colours must not depend on the x87 unit's precision setting: threads made by
// CreateThread start in 53-bit precision on 64-bit Windows, mingw's start-up code and its
// std::thread select 64-bit, and any DLL may lower it for the whole process. The colour
// engine works the extended format's results out in integers, so every setting gives them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "engine/colour.h"

namespace vorlendaze {
namespace {

// The x87 control word's precision field (bits 8-9): 3 is 64 bits, 2 is 53, 0 is 24.
// _control87 neither reads nor sets it on x86-64, so the word is used directly.
constexpr unsigned kExtended = 3;
constexpr unsigned kDouble = 2;
constexpr unsigned kSingle = 0;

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

// Exactly 114.5 for green; the extended evaluation lands above the half, 53 bits below it.
std::int32_t HalfwayGreen() { return (HSVtoRGB(5, 70, 153) >> 8) & 255; }

TEST(Win32Fpu, EveryPrecisionSettingGivesTheExtendedResult) {
  const unsigned before = PrecisionControl();
  for (const unsigned precision : {kSingle, kDouble, kExtended}) {
    SetPrecisionControl(precision);
    ASSERT_EQ(PrecisionControl(), precision);
    EXPECT_EQ(HalfwayGreen(), 115) << "precision field " << precision;
  }
  SetPrecisionControl(before);
}

TEST(Win32Fpu, EveryKindOfThreadGivesTheExtendedResult) {
  std::int32_t std_thread_green = 0;
  std::thread([&] { std_thread_green = HalfwayGreen(); }).join();
  EXPECT_EQ(std_thread_green, 115);

  struct Result {
    unsigned precision = 0;
    std::int32_t green = 0;
  } windows_thread;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* result) -> DWORD {
        *static_cast<Result*>(result) = {PrecisionControl(), HalfwayGreen()};
        return 0;
      },
      &windows_thread, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(windows_thread.green, 115) << "thread's precision field " << windows_thread.precision;
  EXPECT_EQ(HalfwayGreen(), 115);
}

}  // namespace
}  // namespace vorlendaze
