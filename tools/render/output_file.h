// Writes a whole file or nothing: the bytes go to a temporary file beside the target, which
// then replaces the target, so a failure never leaves a partial output behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vorlendaze::tools::render {

bool WriteFileWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::string& reason);

}  // namespace vorlendaze::tools::render
