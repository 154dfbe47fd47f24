// What the PNG and JPEG reader tests share: the pictures make_pictures.py writes (once per
// test program, into a folder removed at exit), file bytes, a plain libjpeg-turbo reference
// decode, EXIF orientations applied by turning bitmaps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/pixels.h"

namespace vorlendaze::image::testing {

// The folder with the generated pictures and their manifests.
const std::filesystem::path& TestPictures();
// A manifest's lines, split at spaces.
std::vector<std::vector<std::string>> Manifest(const std::string& name);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// libjpeg-turbo's plain full decode (jpeg_read_scanlines, default settings) of jpeg, converted
// to B, G, R as the reader documents (grey spread, CMYK through the ink formula); A 0. False
// when the library refuses the file.
bool ReferenceJpeg(const std::vector<std::uint8_t>& jpeg, Bitmap32& out);

// The upright picture a stored one with this EXIF orientation shows, by turning and
// mirroring whole bitmaps.
Bitmap32 Oriented(const Bitmap32& stored, int orientation);

// Parts of a width × height picture to decode: inside, at every edge and corner, at odd
// offsets, wider and taller than the picture, wholly outside.
std::vector<Rect> PartsOf(std::int32_t width, std::int32_t height);

// Decodes each part with `decode` and compares it with that part of `whole` (empty where the
// part lies outside); a failure names the part.
using PartDecoder = std::function<bool(const Rect& part, Bitmap32& out, std::string& reason)>;
void ExpectEveryPartIsTheWhole(const PartDecoder& decode, const Bitmap32& whole, const std::vector<Rect>& parts);

}  // namespace vorlendaze::image::testing
