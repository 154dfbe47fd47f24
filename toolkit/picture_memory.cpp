#include "toolkit/picture_memory.h"

namespace vorlendaze::toolkit {

std::uint64_t TPictureMemory::TagOf(const std::string& file_name, const image::FileIdentity& identity,
                                    std::int32_t width, std::int32_t height, const Rect& part) {
  // One counter for every picture: two pictures' pixels never share a tag.
  static std::uint64_t next_tag = 0;
  const Tagged& last = last_tag_;
  const bool same = last.tag != 0 && last.file_name == file_name && last.identity == identity &&
                    last.width == width && last.height == height && last.part == part;
  if (!same) last_tag_ = Tagged{file_name, identity, width, height, part, ++next_tag};
  return last_tag_.tag;
}

}  // namespace vorlendaze::toolkit
