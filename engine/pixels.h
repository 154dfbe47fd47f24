// The working bitmap's pixel and row types, and the 32-bit bitmap the hue pass edits in place.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlendaze {

// One pixel of the working bitmap, in memory order B, G, R, A. The hue pass never writes A.
struct TRGB32 {
  std::uint8_t B;
  std::uint8_t G;
  std::uint8_t R;
  std::uint8_t A;
};
static_assert(sizeof(TRGB32) == 4);

// A row of pixels, indices 0 to 536,870,910 so that the type stays below 2^31 bytes;
// only ever used through a pointer.
using TRGB32Array = TRGB32[536870911];
using PRGB32Array = TRGB32Array*;

inline constexpr std::int64_t kMaxRowPixels = 536870911;
inline constexpr std::int64_t kMaxBitmapBytes = std::int64_t{1} << 31;

class Bitmap32;

// A pass's pixels worked out but not yet written: pixel i is colours[numbers[i]]. Writing a
// full-screen bitmap and then copying it into the frame shown costs a second trip through
// memory, so a pass may leave its pixels so and whoever shows the bitmap writes them straight
// into the frame; any other access writes them into the bitmap first. The pass owns this and
// keeps colours and numbers as they are until it next runs or ends (writing them into the
// bitmap first); the bitmap keeps `bitmap` pointing at itself while they are pending.
struct PendingPixels {
  const std::uint32_t* colours = nullptr;
  const std::uint32_t* numbers = nullptr;
  Bitmap32* bitmap = nullptr;
};

// A 32-bit top-down bitmap, rows packed without padding. Every write access through
// ScanLine() gives the bitmap a new content version, so a cache keyed on the version
// (the fast hue pass) notices any change it did not make itself.
class Bitmap32 {
 public:
  Bitmap32() = default;
  ~Bitmap32();
  Bitmap32(const Bitmap32& other);
  Bitmap32& operator=(const Bitmap32& other);
  Bitmap32(Bitmap32&& other) noexcept;
  Bitmap32& operator=(Bitmap32&& other) noexcept;

  // True when a width × height bitmap is allowed: both at least 1, a row within what
  // TRGB32Array indexes, and the whole below 2^31 bytes.
  static bool SizeAllowed(std::int64_t width, std::int64_t height);

  // Resizes to width × height (SizeAllowed, or 0 × 0), keeping the overlapping top-left
  // pixels; new pixels are zero. Returns false, changing nothing, for a size not allowed.
  bool SetSize(std::int32_t width, std::int32_t height);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }

  // Row y, 0 = top.
  PRGB32Array ScanLine(std::int32_t y);
  const TRGB32* Row(std::int32_t y) const {
    WritePendingPixels();
    return pixels_.data() + std::size_t(y) * std::size_t(width_);
  }

  // All pixels, rows top to bottom.
  TRGB32* Pixels();
  const TRGB32* Pixels() const {
    WritePendingPixels();
    return pixels_.data();
  }
  std::size_t PixelCount() const { return pixels_.size(); }

  // Pixels [x, x + count) of row y into `to`: copied, or written there straight from a pass's
  // pending pixels (the bitmap's own left unwritten).
  void CopyRowPart(std::int32_t y, std::int32_t x, std::int32_t count, TRGB32* to) const;

  // For the pass: its pixels, pending, become the bitmap's content (a new content version).
  void LeavePending(PendingPixels& pending);
  // Writes pending pixels, if any, into the bitmap; they are its pixels from then on.
  void WritePendingPixels() const {
    if (pending_ != nullptr) WritePending();
  }
  // Gives up pending pixels unwritten: the bitmap keeps the pixels it held before, for a
  // caller about to write over every one of them.
  void DropPendingPixels();

  std::uint64_t Version() const { return version_; }

  // Names the pixels as they are now: `tag` stands for a content (a picture decoded from one
  // file as it was), the same tag for the same pixels. Any write afterwards ends it.
  void TagContent(std::uint64_t tag) {
    tag_ = tag;
    tagged_version_ = version_;
  }
  // The content's tag; 0 when untagged or written since.
  std::uint64_t ContentTag() const { return version_ == tagged_version_ ? tag_ : 0; }

 private:
  void Touch() { version_ = next_version_.fetch_add(1, std::memory_order_relaxed); }
  void WritePending() const;

  static inline std::atomic<std::uint64_t> next_version_{1};
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // Written from `pending_` by const readers: to them the bitmap already holds those pixels.
  mutable std::vector<TRGB32> pixels_;
  mutable PendingPixels* pending_ = nullptr;
  std::uint64_t version_ = 0;
  std::uint64_t tag_ = 0;
  std::uint64_t tagged_version_ = 0;
};

}  // namespace vorlendaze
