// Pictures of one's own in place of the one beside the program (the Linux program's --picture):
// PNG and JPEG as well as BMP, told apart by their content, cycled exactly; a photo read again
// unchanged keeps its decoded pixels, a changed one is decoded afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/picture_file.h"
#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b.at(at) = std::uint8_t(v >> 8);
  b.at(at + 1) = std::uint8_t(v);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The file's picture declared width × height: a JPEG's SOF0, a PNG's IHDR (its CRC made good).
void DeclareSize(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height) {
  Bytes b = ReadAll(file);
  if (b.at(0) == 0x89) {
    Put32(b, 16, width);
    Put32(b, 20, height);
    Put32(b, 29, Crc32(b.data() + 12, 17));
  } else {
    std::size_t at = 2;
    while (!(b.at(at) == 0xFF && b.at(at + 1) == 0xC0)) at += 2 + (std::size_t(b.at(at + 2)) << 8 | b.at(at + 3));
    Put16(b, at + 5, height);
    Put16(b, at + 7, width);
  }
  WriteAll(file, b);
}

// The file's first `share` of its bytes, as a download broken off.
void CutTo(const std::filesystem::path& file, double share) {
  Bytes b = ReadAll(file);
  b.resize(std::size_t(double(b.size()) * share));
  WriteAll(file, b);
}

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


// A picture that cannot be decoded to the end of the part the display shows is refused before
// anything is shown: one line, status 1, the taskbar back, no window shown, no pass. One cut
// only below the shown part (the display's 1080 rows of a 1600-row photo) is shown.
TEST_F(PhotoPicture, APictureCutWhereItIsSeenIsRefusedBeforeAnythingShows) {
  struct Case {
    const char* name;
    const char* format;
    int width, height;
    std::uint32_t declared;  // a side to declare instead (a small file claiming a huge picture)
    double kept;             // the share of the file left
    const char* reason;      // nullptr: shown
  };
  for (const Case c : {Case{"half-downloaded.jpg", "JPEG", 2400, 1600, 0, 0.5, "truncated JPEG"},
                       Case{"half-downloaded.png", "PNG24", 2400, 1600, 0, 0.5, "truncated PNG"},
                       Case{"claims-huge.jpg", "JPEG", 40, 30, 30000, 1.0, "truncated JPEG"},
                       Case{"claims-huge.png", "PNG24", 40, 30, 30000, 1.0, "PNG: not enough image data"},
                       Case{"cut-below-the-screen.jpg", "JPEG", 2400, 1600, 0, 0.97, nullptr}}) {
    const std::filesystem::path file = folder.Path() / c.name;
    WritePhoto(Pattern(c.width, c.height), c.format, file);
    if (c.declared != 0) DeclareSize(file, c.declared, c.declared);
    if (c.kept < 1.0) CutTo(file, c.kept);
    const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
      ReadingInstead(file)(d);
      d.AtPump(3, [](HeadlessBackend& b) { b.PressKey(1); });
    });
    EXPECT_TRUE(run.desktop.TaskbarVisible()) << c.name;
    if (c.reason == nullptr) {
      EXPECT_EQ(run.status, 0) << c.name;
      EXPECT_TRUE(run.desktop.Errors().empty()) << c.name << ": " << run.desktop.Errors().at(0);
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.name;
    ASSERT_EQ(run.desktop.Errors().size(), 1u) << c.name;
    EXPECT_EQ(run.desktop.Errors()[0], "Cannot load picture \"" + file.string() + "\": " + c.reason);
    EXPECT_EQ(run.desktop.Pumps(), 0u) << c.name;
    for (const auto& w : run.desktop.Windows()) EXPECT_FALSE(w.shown) << c.name;
  }
}

}  // namespace
}  // namespace vorlendaze::testing
