// A scratch folder per test, for LoadBmpFile's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/bmp/bmp_reader.h"
#include "tests/support/bmp_builder.h"

namespace vorlendaze::image::bmp::testing {

// Each test gets its own folder, named after its suite and test, so tests running side by side do
// not touch each other's files.
class BmpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vorlendaze-bmp-" + std::string(test->test_suite_name()) + "-" + test->name());
    // A run that was killed never reached TearDown, so its leftovers are cleared first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Tests may take all permissions from a file, so the owner's rights are given back before the
    // removal. Errors are ignored so that cleaning up cannot fail a test.
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    }
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before the caller opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // LoadBmpFile's reason for refusing path; the bitmap must stay empty.
  std::string Refusal(const std::filesystem::path& path) {
    Bitmap32 bitmap;
    std::string reason;
    EXPECT_FALSE(LoadBmpFile(path, bitmap, reason)) << path;
    EXPECT_TRUE(bitmap.Empty());
    return reason;
  }
  static std::vector<std::uint8_t> OnePixel() {
    BmpFields fields;
    // Blue comes first: this pixel loads as R 0x10 and B 0x30.
    fields.pixels = {0x30, 0x20, 0x10, 0};
    return BuildBmp(fields);
  }
  std::filesystem::path dir_;
};

}  // namespace vorlendaze::image::bmp::testing
