// A picture file opened for reading, then checked through what was opened: no gap between the
// check and the open in which something else can take the file's place. The open never waits
// (a FIFO or a device in the picture's place is refused, not read) and never gives the
// program a controlling terminal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "image/file/byte_source.h"

namespace vorlendaze::image {

// What tells a file unchanged between two opens: the same file (device and inode; on Windows
// volume serial and file index), the same size and the same modification and change times
// (nanoseconds; Windows: last write time, and change time 0). A rewrite in place or a rename
// over it changes at least one.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class OpenedFile final : public ByteSource {
 public:
  OpenedFile() = default;
  ~OpenedFile() override;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Opens path; false with a reason for the user: "no such file", "permission denied", "is a
  // directory", "not a regular file", "file too large (a bitmap is below 2 GiB)", ...
  bool Open(const std::filesystem::path& path, std::string& reason);

  std::uint64_t Size() const override { return size_; }
  // The opened file's identity, as it was when opened.
  const FileIdentity& Identity() const { return identity_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  void Close();
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE's value on Windows
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

// The identity of the file at path now, opened with the readers' checks; false with a reason
// when it cannot be opened.
bool ReadFileIdentity(const std::filesystem::path& path, FileIdentity& identity, std::string& reason);

// The largest file a picture can come from: the largest bitmap's pixels, plus room for
// headers, palette and trailing colour profiles.
inline constexpr std::uint64_t kMaxPictureFileBytes = (std::uint64_t{1} << 31) + (std::uint64_t{16} << 20);

}  // namespace vorlendaze::image
