// HueCycle: the fast hue pass, working per distinct colour.
#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "engine/colour_palette.h"
#include "engine/hue_cycle.h"
#include "engine/hue_tables.h"

namespace vorlendaze {

// The colours of the coming passes live in a ring of `slots` palettes: pass p's colours in
// slot (p - 1) % slots, each pass's worked out from the one before. The analysis fills the
// ring; what it cannot hold is worked out a share per pass, right after the pixels are
// written, so passes cost about the same until the next re-read.
//
// The ring's room is reserved once and kept. Memory touched for the first time can cost far
// more than the arithmetic (a page fault per 4 KiB, around 13 µs each in some virtual
// machines), so the analysis fills only the part of the ring already touched, at least one
// slot, and leaves the rest of the cycle to the per-pass share: the first pass stays quick
// and the first cycle touches the ring a slot or so per pass.
struct HueCycle::State {
  explicit State(std::size_t precompute_bytes) : precompute_bytes(precompute_bytes) {}

  void Analyse(const Bitmap32& bitmap);
  void Pass(Bitmap32& bitmap);
  // The palette colours of pass `pass` since the analysis, finishing them if need be.
  const std::uint32_t* ColoursOf(std::int64_t pass);
  // Works out up to `entries` palette colours of passes not yet known, ahead of time.
  void WorkAhead(std::size_t entries);
  // Works out colours [from, to) of pass known_passes + 1.
  void WorkOut(std::size_t from, std::size_t to);
  // Colours to work out per pass for a cycle once `filled` passes are known.
  std::size_t ShareAfter(std::int64_t filled) const;

  const HueTables& tables = HueTables::Get();
  const std::size_t precompute_bytes;

  bool known = false;           // the bitmap is as the last pass left it
  std::uint64_t version = 0;    // its content version then
  std::size_t pixel_count = 0;
  bool per_pixel = false;       // each pixel mapped directly, no palette
  std::int64_t passes = 0;      // passes since the analysis
  std::uint32_t alpha = 0;      // the one A of every pixel, in bits 24-31 ...
  bool one_alpha = false;       // ... when there is just one

  ColourPalette palette;
  std::size_t palette_size = 0;
  std::vector<std::uint32_t> index;     // palette number per pixel
  std::unique_ptr<std::uint32_t[]> colours;  // the ring: slots × palette_size of its room
  std::size_t room = 0;                 // entries reserved for the ring
  std::size_t touched = 0;              // entries of the ring ever written
  std::int64_t slots = 0;
  std::int64_t known_passes = 0;        // passes whose colours are all worked out
  std::size_t known_entries = 0;        // colours of pass known_passes + 1 worked out
  std::size_t share = 0;                // colours worked out ahead per pass
};

HueCycle::HueCycle(std::size_t precompute_bytes)
    : state_(std::make_unique<State>(precompute_bytes)) {}
HueCycle::~HueCycle() = default;

void HueCycle::Pass(Bitmap32& bitmap) { state_->Pass(bitmap); }

std::size_t HueCycle::MemoryBytes() const {
  return state_->palette.MemoryBytes() +
         (state_->index.capacity() + state_->touched) * sizeof(std::uint32_t);
}

// Replaces a vector's contents with n elements, holding no more memory than they need.
template <typename T>
static void ResizeExactly(std::vector<T>& v, std::size_t n) {
  if (v.capacity() != n) {
    std::vector<T>().swap(v);
    v.reserve(n);
  }
  v.resize(n);
}

void HueCycle::State::Analyse(const Bitmap32& bitmap) {
  const TRGB32* pixels = bitmap.Pixels();
  pixel_count = bitmap.PixelCount();
  passes = 0;

  std::uint32_t all = ~0u, any = 0;
  for (std::size_t i = 0; i < pixel_count; ++i) {
    const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
    all &= word;
    any |= word;
  }
  one_alpha = ((all ^ any) & kAlphaMask) == 0;
  alpha = one_alpha ? any & kAlphaMask : 0;

  palette_size = palette.Collect(pixels, pixel_count);
  // The palette's numbering takes one palette's room, the ring at least one more.
  const std::size_t palettes = precompute_bytes / (palette_size * sizeof(std::uint32_t));
  slots = std::int64_t(std::clamp<std::size_t>(palettes, 1, kPrecomputedPasses + 1) - 1);
  // Measured: looking a pixel's colour up costs about a fifth of mapping it, so the palette
  // pays when, with the ring filled, it leaves less than four fifths of the mapping per pass.
  per_pixel = slots == 0 || ShareAfter(slots) > pixel_count / 5 * 4;
  if (per_pixel) {
    ResizeExactly(index, 0);
    return;
  }

  ResizeExactly(index, pixel_count);
  const std::size_t wanted_room = precompute_bytes / sizeof(std::uint32_t);
  if (room != wanted_room) {
    colours.reset(new std::uint32_t[wanted_room]);  // reserved, not yet touched
    room = wanted_room;
    touched = 0;
  }
  // Slot 0 first holds the colours as read: pass 1's colours are worked out in place.
  palette.NumberByAppearance(pixels, pixel_count, index.data(), colours.get());
  touched = std::max(touched, palette_size);
  known_passes = 0;
  known_entries = 0;
  const std::int64_t filled = std::clamp(std::int64_t(touched / palette_size), std::int64_t{1}, slots);
  share = ShareAfter(filled);
  ColoursOf(filled);
}

std::size_t HueCycle::State::ShareAfter(std::int64_t filled) const {
  return (std::size_t(kPrecomputedPasses - filled) * palette_size + kPrecomputedPasses - 2) /
         (kPrecomputedPasses - 1);
}

void HueCycle::State::WorkOut(std::size_t from, std::size_t to) {
  const std::int64_t pass = known_passes + 1;
  const std::size_t at = std::size_t((pass - 1) % slots) * palette_size;
  std::uint32_t* slot = colours.get() + at;
  const std::uint32_t* before =
      pass == 1 ? slot : colours.get() + std::size_t((pass - 2) % slots) * palette_size;
  tables.PassAll(before + from, slot + from, to - from, 0, alpha);
  touched = std::max(touched, at + to);
  known_entries = to;
  if (to == palette_size) {
    known_passes = pass;
    known_entries = 0;
  }
}

const std::uint32_t* HueCycle::State::ColoursOf(std::int64_t pass) {
  while (known_passes < pass) WorkOut(known_entries, palette_size);
  return colours.get() + std::size_t((pass - 1) % slots) * palette_size;
}

void HueCycle::State::WorkAhead(std::size_t entries) {
  // A pass's slot is free once the pass it held has been shown.
  while (entries > 0 && known_passes + 1 - slots <= passes) {
    const std::size_t to = std::min(palette_size, known_entries + entries);
    entries -= to - known_entries;
    WorkOut(known_entries, to);
  }
}

void HueCycle::State::Pass(Bitmap32& bitmap) {
  if (bitmap.Empty()) {
    known = false;
    return;
  }
  if (!known || bitmap.Version() != version || bitmap.PixelCount() != pixel_count) {
    Analyse(bitmap);
  }
  TRGB32* pixels = bitmap.Pixels();
  ++passes;

  if (per_pixel) {
    tables.PassAll(pixels, pixels, pixel_count, kAlphaMask, 0);
  } else {
    const std::uint32_t* now = ColoursOf(passes);
    const std::uint32_t* number = index.data();
    if (one_alpha) {
      // Every pixel has this A, already in the palette colours.
      for (std::size_t i = 0; i < pixel_count; ++i) pixels[i] = std::bit_cast<TRGB32>(now[number[i]]);
    } else {
      for (std::size_t i = 0; i < pixel_count; ++i) {
        const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
        pixels[i] = std::bit_cast<TRGB32>(now[number[i]] | (word & kAlphaMask));
      }
    }
    if (passes < kPrecomputedPasses) WorkAhead(share);
  }
  known = true;
  version = bitmap.Version();
}

}  // namespace vorlendaze
