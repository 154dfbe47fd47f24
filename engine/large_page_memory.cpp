#include "engine/large_page_memory.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vorlendaze {

LargePageMemory::~LargePageMemory() { Release(); }

#if defined(__linux__)

// Aligned to the large page size and asked for large pages (transparent huge pages, where the
// system leaves them to the program's choice).
void LargePageMemory::Reserve(std::size_t entries) {
  Release();
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  const std::size_t bytes = (entries * sizeof(std::uint32_t) + kLargePage - 1) / kLargePage * kLargePage;
  data_ = static_cast<std::uint32_t*>(std::aligned_alloc(kLargePage, bytes));
  if (data_ == nullptr) throw std::bad_alloc();
  madvise(data_, bytes, MADV_HUGEPAGE);  // a hint: without it, ordinary pages
  entries_ = entries;
}

void LargePageMemory::Release() {
  std::free(data_);
  data_ = nullptr;
  entries_ = 0;
}

#else

void LargePageMemory::Reserve(std::size_t entries) {
  Release();
  data_ = new std::uint32_t[entries];
  entries_ = entries;
}

void LargePageMemory::Release() {
  delete[] data_;
  data_ = nullptr;
  entries_ = 0;
}

#endif

}  // namespace vorlendaze
