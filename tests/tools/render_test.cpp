// vorlendaze-render end to end: a few-pixel picture through the real program, its outputs read
// back, and every way it can fail.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include "tests/support/bmp_builder.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs the renderer as a shell command on small BMP files and judges it by exit status, error text
// and decoded output. The fixture gives each test its own directory holding in.bmp, made from
// kPicture, and removes it afterwards. The decoders bring BMP and PNG output into the same order,
// top row first, so a result can be compared with a plain list of pixels. FrameOf turns one frame
// of an animation into a still PNG, which lets the same PNG decoder check it against a separately
// rendered still.
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A bottom-up 24-bit BMP of the given rows (top row first).
Bytes Bmp24(const std::vector<std::vector<Rgb>>& rows) {
  vorlendaze::Bitmap32 picture;
  // The width is taken from the first row, so there must be at least one row and no row may be
  // longer than the first.
  picture.SetSize(int(rows[0].size()), int(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // The bytes go in blue first with a zero fourth byte: {200, 100, 50} is stored as {50, 100,
      // 200, 0}.
      const Rgb& p = rows[y][x];
      (*picture.ScanLine(int(y)))[x] = {std::uint8_t(p.b), std::uint8_t(p.g), std::uint8_t(p.r), 0};
    }
  }
  return vorlendaze::image::bmp::testing::Bmp24(picture);
}

Bytes ReadAll(const fs::path& path) {
  // A file that cannot be opened reads as empty, so the tests that compare output files assert the
  // exit status first.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  // The stream is a temporary: it closes at the end of this statement, so the bytes are in the
  // file before the renderer is started on it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pixels of a PNG, top row first.
std::vector<Rgb> DecodePng(const Bytes& png) {
  int w = 0, h = 0, channels = 0;
  // The last argument asks for three channels whatever the file holds, so the loop can step by 3
  // bytes; the file's own channel count lands in channels and is not used.
  unsigned char* data = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 3);
  std::vector<Rgb> pixels;
  if (data == nullptr) return pixels;
  for (int i = 0; i < w * h; ++i) pixels.push_back({data[3 * i], data[3 * i + 1], data[3 * i + 2]});
  stbi_image_free(data);
  return pixels;
}

// Pixels of a 32-bit bottom-up BMP as the renderer writes it, top row first, with the fourth byte.
std::vector<std::tuple<int, int, int, int>> DecodeBmp32(const Bytes& bmp) {
  // BMP numbers are little-endian. The top byte is widened to unsigned before the shift by 24,
  // since as an int a value of 128 or more would reach the sign bit.
  auto u32 = [&](std::size_t at) { return std::uint32_t(bmp[at]) | bmp[at + 1] << 8 | bmp[at + 2] << 16 | std::uint32_t(bmp[at + 3]) << 24; };
  std::vector<std::tuple<int, int, int, int>> pixels;
  // In the BMP header the pixel data's offset is at byte 10, the width at 18, the height at 22 and
  // the bit count at 28.
  const int width = int(u32(18)), height = int(u32(22)), offset = int(u32(10));
  EXPECT_EQ(bmp[28], 32);
  // The last stored row is the top one, so reading starts there. In a 3 × 2 picture y = 1 comes
  // first and starts 12 bytes after the offset; rows of 4-byte pixels need no padding.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &bmp[std::size_t(offset + (y * width + x) * 4)];
      pixels.emplace_back(p[2], p[1], p[0], p[3]);
    }
  }
  return pixels;
}

struct RunResult {
  int status;
  std::string err;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorlendaze-render-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // What a killed run left behind must go first, or an old output could pass for a new one or
    // fail the checks that no output exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAll(dir_ / "in.bmp", Bmp24(kPicture));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments reach the shell unquoted, so paths in them must hold no spaces or shell
  // characters. Each run overwrites stderr.txt, which is why its text is copied into the result
  // here.
  RunResult Render(const std::string& args) {
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = std::string(RENDER_PROGRAM) + " " + args + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code. Anything but a normal exit becomes -1,
    // which matches none of the codes 0, 1 and 2 that the tests expect.
    RunResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}};
    const Bytes text = ReadAll(err);
    run.err.assign(text.begin(), text.end());
    return run;
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }

  // Colours whose one-pass results are known: red, a warm brown, hue 360, a dark blue, a grey.
  const std::vector<std::vector<Rgb>> kPicture = {
      {{255, 0, 0}, {200, 100, 50}, {255, 0, 1}},
      {{10, 20, 30}, {128, 128, 128}, {0, 0, 0}},
  };
  fs::path dir_;
};

TEST_F(RenderTest, OnePassToBmpKeepsTheFourthByteAndMovesHues) {
  ASSERT_EQ(Render(P("in.bmp") + " " + P("out.bmp")).status, 0);
  using T = std::tuple<int, int, int, int>;
  // A pass turns the hue by about 5 degrees. Red's green rises from 0 to 21, and 60 × 21 / 255 is
  // about 5; the brown goes from hue 20 to about 25, which lifts its green from 100 to 113. The
  // pixel {255, 0, 1}, a hair short of a full turn, ends at green 42, about 10 degrees. Greys and
  // black have no hue and stay as they are.
  const std::vector<T> expected = {T{255, 21, 0, 0}, T{200, 113, 50, 0}, T{255, 42, 0, 0},
                                   T{10, 18, 30, 0}, T{128, 128, 128, 0}, T{0, 0, 0, 0}};
  EXPECT_EQ(DecodeBmp32(ReadAll(dir_ / "out.bmp")), expected);
}

TEST_F(RenderTest, ZeroPassesOnlyDecodesAndPngIsRgb) {
  ASSERT_EQ(Render("--passes 0 " + P("in.bmp") + " " + P("out.png")).status, 0);
  // With no pass run the input colours must come back exactly, so a failure here points to
  // decoding or encoding and not to the hue step.
  const std::vector<Rgb> expected = {kPicture[0][0], kPicture[0][1], kPicture[0][2],
                                     kPicture[1][0], kPicture[1][1], kPicture[1][2]};
  EXPECT_EQ(DecodePng(ReadAll(dir_ / "out.png")), expected);
}

TEST_F(RenderTest, PassSeventyOneRereadsAndEqualsPassOne) {
  ASSERT_EQ(Render("--passes 1 " + P("in.bmp") + " " + P("one.bmp")).status, 0);
  ASSERT_EQ(Render("--passes 71 " + P("in.bmp") + " " + P("seventyone.bmp")).status, 0);
  ASSERT_EQ(Render("--passes 70 " + P("in.bmp") + " " + P("seventy.bmp")).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "one.bmp"), ReadAll(dir_ / "seventyone.bmp"));
  // Without this check the equality above would also hold for a program that ignored the number of
  // passes.
  EXPECT_NE(ReadAll(dir_ / "one.bmp"), ReadAll(dir_ / "seventy.bmp"));
}

// The animated PNG's frame k, cut out as a still PNG of its own.
Bytes FrameOf(const Bytes& apng, int wanted) {
  auto be32 = [&](std::size_t at) { return std::uint32_t(apng[at]) << 24 | apng[at + 1] << 16 | apng[at + 2] << 8 | apng[at + 3]; };
  Bytes ihdr, data;
  int frame = -1;
  // Chunks start after the 8-byte signature. Each has a length, a type, the data and a CRC, so one
  // takes 12 bytes plus its data: an IHDR with 13 bytes of data at 8 puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= apng.size();) {
    const std::uint32_t length = be32(at);
    const std::string type(apng.begin() + long(at) + 4, apng.begin() + long(at) + 8);
    const auto body = apng.begin() + long(at) + 8;
    // IHDR is copied whole, from its length to its CRC, so the still takes the size and pixel
    // format of the whole animation.
    if (type == "IHDR") ihdr.assign(apng.begin() + long(at), body + length + 4);
    // An fcTL opens each frame, so counting from -1 makes the first one frame 0, and an IDAT ahead
    // of every fcTL belongs to no frame.
    if (type == "fcTL") ++frame;
    if (frame == wanted && type == "IDAT") data.insert(data.end(), body, body + length);
    // fdAT data begins with a 4-byte sequence number that is not part of the compressed stream and
    // has to be skipped.
    if (frame == wanted && type == "fdAT") data.insert(data.end(), body + 4, body + length);
    at += 12 + length;
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.insert(png.end(), ihdr.begin(), ihdr.end());
  // stb_image does not check CRCs, so the rebuilt IDAT's is left zero.
  for (int i = 3; i >= 0; --i) png.push_back(std::uint8_t(data.size() >> (8 * i)));
  for (char c : std::string("IDAT")) png.push_back(std::uint8_t(c));
  png.insert(png.end(), data.begin(), data.end());
  png.insert(png.end(), 4, 0);
  for (int b : {0, 0, 0, 0, int('I'), int('E'), int('N'), int('D'), 0xAE, 0x42, 0x60, 0x82}) png.push_back(std::uint8_t(b));
  return png;
}

TEST_F(RenderTest, AnimatedPngHoldsTheSeventyPassesOfOneCycle) {
  ASSERT_EQ(Render("--apng " + P("cycle.png") + " " + P("in.bmp") + " " + P("out.png")).status, 0);
  const Bytes apng = ReadAll(dir_ / "cycle.png");
  const std::string text(apng.begin(), apng.end());
  const std::size_t actl = text.find("acTL");
  ASSERT_NE(actl, std::string::npos);
  // The type name takes offsets 0 to 3 from actl and the big-endian count 4 to 7.
  EXPECT_EQ(apng[actl + 7], 70);  // frame count, low byte
  // Passes count from 1 and frames from 0, so pass 70 is compared with frame 69.
  for (int pass : {1, 2, 35, 70}) {
    ASSERT_EQ(Render("--passes " + std::to_string(pass) + " " + P("in.bmp") + " " + P("still.png")).status, 0);
    EXPECT_EQ(DecodePng(FrameOf(apng, pass - 1)), DecodePng(ReadAll(dir_ / "still.png"))) << "pass " << pass;
  }
}

TEST_F(RenderTest, FileErrorsNameTheFileExitOneAndLeaveNoOutput) {
  Bytes truncated = Bmp24(kPicture);
  // A row of three pixels is 9 bytes padded to 12, so cutting 5 bytes takes pixel data as well as
  // the 3 bytes of padding.
  truncated.resize(truncated.size() - 5);
  WriteAll(dir_ / "truncated.bmp", truncated);
  Bytes bad_depth = Bmp24(kPicture);
  bad_depth[28] = 7;  // no such bit count
  WriteAll(dir_ / "depth.bmp", bad_depth);
  WriteAll(dir_ / "existing.png", Bytes{1, 2, 3});

  // output names a file that must not exist after the run. It is empty for the case whose output
  // was there before; that file's contents are checked after the loop.
  struct Case {
    std::string args, file_named, output;
  };
  const Case cases[] = {
      {P("missing.bmp") + " " + P("out.png"), P("missing.bmp"), "out.png"},
      {P("truncated.bmp") + " " + P("out.png"), P("truncated.bmp"), "out.png"},
      {P("depth.bmp") + " " + P("out.bmp"), P("depth.bmp"), "out.bmp"},
      {P("in.bmp") + " " + P("no-such-dir/out.png"), P("no-such-dir/out.png"), "no-such-dir/out.png"},
      {"--apng " + P("no-such-dir/c.png") + " " + P("in.bmp") + " " + P("out.png"), P("no-such-dir/c.png"), "out.png"},
      {P("missing.bmp") + " " + P("existing.png"), P("missing.bmp"), ""},
  };
  for (const Case& c : cases) {
    const RunResult run = Render(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    // rfind with position 0 can match only at the very start, so the message must begin with the
    // program's name and the file at fault.
    EXPECT_EQ(run.err.rfind("vorlendaze-render: " + c.file_named + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (!c.output.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / c.output)) << c.args;
    }
  }
  EXPECT_EQ(ReadAll(dir_ / "existing.png"), (Bytes{1, 2, 3}));
  // An output that failed must not leave a temporary file with .partial in its name beside it
  // either.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
  }
}

TEST_F(RenderTest, UsageErrorsExitTwo) {
  // Apart from the empty command line and the lone --passes, the cases name an in.bmp that exists,
  // so status 2 comes from the arguments themselves and not from a file that cannot be read.
  const std::string cases[] = {
      "",
      P("in.bmp"),
      P("in.bmp") + " " + P("out.jpg"),
      "--passes -1 " + P("in.bmp") + " " + P("out.png"),
      "--passes x " + P("in.bmp") + " " + P("out.png"),
      "--passes",
      "--apng " + P("c.gif") + " " + P("in.bmp") + " " + P("out.png"),
      "--frobnicate " + P("in.bmp") + " " + P("out.png"),
  };
  for (const std::string& args : cases) {
    const RunResult run = Render(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("usage: vorlendaze-render"), std::string::npos) << run.err;
  }
}

}  // namespace
