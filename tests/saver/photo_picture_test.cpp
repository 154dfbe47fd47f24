// Pictures of one's own in place of the one beside the program (the Linux program's --picture):
// PNG and JPEG as well as BMP, told apart by their content, cycled exactly; a photo read again
// unchanged keeps its decoded pixels, a changed one is decoded afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "image/picture_file.h"
#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

class PhotoPicture : public SaverRun {
 protected:
  // Writes `pixels` as FORMAT (ImageMagick's name: PNG24, JPEG, BMP3) to `file`.
  void WritePhoto(const Bitmap32& pixels, const std::string& format, const std::filesystem::path& file) {
    const std::filesystem::path bmp = folder.Path() / "source.bmp";
    WriteBmp24(bmp, pixels);
    const std::string command = "convert '" + bmp.string() + "' -quality 90 " + format + ":'" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // What the saver decodes the file to, as the reader gives it.
  static Bitmap32 Decoded(const std::filesystem::path& file) {
    Bitmap32 pixels;
    std::string reason;
    EXPECT_TRUE(image::LoadPictureFile(file, pixels, reason)) << reason;
    return pixels;
  }
  static Bitmap32 Literal(Bitmap32 pixels, int passes) {
    for (int pass = 0; pass < passes; ++pass) HuePassLiteral(pixels);
    return pixels;
  }
  // Each run shows `file` in place of the picture beside the program.
  DesktopSetUp ReadingInstead(const std::filesystem::path& file) const {
    return [file](HeadlessBackend&) { toolkit::Application->PictureShown = file; };
  }
};

TEST_F(PhotoPicture, AFileReadInsteadIsToldByItsContentAndCycledExactly) {
  struct Case {
    const char* name;
    const char* format;
    bool exact;  // decodes to the very pixels written (not JPEG)
  };
  for (const Case c : {Case{"holiday.png", "PNG24", true}, Case{"png named.jpg", "PNG24", true},
                       Case{"photo.jpg", "JPEG", false}, Case{"photo without extension", "JPEG", false},
                       Case{"drawing.bmp", "BMP3", true}}) {
    const std::filesystem::path file = folder.Path() / c.name;
    WritePhoto(picture, c.format, file);
    const Bitmap32 decoded = Decoded(file);
    if (c.exact) {
      EXPECT_SAME_RGB(decoded, picture) << c.name;
    }
    const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
      ReadingInstead(file)(d);
      d.AtPump(6, [](HeadlessBackend& b) { b.PressKey(1); });
    });
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_TRUE(run.desktop.Errors().empty()) << c.name << ": " << run.desktop.Errors().at(0);
    EXPECT_SAME_RGB(ShownPicture(run.desktop), Literal(decoded, 5)) << c.name;
  }
}

TEST_F(PhotoPicture, UnchangedPhotoReadAgainStartsOverAChangedOneIsDecodedAfresh) {
  const std::filesystem::path file = folder.Path() / "photo.jpg";
  WritePhoto(picture, "JPEG", file);
  const Bitmap32 first = Decoded(file);
  const Bitmap32 other = Literal(picture, 33);  // other colours, the same size
  Bitmap32 pass71, pass142, pass143;
  Bitmap32 second;
  const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
    ReadingInstead(file)(d);
    d.AtPump(72, [&](HeadlessBackend&) { pass71 = Form6->Image1->Picture()->Bitmap()->Pixels(); });
    d.AtPump(100, [&](HeadlessBackend&) {
      WritePhoto(other, "JPEG", file);
      second = Decoded(file);
    });
    d.AtPump(143, [&](HeadlessBackend&) { pass142 = Form6->Image1->Picture()->Bitmap()->Pixels(); });
    d.AtPump(144, [&](HeadlessBackend& b) {
      pass143 = Form6->Image1->Picture()->Bitmap()->Pixels();
      b.PressKey(1);
    });
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_SAME_RGB(pass71, Literal(first, 1));
  ASSERT_FALSE(second.Empty());
  EXPECT_SAME_RGB(pass142, Literal(second, 1));
  EXPECT_SAME_RGB(pass143, Literal(second, 2));
}

TEST_F(PhotoPicture, AFileOfNoKnownKindIsRefusedByName) {
  const std::filesystem::path file = folder.Path() / "notes.jpg";
  std::ofstream(file) << "not a picture at all";
  const Outcome run = RunSaver({}, ReadingInstead(file));
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.desktop.Errors().size(), 1u);
  EXPECT_EQ(run.desktop.Errors()[0], "Cannot load picture \"" + file.string() + "\": not a BMP, PNG or JPEG file");
}

}  // namespace
}  // namespace vorlendaze::testing
