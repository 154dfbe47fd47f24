// The engine's intensities as the processor's 80-bit format evaluates them, for
// vorlendaze_bench_x87: linked into the program, they are taken in place of the engine
// library's own (a static library's member is only linked for a name still undefined, and
// the engine's intensities.cpp defines nothing else), so the same passes run with either
// arithmetic.
#include "engine/colour.h"
#include "tests/engine/x87_intensities.h"

namespace vorlendaze {

std::int32_t IntensityT1(std::uint8_t S, std::uint8_t V) { return x87::IntensityT1(S, V); }

std::int32_t IntensityT2(std::uint8_t S, std::int32_t d, std::uint8_t V) {
  return x87::IntensityT2(S, d, V);
}

}  // namespace vorlendaze
