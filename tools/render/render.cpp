/*
 * Runs the command from arguments to written files. RunRender has Parse check the whole command
 * line, loads the input, makes the animation if one is asked for, then applies the requested
 * passes and encodes the result by the output's extension. Both runs go through RunPasses, each
 * with its own bitmap and cadence. Failures travel up as a reason string, which UsageError or
 * FileError prints and turns into the exit status.
 */
#include "tools/render/render.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hue_cycle.h"
#include "image/picture_file.h"
#include "tools/render/image_writers.h"
#include "tools/render/output_file.h"

namespace vorlendaze::tools::render {
namespace {

constexpr std::string_view kProgram = "vorlendaze-render";
// The animation shows the passes from the read up to the first re-read.
constexpr int kCycleLength = kRereadPeriod - 1;
constexpr std::uint16_t kFrameDelayMs = 50;

struct Options {
  long long passes = 1;
  std::optional<std::filesystem::path> apng;
  std::filesystem::path input;
  std::filesystem::path output;
};

enum class OutputKind { Bmp, Png };

// A string_view need not end in a null, so the lengths are passed to printf with %.*s.
int UsageError(std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\nusage: %.*s [--passes N] [--apng FILE] INPUT OUTPUT.bmp|OUTPUT.png\n",
               int(kProgram.size()), kProgram.data(), int(problem.size()), problem.data(),
               int(kProgram.size()), kProgram.data());
  return 2;
}

int FileError(const std::filesystem::path& file, std::string_view reason) {
  const std::string name = file.string();
  std::fprintf(stderr, "%.*s: %s: %.*s\n", int(kProgram.size()), kProgram.data(), name.c_str(),
               int(reason.size()), reason.data());
  return 1;
}

// The extension is compared in lower case, so "A.BMP" is a BMP. The lambda takes unsigned char
// because tolower is undefined for negative values.
std::optional<OutputKind> KindOf(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (extension == ".bmp") return OutputKind::Bmp;
  if (extension == ".png") return OutputKind::Png;
  return std::nullopt;
}

// Returns the usage problem, or an empty string when the command line is sound.
std::string Parse(int argc, char** argv, Options& options) {
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--passes" || arg == "--apng") {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      // The next argument is taken whatever it looks like, so "--passes -1" reaches the number
      // check below instead of being an unknown option.
      const std::string_view value = argv[++i];
      if (arg == "--apng") {
        options.apng = std::filesystem::path(value);
        continue;
      }
      // from_chars stops at the first character that is no digit: "12x" parses as 12, and only the
      // comparison of end with the value's end rejects it. A number too large for long long comes
      // back as an error.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.passes);
      if (error != std::errc() || end != value.data() + value.size() || options.passes < 0) {
        return "--passes takes a whole number from 0 up, not \"" + std::string(value) + "\"";
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + std::string(arg);
    } else {
      // A lone "-" also lands here, as an ordinary file name.
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return "expected an input and an output file";
  options.input = positional[0];
  options.output = positional[1];
  // Settled before any file is read, so RunRender can take every output that is not BMP as PNG.
  if (!KindOf(options.output)) return "the output must end in .bmp or .png";
  if (options.apng && KindOf(*options.apng) != OutputKind::Png) return "--apng takes a .png file";
  return {};
}

// A failure names the file it concerns: the input for a re-read, the animation for a frame.
enum class PassFailure { kNone, kInput, kFrame };

// The saver's loop without a window: PassCadence decides which passes re-read the picture.
PassFailure RunPasses(const std::filesystem::path& input, long long passes, Bitmap32& bitmap,
                      std::string& reason, ApngEncoder* frames) {
  HueCycle cycle;
  PassCadence cadence;
  for (long long pass = 1; pass <= passes; ++pass) {
    // The cadence is asked once per pass, and a re-read replaces the bitmap before that pass
    // changes it.
    if (cadence.NextPassRereads() && !image::LoadPictureFile(input, bitmap, reason)) return PassFailure::kInput;
    cycle.Pass(bitmap);
    // Frames are taken after the pass, so the picture as loaded is not itself a frame.
    if (frames != nullptr && !frames->AddFrame(bitmap, reason)) return PassFailure::kFrame;
  }
  return PassFailure::kNone;
}

}  // namespace

int RunRender(int argc, char** argv) {
  Options options;
  if (const std::string problem = Parse(argc, argv, options); !problem.empty()) return UsageError(problem);

  std::string reason;
  Bitmap32 bitmap;
  if (!image::LoadPictureFile(options.input, bitmap, reason)) return FileError(options.input, reason);

  std::vector<std::uint8_t> encoded;
  if (options.apng) {
    // The animation works on a copy, so the passes for the still output start from the picture as
    // it was read.
    Bitmap32 cycle_bitmap = bitmap;
    ApngEncoder frames(kCycleLength, kFrameDelayMs);
    // The run has as many passes as the encoder was promised frames, whatever --passes says;
    // Finish refuses any other count.
    switch (RunPasses(options.input, kCycleLength, cycle_bitmap, reason, &frames)) {
      case PassFailure::kNone: break;
      case PassFailure::kInput: return FileError(options.input, reason);
      case PassFailure::kFrame: return FileError(*options.apng, reason);
    }
    if (!frames.Finish(encoded, reason)) return FileError(*options.apng, reason);
    if (!WriteFileWhole(*options.apng, encoded, reason)) return FileError(*options.apng, reason);
  }

  // Without an encoder only a re-read can fail, so the input is the file to name. With "--passes
  // 0" the loop does nothing and the picture is written as loaded.
  if (RunPasses(options.input, options.passes, bitmap, reason, nullptr) != PassFailure::kNone) {
    return FileError(options.input, reason);
  }
  const bool encoded_ok = KindOf(options.output) == OutputKind::Bmp ? EncodeBmp32(bitmap, encoded, reason)
                                                                    : EncodePng(bitmap, encoded, reason);
  // An animation written above stays in place even if this output fails.
  if (!encoded_ok || !WriteFileWhole(options.output, encoded, reason)) return FileError(options.output, reason);
  return 0;
}

}  // namespace vorlendaze::tools::render
