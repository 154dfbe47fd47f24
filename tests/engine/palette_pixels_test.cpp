#include "engine/palette_pixels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace vorlendaze {
namespace {

// Every way the lookup can go (plain, streamed, a pixel's own A kept) writes what the plain
// loop does, whatever the bitmap's alignment and length: the streamed loop's aligned middle,
// its lead-in and its tail.
TEST(WritePixelsFromPalette, EveryPathWritesEachPixelsColour) {
  std::vector<std::uint32_t> colours(5000);
  for (std::size_t c = 0; c < colours.size(); ++c) colours[c] = std::uint32_t(c * 2654435761u) & 0x00FFFFFFu;
  const std::size_t large = detail::kStreamFromPixels + 37;
  std::vector<std::uint32_t> numbers(large + 16);
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = std::uint32_t((i * 7919u) % colours.size());

  struct Case {
    std::size_t offset, count;
    std::uint32_t keep;
  } const cases[] = {{0, 0, 0}, {1, 15, 0}, {0, large, 0}, {3, large, 0}, {5, large - 5, 0},
                     {0, large, 0xFF000000u}, {7, 100, 0xFF000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.count << " pixels, keep " << c.keep);
    std::vector<TRGB32> written(c.offset + c.count + 1), expected(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = expected[i] = std::bit_cast<TRGB32>(std::uint32_t(i * 40503u));
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::uint32_t own = std::bit_cast<std::uint32_t>(expected[c.offset + i]) & c.keep;
      expected[c.offset + i] = std::bit_cast<TRGB32>(colours[numbers[i]] | own);
    }
    WritePixelsFromPalette(colours.data(), numbers.data(), written.data() + c.offset, c.count, c.keep);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < written.size(); ++i)
      wrong += std::bit_cast<std::uint32_t>(written[i]) != std::bit_cast<std::uint32_t>(expected[i]);
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace vorlendaze
