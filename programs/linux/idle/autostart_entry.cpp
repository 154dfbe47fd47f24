/*
 * Finds the autostart folder, composes the desktop entry as text, and puts it into that folder or
 * takes it out. AutostartEntry() sends the program, the idle time and the picture through
 * ExecArgument() and gives nothing if one of them is refused. WriteAutostartEntry() stores the
 * finished text without looking into it. Writing and removing use the same file name, so both must
 * be given the same folder to meet the same entry.
 */
#include "programs/linux/idle/autostart_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlendaze::idle {

namespace {

constexpr const char* kEntryName = "vorlendaze.desktop";

// The lead byte gives the length of a sequence, and each byte after it must start with the bits
// 10. C3 A9 passes as two bytes; a C3 at the end of the text fails, as its second byte is missing.
// Only this shape is checked, not the code point.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

std::string PathText(const std::filesystem::path& path) {
  // u8string() holds char8_t, which does not convert to std::string by itself, so the bytes are
  // copied over.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::filesystem::path AutostartFolder(const char* xdg_config_home, const char* home) {
  // A relative XDG_CONFIG_HOME is passed over as if it were unset, and HOME decides.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') return std::filesystem::path(xdg_config_home) / "autostart";
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "autostart";
  return {};
}

std::optional<std::string> ExecArgument(const std::string& argument) {
  if (argument.empty() || argument.find_first_of("\n\r") != std::string::npos || !IsUtf8(argument)) return std::nullopt;
  // Characters the Exec line reserves make a quoted argument; in quotes ", `, $ and \ take a
  // backslash; % is doubled always; then the value's own escaping doubles every backslash.
  const bool quoted = argument.find_first_of(" \t\"'\\><~|&;$*?#()`") != std::string::npos;
  // Traced for /opt/my $x/100%: the blank and the $ call for quotes, so this pass gives "/opt/my
  // \$x/100%%", and the second one "/opt/my \\$x/100%%". A backslash in the argument ends up as
  // four.
  std::string exec;
  for (char c : argument) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
    exec += c;
    if (c == '%') exec += '%';
  }
  if (quoted) exec = "\"" + exec + "\"";
  std::string value;
  for (char c : exec) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::optional<std::string> AutostartEntry(const std::filesystem::path& program, const std::string& idle_time,
                                          const std::optional<std::filesystem::path>& picture) {
  const std::string program_text = PathText(program);
  std::optional<std::string> exec = ExecArgument(program_text);
  const std::optional<std::string> time = ExecArgument(idle_time);
  if (!exec || !time) return std::nullopt;
  *exec += " --on-idle " + *time;
  if (picture) {
    const std::optional<std::string> file = ExecArgument(PathText(*picture));
    if (!file) return std::nullopt;
    *exec += " --picture " + *file;
  }
  // The idle time stands in the Comment line as it was written; ExecArgument() has already refused
  // line breaks, so it cannot start a line of its own.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vorlendaze\n"
         "Comment=Starts the Vorlendaze screen saver after " + idle_time + " without input\n"
         "Exec=" + *exec + "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const std::filesystem::path& folder, const std::string& entry, std::string& message) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path target = folder / kEntryName;
  // In the same folder, so that the rename replaces the entry in one step. The name does not end
  // in .desktop, so a login does not take the unfinished file for an entry.
  std::string temporary = (folder / ".vorlendaze.desktop.XXXXXX").string();
  // A folder that could not be made skips mkstemp() and shares the failure below, where `error`
  // rather than errno holds the reason.
  const int fd = error ? -1 : mkstemp(temporary.data());
  if (fd < 0) {
    message = "cannot write in " + folder.string() + ": " + (error ? error.message() : std::strerror(errno));
    return false;
  }
  // mkstemp() gives the file mode 0600; the entry gets the usual mode of a readable file.
  bool written = fchmod(fd, 0644) == 0;
  for (std::size_t done = 0; written && done < entry.size();) {
    const ssize_t n = write(fd, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 ends the loop as a failure, since no progress would be made.
    written = n > 0;
    if (written) done += std::size_t(n);
  }
  const int saved = errno;
  written = close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    // If `written` is still true, the rename failed and errno is its own; otherwise the value kept
    // before close() is told.
    message = "cannot write " + target.string() + ": " + std::strerror(written ? errno : saved);
    unlink(temporary.c_str());
    return false;
  }
  message = "vorlendaze --on-idle starts at login: " + target.string();
  return true;
}

bool RemoveAutostartEntry(const std::filesystem::path& folder, std::string& message) {
  const std::filesystem::path target = folder / kEntryName;
  if (unlink(target.c_str()) != 0 && errno != ENOENT) {
    message = "cannot remove " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  message = "vorlendaze no longer starts at login (" + target.string() + " is gone)";
  return true;
}

}  // namespace vorlendaze::idle
