// Memory for the hue cycle's large arrays (its ring, the pixels' numbers): tens of MiB, whose
// first cost is the pages (a fault per 4 KiB page, around 13 µs each in some virtual machines:
// a tenth of a second for a 4K picture's numbers). Where the system offers large pages for
// such an area, it gets them: a fault per 2 MiB instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlendaze {

class LargePageMemory {
 public:
  LargePageMemory() = default;
  ~LargePageMemory();
  LargePageMemory(const LargePageMemory&) = delete;
  LargePageMemory& operator=(const LargePageMemory&) = delete;

  // Room for `entries` values, not yet touched; what was held before is released.
  void Reserve(std::size_t entries);
  void Release();
  std::uint32_t* get() const { return data_; }
  std::uint32_t* data() const { return data_; }
  // Entries reserved.
  std::size_t size() const { return entries_; }

 private:
  std::uint32_t* data_ = nullptr;
  std::size_t entries_ = 0;
};

}  // namespace vorlendaze
