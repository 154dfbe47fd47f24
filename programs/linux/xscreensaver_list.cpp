/*
 * Puts a display mode into XScreenSaver's list by rewriting the `programs` lines of the settings
 * text and leaving the rest as it was. AddToSettingsFile reads both files and hands their text to
 * AddToProgramsList, which works in memory alone: FindResource takes the list apart, LabelOf finds
 * the mode's old entry, and Written lays the list out again. A changed text is written by
 * WriteFile, after a copy of the old settings. ModeCommand makes the command that goes into the
 * entry.
 */
#include "programs/linux/xscreensaver_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace vorlendaze::xscreensaver {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Where a resource's value lies in the text: its physical lines [begin, end), a line
// continuing the value while it ends in a backslash.
struct Resource {
  // `end` lies behind the last line's newline when it has one, so [begin, end) can be replaced by
  // whole lines.
  std::size_t begin = 0, end = 0;
  std::vector<std::string> entries;  // the value split at its "\n"s, trimmed, empty ones dropped
};

std::optional<Resource> FindResource(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, line_end - at);
    // The name must start the line and be followed by a colon, with blanks between them allowed; a
    // longer name that merely begins the same does not match.
    if (line.starts_with(name) && Trim(line.substr(name.size())).substr(0, 1) == ":") {
      Resource found{at, 0, {}};
      std::string value(Trim(line.substr(name.size())).substr(1));
      std::size_t next = line_end;
      // Each round takes off the trailing backslash and adds the next physical line, so `value`
      // ends up as one line without continuations.
      while (!value.empty() && Trim(value).ends_with('\\') && next < text.size()) {
        value = std::string(Trim(value));
        value.pop_back();
        const std::size_t from = next + 1;
        next = std::min(text.find('\n', from), text.size());
        value += text.substr(from, next - from);
      }
      found.end = next < text.size() ? next + 1 : next;
      std::size_t from = 0;
      for (;;) {
        // Looks for the two characters backslash and n, as the file spells a newline. The value "a
        // \n\n b" gives a, an empty piece that is dropped, and b.
        const std::size_t split = value.find("\\n", from);
        const std::string_view entry = Trim(std::string_view(value).substr(from, split - from));
        if (!entry.empty()) found.entries.emplace_back(entry);
        if (split == std::string::npos) break;
        from = split + 2;
      }
      return found;
    }
    at = line_end + 1;
  }
  return std::nullopt;
}

// The entry's label: the first "quoted" word after an optional "-" (disabled) and "visual:".
std::string_view LabelOf(std::string_view entry) {
  const std::size_t open = entry.find('"');
  if (open == std::string_view::npos) return {};
  const std::size_t close = entry.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  const std::string_view before = Trim(entry.substr(0, open));
  // Text before the quote that is neither "-" nor ends in a colon belongs to a command, so the
  // quoted word is an argument and no label: `- GL: "A" run` has the label A, `run "A"` has none.
  if (!before.empty() && before != "-" && !before.ends_with(':')) return {};
  return entry.substr(open + 1, close - open - 1);
}

// Each entry ends in a written \n; behind it a backslash carries the value on to the next line,
// except after the last entry, where the resource must end. The padding before the \n is trimmed
// when the list is read again.
std::string Written(const std::vector<std::string>& entries) {
  std::string out = "programs:\t\t\t\t\t\t\t      \\\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += "\t\t" + entries[i] + (i + 1 < entries.size() ? "\t\t\t    \\n\\\n" : "\t\t\t    \\n\n");
  return out;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes a temporary file beside `path` and renames it over it, so a write that fails midway
// leaves the old file whole. In the same folder the rename stays within one file system.
bool WriteFile(const std::filesystem::path& path, const std::string& text, mode_t mode, std::string& why) {
  const std::filesystem::path temporary = path.string() + ".vorlendaze.tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the check, as buffered bytes could otherwise fail unnoticed when the stream
    // closes. With SIGXFSZ ignored by the caller in main, a file-size limit shows up here too.
    out.flush();
    if (!out) {
      why = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code error;
  // st_mode also carries the file's type, which the mask takes off. Set before the rename, so the
  // file does not appear under its final name with other permissions first.
  std::filesystem::permissions(temporary, std::filesystem::perms(mode & 07777), error);
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    why = "cannot replace " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// The mode keeps its place when its label is in the list and goes to the end when it is not:
// second of three stays at position 2, a new one after three gets 4. Positions count from 1.
ListEdit AddToProgramsList(std::string_view settings, std::string_view defaults, std::string_view label,
                           std::string_view command) {
  const std::string entry = "\"" + std::string(label) + "\"  " + std::string(command);
  std::optional<Resource> list = FindResource(settings, "programs");
  std::vector<std::string> entries;
  if (list) {
    entries = list->entries;
  } else if (const auto system = FindResource(defaults, "*programs")) {
    // The user's file has no list yet: the system's entries are copied into the new one, so that
    // it does not hold our mode alone.
    entries = system->entries;
  }
  ListEdit edit;
  std::size_t ours = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (LabelOf(entries[i]) == label) ours = i;
  if (ours == entries.size()) {
    entries.push_back(entry);
  } else if (entries[ours] != entry) {
    // The whole entry is replaced, so a changed command is updated and a mode disabled with "-" is
    // enabled again.
    entries[ours] = entry;
  } else if (list) {
    // Reached only when the list is the user's own; the same entry found in the system's defaults
    // still has to be written to the user's file.
    edit.text = std::string(settings);
    edit.position = int(ours) + 1;
    return edit;  // already there as it would be written
  }
  edit.changed = true;
  edit.position = int(ours) + 1;
  const std::string block = Written(entries);
  if (list) {
    edit.text = std::string(settings.substr(0, list->begin)) + block + std::string(settings.substr(list->end));
  } else {
    edit.text = std::string(settings);
    // Without this newline the block would join the last line, and "programs" would not start a
    // line of its own.
    if (!edit.text.empty() && edit.text.back() != '\n') edit.text += '\n';
    edit.text += block;
  }
  return edit;
}

// An empty result means that a path holds a newline or a backslash, which the settings file reads
// as syntax; the caller must check for it.
std::string ModeCommand(const std::filesystem::path& program, const std::string& picture) {
  const std::string path = program.string();
  for (const std::string* text : {&path, &picture})
    if (text->find_first_of("\n\\") != std::string::npos) return "";
  // XScreenSaver looks for its modes in its own folder, where the package's link is.
  std::string command = path == "/usr/libexec/vorlendaze/vorlendaze" ? "vorlendaze" : path;
  command += " --root";
  if (!picture.empty()) {
    std::string quoted = "'";
    for (const char c : picture) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " --picture " + quoted + "'";
  }
  return command;
}

// Nothing is written when the entry is already there. Otherwise the copy of the old settings comes
// first, and when it fails the settings file is not touched.
bool AddToSettingsFile(const std::filesystem::path& settings_file, const std::filesystem::path& defaults_file,
                       std::string_view label, std::string_view command, std::string& message) {
  const std::optional<std::string> settings = ReadFile(settings_file);
  std::error_code error;
  // A file that exists but cannot be read must not pass for an empty one, or the new text would
  // replace all its settings.
  if (!settings && std::filesystem::exists(settings_file, error)) {
    message = "cannot read " + settings_file.string();
    return false;
  }
  const std::string defaults = ReadFile(defaults_file).value_or("");
  const ListEdit edit = AddToProgramsList(settings.value_or(""), defaults, label, command);
  const std::string where = "number " + std::to_string(edit.position) + " in XScreenSaver's list (" +
                            settings_file.string() + "; xscreensaver-command -select " +
                            std::to_string(edit.position) + ")";
  if (!edit.changed) {
    message = "\"" + std::string(label) + "\" is already " + where;
    return true;
  }
  // For a new settings file; an existing one passes its own mode on to the copy and to the new
  // text.
  mode_t mode = 0644;
  if (settings) {
    struct stat status {};
    if (stat(settings_file.c_str(), &status) == 0) mode = status.st_mode;
    std::string why;
    if (!WriteFile(settings_file.string() + ".vorlendaze.bak", *settings, mode, why)) {
      message = why;
      return false;
    }
  }
  std::string why;
  if (!WriteFile(settings_file, edit.text, mode, why)) {
    message = why;
    return false;
  }
  message = "\"" + std::string(label) + "\" is now " + where;
  if (settings) message += "; the settings before are in " + settings_file.string() + ".vorlendaze.bak";
  return true;
}

}  // namespace vorlendaze::xscreensaver
