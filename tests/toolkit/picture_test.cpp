// Reading a picture's file again: a picture of the same size is decoded into the memory the
// picture held, edits and all overwritten (where the system takes freed memory back at once,
// fresh memory costs a page fault per 4 KiB: tens of milliseconds a re-read for a full-screen
// picture); a picture of another size gets memory of its own size.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/graphics.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace vorlendaze::testing {
namespace {

bool SameRgb(const Bitmap32& a, const Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::size_t i = 0; i < a.PixelCount(); ++i) {
    const TRGB32 p = a.Pixels()[i], q = b.Pixels()[i];
    if (p.R != q.R || p.G != q.G || p.B != q.B) return false;
  }
  return true;
}

class Picture : public ToolkitTest {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder.Path() / "Screensaver.bmp";
};

TEST_F(Picture, ReadingAgainDecodesIntoTheMemoryItHeld) {
  WriteBmp24(file, Pattern(40, 30));
  toolkit::TPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  const TRGB32* held = std::as_const(*picture.Bitmap()).Pixels().Pixels();
  (*picture.Bitmap()->ScanLine(0))[0] = TRGB32{1, 2, 3, 0};  // edited, as the hue cycle does

  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  // Memory given back by now would be what the next allocation of this size is handed.
  const std::vector<TRGB32> squatter(40 * 30);
  const toolkit::TBitmap& reread = std::as_const(*picture.Bitmap());
  EXPECT_EQ(reread.Pixels().Pixels(), held) << "the re-read took new memory";
  EXPECT_TRUE(SameRgb(reread.Pixels(), Pattern(40, 30)));

  WriteBmp24(file, Pattern(50, 20));
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(50, 20)));
}

// A picture whose seen part is too large to decode within a frame (a full-screen BMP at 4K) is
// read again unchanged from the pixels decoded before: the file's pixels, not the edited ones.
TEST_F(Picture, ALargePictureReadAgainUnchangedIsTheFilesPicture) {
  const Bitmap32 large = Pattern(2048, 2048);
  WriteBmp24(file, large);
  toolkit::TPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  for (std::int32_t y = 0; y < 2048; y += 7) (*picture.Bitmap()->ScanLine(y))[y] = TRGB32{1, 2, 3, 0};
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), large));
  WriteBmp24(file, Pattern(2048, 2047));
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(2048, 2047))) << "changed";
}

std::vector<char> Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Overwrite(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// What a file being replaced can hold at the moment it is read again.
struct Spoiled {
  const char* what;
  std::function<void(const std::filesystem::path&, std::vector<char>)> spoil;
};
const Spoiled kSpoiled[] = {
    {"missing", [](const auto& path, auto) { std::filesystem::remove(path); }},
    {"empty", [](const auto& path, auto) { Overwrite(path, {}); }},
    {"cut in the header", [](const auto& path, auto bytes) { bytes.resize(20); Overwrite(path, bytes); }},
    {"cut in the pixels", [](const auto& path, auto bytes) { bytes.resize(bytes.size() / 2); Overwrite(path, bytes); }},
    {"not a picture", [](const auto& path, auto) { Overwrite(path, {'G', 'I', 'F', '8', '9', 'a', 0, 0}); }},
};

// The display modes: nobody sees an error in a host's window, and the file comes right again.
// Pixels decoded from a file carry a tag of what they were decoded from: the same tag when the
// file is read again unchanged, another once it changed; an edit ends the tag.
TEST_F(Picture, DecodedPixelsAreTaggedByTheFileTheyCameFrom) {
  WriteBmp24(file, Pattern(40, 30));
  toolkit::TPicture picture;
  const auto tag_after_read = [&] {
    EXPECT_TRUE(picture.LoadFromFile(file.string()));
    return std::as_const(*picture.Bitmap()).Pixels().ContentTag();
  };
  const std::uint64_t first = tag_after_read();
  EXPECT_NE(first, 0u);
  (*picture.Bitmap()->ScanLine(3))[4].R ^= 1;
  EXPECT_EQ(std::as_const(*picture.Bitmap()).Pixels().ContentTag(), 0u) << "edited";
  EXPECT_EQ(tag_after_read(), first) << "the same file again";
  WriteBmp24(file, Pattern(40, 31));
  const std::uint64_t changed = tag_after_read();
  EXPECT_NE(changed, first) << "a changed file";
  EXPECT_NE(changed, 0u);
}

TEST_F(Picture, WhenToldAFailedRereadKeepsTheLastPictureAndSaysWhyOnce) {
  toolkit::Application->KeepLastPictureOnFailedReread = true;
  for (const Spoiled& c : kSpoiled) {
    WriteBmp24(file, Pattern(40, 30));
    const std::vector<char> whole = Contents(file);
    toolkit::TPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(file.string())) << c.what;
    (*picture.Bitmap()->ScanLine(0))[0] = TRGB32{1, 2, 3, 0};  // edited, as the hue cycle does
    const std::size_t errors = desktop.Errors().size();

    c.spoil(file, whole);
    for (int reread = 1; reread <= 2; ++reread) {
      EXPECT_TRUE(picture.LoadFromFile(file.string())) << c.what << ", re-read " << reread;
      EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(40, 30))) << c.what << ", re-read " << reread;
      EXPECT_EQ(picture.Width(), 40);
    }
    ASSERT_EQ(desktop.Errors().size(), errors + 1) << c.what;
    EXPECT_NE(desktop.Errors().back().find("Cannot load picture"), std::string::npos) << desktop.Errors().back();
    EXPECT_EQ(toolkit::Application->ExitCode, 0) << c.what;

    WriteBmp24(file, Pattern(64, 48));  // whole again, another picture
    EXPECT_TRUE(picture.LoadFromFile(file.string())) << c.what;
    EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(64, 48))) << c.what;
    // A later failure is said again.
    c.spoil(file, Contents(file));
    EXPECT_TRUE(picture.LoadFromFile(file.string())) << c.what;
    EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(64, 48))) << c.what;
    EXPECT_EQ(desktop.Errors().size(), errors + 2) << c.what;
  }
}

// The show mode: a failed re-read of a picture that was shown is said once, and the picture is
// not drawn from it; the program did what it was asked, so its exit status stays. A file that
// never gave a picture is an error.
TEST_F(Picture, OtherwiseAFailedRereadIsSaidOnceAndIsNoErrorOfTheProgram) {
  for (const Spoiled& c : kSpoiled) {
    toolkit::Application->ExitCode = 0;
    WriteBmp24(file, Pattern(40, 30));
    toolkit::TPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(file.string())) << c.what;
    picture.Bitmap();
    const std::size_t errors = desktop.Errors().size();
    c.spoil(file, Contents(file));
    for (int reread = 1; reread <= 2; ++reread) {
      const bool loaded = picture.LoadFromFile(file.string());
      const bool drawable = loaded && std::as_const(*picture.Bitmap()).Pixels().PixelCount() > 0;
      EXPECT_FALSE(drawable) << c.what;
    }
    EXPECT_EQ(desktop.Errors().size(), errors + 1) << c.what;
    EXPECT_EQ(toolkit::Application->ExitCode, 0) << c.what;

    toolkit::TPicture never_shown;
    never_shown.LoadFromFile(file.string());
    never_shown.Bitmap();
    EXPECT_EQ(desktop.Errors().size(), errors + 2) << c.what;
    EXPECT_EQ(toolkit::Application->ExitCode, 1) << c.what;
  }
}

}  // namespace
}  // namespace vorlendaze::testing
