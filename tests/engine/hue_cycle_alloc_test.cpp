// The hue cycle allocates nothing on its passes, except when it meets a new picture.
// Its own executable: it counts every allocation of the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/hue_cycle.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Not inlined, so that the compiler does not mistake the free() for one of new's memory.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace vorlendaze {
namespace {

Bitmap32 Picture(int width, int height, bool noise) {
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    TRGB32* row = *bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = noise ? TRGB32{std::uint8_t(state >> 8), std::uint8_t(state >> 16), std::uint8_t(state >> 24), 0xFF}
                     : TRGB32{std::uint8_t(x / 3 * 5), std::uint8_t(y / 2 * 7), std::uint8_t((x + y) / 4), 0xFF};
    }
  }
  return bitmap;
}

// Each pixel strategy: the whole cycle in room, part of it, and pixel by pixel.
TEST(HueCycleAllocations, NoneOnPassesNorOnRereadsOfTheSamePicture) {
  struct Case { const char* name; bool noise; std::size_t room; };
  const Case cases[] = {{"whole cycle", false, HueCycle::kDefaultPrecomputeBytes},
                        {"part of the cycle", false, 200000},
                        {"per pixel", true, HueCycle::kDefaultPrecomputeBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 file = Picture(320, 200, c.noise);
    HueCycle cycle(c.room);
    Bitmap32 bitmap = file;
    // The first cycle may allocate: the cycle meets its first picture.
    for (int pass = 1; pass <= 70; ++pass) cycle.Pass(bitmap);
    for (int pass = 71; pass <= 213; ++pass) {
      if (pass % 71 == 0) bitmap = file;  // the re-read, into the same pixels' memory
      const long before = allocations.load();
      cycle.Pass(bitmap);
      ASSERT_EQ(allocations.load(), before) << "pass " << pass;
    }
  }
}

}  // namespace
}  // namespace vorlendaze
