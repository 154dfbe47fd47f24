// Processors other than x86 have no AVX2: the tables never find it, so never take this path.
#include "engine/hue_tables.h"

namespace vorlendaze {

bool HueTables::ProcessorHasAvx2() { return false; }

void HueTables::PassAllWithAvx2(const void* in, void* out, std::size_t n, std::uint32_t keep,
                                std::uint32_t add) const {
  PassAllPortable(in, out, n, keep, add);
}

}  // namespace vorlendaze
