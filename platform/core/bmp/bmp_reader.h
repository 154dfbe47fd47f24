// Reads Windows bitmap (BMP) files into the 32-bit working bitmap. Trusts no header field:
// every size is checked against the file before anything is allocated, and every refusal
// comes back as a short reason for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/pixels.h"

namespace vorlendaze::bmp {

// Decodes a BMP file held in memory into a top-down 32-bit bitmap. On failure returns false,
// sets reason (e.g. "not a BMP file", "truncated pixel data") and leaves out unchanged.
bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap32& out, std::string& reason);

// Reads the file at path and decodes it; reasons also cover the file system's ("no such
// file", "permission denied").
bool LoadBmpFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason);

}  // namespace vorlendaze::bmp
