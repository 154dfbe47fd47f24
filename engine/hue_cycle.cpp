#include "engine/hue_cycle.h"

#include <bit>
#include <utility>
#include <vector>

#include "engine/colour.h"
#include "engine/colour_palette.h"
#include "engine/hue_tables.h"

namespace vorlendaze {

void HuePixelLiteral(TRGB32& pixel) {
  std::int32_t Hue;
  std::uint8_t Saturation, Value;
  RGBtoHSV(pixel.R, pixel.G, pixel.B, Hue, Saturation, Value);
  Hue = HueStep(Hue);
  const std::int32_t colour = HSVtoRGB(Hue, Saturation, Value);
  pixel.R = std::uint8_t(colour & 0xFF);
  pixel.G = std::uint8_t((colour >> 8) & 0xFF);
  pixel.B = std::uint8_t((colour >> 16) & 0xFF);
}

void HuePassLiteral(Bitmap32& bitmap) {
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    PRGB32Array Line = bitmap.ScanLine(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) HuePixelLiteral((*Line)[x]);
  }
}

namespace {

enum class Strategy {
  kPrecomputed,   // every colour of the coming passes known: a pass is one lookup per pixel
  kPaletteStep,   // the palette advances one pass, then one lookup per pixel
  kPerPixel,      // about one colour per pixel: each pixel mapped directly
};

}  // namespace

struct HueCycle::State {
  explicit State(std::size_t precompute_bytes) : precompute_bytes(precompute_bytes) {}

  void Analyse(Bitmap32& bitmap);
  void Pass(Bitmap32& bitmap);
  // Palette colours of pass `pass` since the analysis, working them out if not yet known.
  const std::uint32_t* ColoursOf(std::int64_t pass);

  const HueTables& tables = HueTables::Get();
  const std::size_t precompute_bytes;

  bool known = false;           // the bitmap is as the last pass left it
  std::uint64_t version = 0;    // its content version then
  std::size_t pixel_count = 0;
  Strategy strategy = Strategy::kPerPixel;
  std::int64_t passes = 0;      // passes since the analysis
  std::uint32_t alpha = 0;      // the one A of every pixel, in bits 24-31 ...
  bool one_alpha = false;       // ... when there is just one

  ColourPalette palette;
  std::size_t palette_size = 0;
  std::vector<std::uint32_t> index;     // palette index per pixel
  std::vector<std::uint32_t> colours;   // palette colours, one slot per pass held
  std::int64_t slots = 0;               // passes held in `colours` (a ring)
  std::int64_t known_passes = 0;        // passes whose colours have been worked out
};

HueCycle::HueCycle(std::size_t precompute_bytes)
    : state_(std::make_unique<State>(precompute_bytes)) {}
HueCycle::~HueCycle() = default;

void HueCycle::Pass(Bitmap32& bitmap) { state_->Pass(bitmap); }

std::size_t HueCycle::MemoryBytes() const {
  return state_->palette.MemoryBytes() + state_->index.capacity() * sizeof(std::uint32_t) +
         state_->colours.capacity() * sizeof(std::uint32_t);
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

void HueCycle::State::Analyse(Bitmap32& bitmap) {
  const TRGB32* pixels = std::as_const(bitmap).Pixels();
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
  const std::size_t precomputable =
      precompute_bytes / (sizeof(std::uint32_t) * std::size_t(kPrecomputedPasses));
  if (palette_size <= precomputable) {
    strategy = Strategy::kPrecomputed;
    slots = kPrecomputedPasses;
  } else if (palette_size <= pixel_count / 2) {
    strategy = Strategy::kPaletteStep;
    slots = 1;
  } else {
    strategy = Strategy::kPerPixel;
    slots = 0;
  }
  if (strategy == Strategy::kPerPixel) {
    ResizeExactly(index, 0);
    ResizeExactly(colours, 0);
    return;
  }

  ResizeExactly(index, pixel_count);
  for (std::size_t i = 0; i < pixel_count; ++i) index[i] = palette.IndexOf(pixels[i]);

  // Slot 0 starts with the colours as read; pass p then lands in slot (p - 1) % slots, one
  // after the other, each worked out from the one before.
  ResizeExactly(colours, palette_size * std::size_t(slots));
  palette.ListColours(colours.data());
  known_passes = 0;
  for (std::int64_t pass = 1; pass <= slots; ++pass) ColoursOf(pass);
}

const std::uint32_t* HueCycle::State::ColoursOf(std::int64_t pass) {
  std::uint32_t* slot = colours.data() + std::size_t((pass - 1) % slots) * palette_size;
  if (pass <= known_passes) return slot;
  // Pass 1 reads the colours as listed, in slot 0 itself; later ones read the slot before.
  const std::uint32_t* from =
      pass == 1 ? slot : colours.data() + std::size_t((pass - 2) % slots) * palette_size;
  const std::uint32_t a = alpha;
  for (std::size_t c = 0; c < palette_size; ++c) slot[c] = tables.Pass(from[c]) | a;
  known_passes = pass;
  return slot;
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

  if (strategy == Strategy::kPerPixel) {
    for (std::size_t i = 0; i < pixel_count; ++i) {
      const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
      pixels[i] = std::bit_cast<TRGB32>(tables.Pass(word) | (word & kAlphaMask));
    }
  } else {
    const std::uint32_t* now = ColoursOf(passes);
    const std::uint32_t* idx = index.data();
    if (one_alpha) {
      // Every pixel has this A, already in the palette colours.
      for (std::size_t i = 0; i < pixel_count; ++i) pixels[i] = std::bit_cast<TRGB32>(now[idx[i]]);
    } else {
      for (std::size_t i = 0; i < pixel_count; ++i) {
        const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
        pixels[i] = std::bit_cast<TRGB32>(now[idx[i]] | (word & kAlphaMask));
      }
    }
  }
  known = true;
  version = bitmap.Version();
}

}  // namespace vorlendaze
