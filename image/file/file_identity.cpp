/*
 * Reads a path's identity through a short-lived OpenedFile, whose destructor closes the file on
 * either return.
 */
#include "image/file/opened_file.h"

namespace vorlendaze::image {

bool ReadFileIdentity(const std::filesystem::path& path, FileIdentity& identity, std::string& reason) {
  OpenedFile file;
  if (!file.Open(path, reason)) return false;
  identity = file.Identity();
  return true;
}

}  // namespace vorlendaze::image
