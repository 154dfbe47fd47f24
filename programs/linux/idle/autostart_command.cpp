/*
 * Carries out the two autostart options and turns their outcome into one line and an exit status:
 * stdout and 0 when done, stderr and 1 when not. Both settle the folder from the environment first
 * and stop if there is none, then leave the file itself to the autostart entry functions.
 */
#include "programs/linux/idle/autostart_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "programs/linux/idle/autostart_entry.h"

namespace vorlendaze::idle {

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return 1;
}

int Done(bool done, const std::string& message) {
  if (!done) return Fail(message);
  std::printf("%s\n", message.c_str());
  return 0;
}

std::filesystem::path Folder() { return AutostartFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

}  // namespace

int AddToAutostart(const std::string& idle_time, const std::optional<std::string>& picture) {
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return Fail("--add-to-autostart: neither XDG_CONFIG_HOME nor HOME is set");
  std::error_code error;
  // The kernel's link to the running executable gives the full path even when the program was
  // started by its bare name through PATH.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::optional<std::filesystem::path> picture_path;
  if (picture) picture_path = std::filesystem::absolute(std::filesystem::path(*picture), error);
  // A successful absolute() clears an error left by read_symlink(). The program path is empty in
  // that case, and AutostartEntry() gives nothing for an empty path, so the failure is still
  // caught.
  const std::optional<std::string> entry = error ? std::nullopt : AutostartEntry(program, idle_time, picture_path);
  if (!entry) return Fail("--add-to-autostart: a path an autostart entry cannot hold (a line break, not UTF-8)");
  std::string message;
  const bool done = WriteAutostartEntry(folder, *entry, message);
  return Done(done, done ? message : "--add-to-autostart: " + message);
}

int RemoveFromAutostart() {
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return Fail("--remove-from-autostart: neither XDG_CONFIG_HOME nor HOME is set");
  std::string message;
  const bool done = RemoveAutostartEntry(folder, message);
  return Done(done, done ? message : "--remove-from-autostart: " + message);
}

}  // namespace vorlendaze::idle
