// HueCycle: the fast hue pass, working per distinct colour.
#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "engine/colour_palette.h"
#include "engine/hue_cycle.h"
#include "engine/hue_tables.h"
#include "engine/palette_pixels.h"
#include "engine/large_page_memory.h"

namespace vorlendaze {

// A pass maps colours many to one: HSVtoRGB meets at most one colour per whole hue, so a
// photo's colours, after one pass, are only about half as many. What a pixel shows from the
// first pass on depends on that first colour alone, so the palette numbers the groups of
// colours that one pass makes alike, not the colours as read: half the colours to work out
// for each pass, and twice as many passes' palettes in the ring's room.
//
// The colours of the coming passes live in a ring of `slots` palettes, each pass's worked out
// from the one before. The first `fixed` passes have a slot each, so that a cycle started again
// by a re-read finds them again; the later passes take turns in the other two slots. (With
// room for the whole cycle that is one slot per pass.) What is not known yet is worked out a
// share per pass, right after the pixels are written, so passes cost about the same until the
// next re-read, and after a re-read only the passes past the fixed ones are worked out again.
//
// Behind the ring, in the room the palette's numbering leaves free, the first pass's colours: a
// re-read whose pixels come to those again (every pixel's colour one the analysis numbered, in
// the group numbered at its place: the same pixels, or others that one pass makes the same)
// keeps the analysis and starts the cycle again from them, instead of numbering afresh.
//
// The ring's room is reserved as a picture needs it and kept for the next one that fits.
// Memory touched for the first time can cost far more than the arithmetic (a page fault per
// 4 KiB, around 13 µs each in some virtual machines; a large page costs its clearing), so the
// analysis touches only what the first pass writes, and each slot's pages are first written by
// the per-pass share through the first cycle: the first pass stays quick and the faults are
// spread over the passes that follow it.
struct HueCycle::State {
  explicit State(std::size_t precompute_bytes) : precompute_bytes(precompute_bytes) {}
  // The ring is about to go: pixels left pending in it are written where they belong.
  ~State() {
    if (pending.bitmap != nullptr) pending.bitmap->WritePendingPixels();
  }

  void Analyse(const Bitmap32& bitmap);
  // Each pixel of the bitmap has a colour the analysis numbered, of the group numbered at its
  // place (and the one A, where there was one): the passes show what they showed after it.
  bool SameAsAnalysed(const Bitmap32& bitmap) const;
  // Starts the cycle again from the first pass's colours, keeping the analysis.
  void Restart();
  std::uint32_t* Firsts() const { return colours.get() + std::size_t(slots) * palette_size; }
  void Pass(Bitmap32& bitmap);
  // The palette colours of pass `pass` since the analysis, finishing them if need be.
  const std::uint32_t* ColoursOf(std::int64_t pass);
  // Works out up to `entries` palette colours of passes not yet known, ahead of time.
  void WorkAhead(std::size_t entries);
  // Works out colours [from, to) of pass known_passes + 1.
  void WorkOut(std::size_t from, std::size_t to);
  // Where pass p's colours are kept, as an offset into the room.
  std::size_t SlotOf(std::int64_t p) const {
    const std::int64_t slot = p <= fixed ? p - 1 : fixed + (p - fixed - 1) % (slots - fixed);
    return std::size_t(slot) * palette_size;
  }
  // Whether pass p's slot may be written: it holds no pass still to be shown.
  bool SlotFree(std::int64_t p) const { return p <= fixed || p - (slots - fixed) <= std::max(passes, fixed); }
  // Colours to work out per pass for a cycle once `filled` passes are known.
  std::size_t ShareAfter(std::int64_t filled) const;

  const HueTables& tables = HueTables::Get();
  const std::size_t precompute_bytes;

  bool known = false;           // the bitmap is as the last pass left it
  std::uint64_t version = 0;    // its content version then
  std::uint64_t content = 0;    // the content tag of the pixels analysed (or of pixels like them)
  std::size_t pixel_count = 0;
  std::int32_t width = 0, height = 0;  // of the bitmap analysed
  std::uint64_t analyses = 0;
  bool per_pixel = false;       // each pixel mapped directly, no palette
  std::int64_t passes = 0;      // passes since the analysis
  std::uint32_t alpha = 0;      // the one A of every pixel, in bits 24-31 ...
  bool one_alpha = false;       // ... when there is just one

  ColourPalette palette;
  std::size_t palette_size = 0;         // groups of colours one pass makes alike
  LargePageMemory index;                // group number per pixel (its size: the pixels')
  LargePageMemory colours;  // the ring: slots × palette_size of its room
  std::size_t room = 0;                 // entries reserved for the ring
  std::size_t touched = 0;              // entries of the room in use (resident from the first cycle on)
  std::int64_t slots = 0;
  std::int64_t fixed = 0;               // passes with a slot of their own
  std::int64_t known_passes = 0;        // passes whose colours are all worked out
  std::size_t known_entries = 0;        // colours of pass known_passes + 1 worked out
  std::size_t share = 0;                // colours worked out ahead per pass
  // The last pass's pixels, left for whoever shows the bitmap to write (see Pass). Its colours'
  // slot must stay as it is until then, so working ahead waits for the next pass.
  PendingPixels pending;
  std::size_t ahead_owed = 0;           // colours to work out ahead before the next pass
};

HueCycle::HueCycle(std::size_t precompute_bytes)
    : state_(std::make_unique<State>(precompute_bytes)) {}
HueCycle::~HueCycle() = default;

void HueCycle::Pass(Bitmap32& bitmap) { state_->Pass(bitmap); }

std::uint64_t HueCycle::Analyses() const { return state_->analyses; }

std::size_t HueCycle::MemoryBytes() const {
  return state_->palette.MemoryBytes() +
         (state_->index.size() + state_->touched) * sizeof(std::uint32_t);
}

void HueCycle::State::Analyse(const Bitmap32& bitmap) {
  const TRGB32* pixels = bitmap.Pixels();
  pixel_count = bitmap.PixelCount();
  width = bitmap.Width();
  height = bitmap.Height();
  passes = 0;
  ++analyses;

  std::uint32_t all = ~0u, any = 0;
  for (std::size_t i = 0; i < pixel_count; ++i) {
    const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
    all &= word;
    any |= word;
  }
  one_alpha = ((all ^ any) & kAlphaMask) == 0;
  alpha = one_alpha ? any & kAlphaMask : 0;

  // Nearly a colour per pixel (noise): mapped pixel by pixel, without grouping the colours,
  // which would cost as much as a pass and leave nearly as many groups.
  if (palette.Collect(pixels, pixel_count) > pixel_count / 4 * 3 || precompute_bytes < 2 * sizeof(std::uint32_t)) {
    per_pixel = true;
    index.Release();
    return;
  }
  palette_size = palette.GroupByValue([this](std::uint32_t* colours, std::size_t count) {
    tables.PassAll(colours, colours, count, 0, 0);
  });
  // The first pass's colours take one palette's room, the ring at least one more.
  const std::size_t palettes = precompute_bytes / (palette_size * sizeof(std::uint32_t));
  slots = std::int64_t(std::clamp<std::size_t>(palettes, 1, kPrecomputedPasses + 1) - 1);
  fixed = slots >= 3 ? slots - 2 : 0;
  // Measured: looking a pixel's colour up in a palette far larger than the caches costs up to
  // half of mapping it, so the palette pays when, with the ring filled, it leaves less than
  // half of the mapping per pass.
  per_pixel = slots == 0 || ShareAfter(slots) > pixel_count / 2;
  if (per_pixel) {
    index.Release();
    return;
  }

  // Kept for a picture of the same pixel count: a re-read then touches no fresh memory.
  if (index.size() != pixel_count) index.Reserve(pixel_count);
  // The ring's slots and the first pass's colours behind them: one colour of each group, and
  // what one pass makes of it, the group's colour for the ring. Only that much is reserved
  // (address space counts where it is limited), kept while it fits twice over.
  const std::size_t needed = (std::size_t(slots) + 1) * palette_size;
  if (room < needed || room / 2 > needed) {
    colours.Reserve(needed);  // reserved, not yet touched
    room = needed;
    touched = 0;
  }
  touched = std::max(touched, needed);
  palette.NumberGroups(pixels, pixel_count, index.data(), Firsts());
  tables.PassAll(Firsts(), Firsts(), palette_size, 0, alpha);
  known_passes = 0;  // nothing of the ring belongs to this picture yet
  known_entries = 0;
  Restart();
}

bool HueCycle::State::SameAsAnalysed(const Bitmap32& candidate) const {
  if (per_pixel || palette_size == 0 || candidate.Width() != width || candidate.Height() != height) return false;
  const std::uint32_t* number = index.data();
  const TRGB32* pixels = candidate.Pixels();
  // With one A throughout, it must be that A again (it is part of the ring's colours);
  // otherwise each pixel keeps its own A through the passes and only R, G, B matter.
  const std::uint32_t alpha_seen = one_alpha ? kAlphaMask : 0;
  std::uint32_t differs = 0;
  // Rows at a time; a changed picture usually shows in the first.
  const std::size_t row = std::size_t(width);
  for (std::size_t at = 0; at < pixel_count && differs == 0; at += row) {
    for (std::size_t i = at; i < at + row; ++i) {
      const TRGB32 pixel = pixels[i];
      if (!palette.Contains(pixel)) return false;
      differs |= (palette.NumberOf(pixel) ^ number[i]) | ((std::bit_cast<std::uint32_t>(pixel) & alpha_seen) ^ alpha);
    }
  }
  return differs == 0;
}

void HueCycle::State::Restart() {
  passes = 0;
  // The ring still holds pass 1 on, unless the cycle ran past it: keep what it has.
  if (known_passes >= 1 && known_passes + (known_entries > 0 ? 1 : 0) <= slots) return;
  // Past it, the fixed slots still hold passes 1 to `fixed`; the rest is worked out again.
  if (fixed > 0 && known_passes >= fixed) {
    known_passes = fixed;
    known_entries = 0;
    return;
  }
  // Pass 1's colours are the first pass's, worked out by the analysis; slot 0 holds them.
  std::copy_n(Firsts(), palette_size, colours.get());
  known_passes = 1;
  known_entries = 0;
  share = ShareAfter(1);
}

std::size_t HueCycle::State::ShareAfter(std::int64_t filled) const {
  return (std::size_t(kPrecomputedPasses - filled) * palette_size + kPrecomputedPasses - 2) /
         (kPrecomputedPasses - 1);
}

void HueCycle::State::WorkOut(std::size_t from, std::size_t to) {
  // Pass 1's colours come with the analysis: every pass worked out follows one known.
  const std::int64_t pass = known_passes + 1;
  std::uint32_t* slot = colours.get() + SlotOf(pass);
  const std::uint32_t* before = colours.get() + SlotOf(pass - 1);
  tables.PassAll(before + from, slot + from, to - from, 0, alpha);
  known_entries = to;
  if (to == palette_size) {
    known_passes = pass;
    known_entries = 0;
  }
}

const std::uint32_t* HueCycle::State::ColoursOf(std::int64_t pass) {
  while (known_passes < pass) WorkOut(known_entries, palette_size);
  return colours.get() + SlotOf(pass);
}

void HueCycle::State::WorkAhead(std::size_t entries) {
  while (entries > 0 && SlotFree(known_passes + 1)) {
    const std::size_t to = std::min(palette_size, known_entries + entries);
    entries -= to - known_entries;
    WorkOut(known_entries, to);
  }
}

void HueCycle::State::Pass(Bitmap32& bitmap) {
  // The last pass's pixels, if still pending: this bitmap's are written over below; another's
  // are written into it before the ring moves on.
  if (pending.bitmap == &bitmap)
    bitmap.DropPendingPixels();
  else if (pending.bitmap != nullptr)
    pending.bitmap->WritePendingPixels();
  WorkAhead(std::exchange(ahead_owed, 0));
  if (bitmap.Empty()) {
    known = false;
    return;
  }
  if (!known || bitmap.Version() != version || bitmap.PixelCount() != pixel_count) {
    // Pixels tagged as the content analysed are known without looking at them all.
    const std::uint64_t tag = bitmap.ContentTag();
    const bool tagged_as_analysed = tag != 0 && tag == content && !per_pixel && palette_size > 0 &&
                                    bitmap.Width() == width && bitmap.Height() == height;
    if (tagged_as_analysed || SameAsAnalysed(bitmap))
      Restart();
    else
      Analyse(bitmap);
    content = tag;
  }
  ++passes;

  if (per_pixel) {
    TRGB32* pixels = bitmap.Pixels();
    tables.PassAll(pixels, pixels, pixel_count, kAlphaMask, 0);
  } else if (one_alpha) {
    // With one A throughout it is in the palette colours already: the pixels are left pending,
    // for the frame shown to be written from the palette once instead of the bitmap and then
    // the frame. Anything else reading the bitmap has them written into it first.
    pending.colours = ColoursOf(passes);
    pending.numbers = index.data();
    bitmap.LeavePending(pending);
    ahead_owed = passes < kPrecomputedPasses ? share : 0;
  } else {
    // Each pixel keeps its own A.
    WritePixelsFromPalette(ColoursOf(passes), index.data(), bitmap.Pixels(), pixel_count, kAlphaMask);
    if (passes < kPrecomputedPasses) WorkAhead(share);
  }
  known = true;
  version = bitmap.Version();
}

}  // namespace vorlendaze
