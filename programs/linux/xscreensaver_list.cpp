#include "programs/linux/xscreensaver_list.h"

#include <optional>
#include <vector>

#include "programs/linux/file_replacement.h"
#include "programs/linux/resource_text.h"
#include "programs/linux/shell_words.h"

namespace vorlendaze::xscreensaver {
namespace {

// Whether an entry's command runs this display mode, wherever it is installed, with whatever
// picture: what a settings program that rewrites the entry keeps of it.
bool RunsTheMode(std::string_view command) {
  const std::vector<std::string> words = shell_words::Words(command);
  if (words.empty()) return false;
  const std::string& program = words.front();
  const std::size_t slash = program.rfind('/');
  if (program.substr(slash == std::string::npos ? 0 : slash + 1) != "vorlendaze") return false;
  for (const std::string& word : words)
    if (word == "--root") return true;
  return false;
}

std::optional<std::size_t> TheModesEntry(const std::vector<ListEntry>& entries, std::string_view label) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (RunsTheMode(std::string_view(entries[i].text).substr(ReadEntry(entries[i].text).command_at))) return i;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (ReadEntry(entries[i].text).label == label) return i;
  return std::nullopt;
}

std::string NewList(const std::vector<std::string>& entries) {
  std::string out = "programs:\t\t\t\t\t\t\t      \\\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += "\t\t\t\t" + entries[i] + (i + 1 < entries.size() ? "\t\t\t    \\n\\\n" : "\t\t\t    \\n\n");
  return out;
}

// Read back as XScreenSaver will: the list as before but for the mode's entry, which now runs
// `command`. Guards against a file whose oddities the edit did not foresee.
bool ReadsAsMeant(const ListEdit& edit, const std::vector<ListEntry>& before, std::optional<std::size_t> replaced,
                  std::string_view command) {
  const std::optional<ResourceLine> line = LastResourceLine(edit.text, "programs");
  if (!line) return false;
  const std::vector<ListEntry> after = ReadList(edit.text, *line).entries;
  const std::size_t ours = std::size_t(edit.position - 1);
  if (after.size() != before.size() + (replaced ? 0 : 1) || ours >= after.size()) return false;
  const std::string& entry = after[ours].text;
  if (std::string_view(entry).substr(ReadEntry(entry).command_at) != command) return false;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (i != ours && before[i].text != after[i].text) return false;
  return true;
}

}  // namespace

ListEdit AddToProgramsList(std::string_view settings, std::string_view defaults, std::string_view label,
                           std::string_view command) {
  ListEdit edit;
  const std::optional<std::string> written = Escaped(command);
  if (!written) {
    edit.error = "a command with a newline cannot be put in XScreenSaver's list";
    return edit;
  }
  const std::string new_entry = "\"" + std::string(label) + "\"  " + *written;
  const std::optional<ResourceLine> line = LastResourceLine(settings, "programs");
  std::vector<ListEntry> before;
  std::optional<std::size_t> ours;
  if (!line) {
    // Never saved: the list starts as XScreenSaver's own, so no mode drops off it.
    std::vector<std::string> entries;
    if (const auto system = LastResourceLine(defaults, "*programs")) {
      before = ReadList(defaults, *system).entries;
      for (const ListEntry& entry : before)
        entries.push_back(WithoutContinuations(defaults.substr(entry.raw_begin, entry.raw_end - entry.raw_begin)));
    }
    entries.push_back(new_entry);
    edit.text = std::string(settings);
    if (!edit.text.empty() && edit.text.back() != '\n') edit.text += '\n';
    edit.text += NewList(entries);
    edit.position = int(entries.size());
  } else {
    const ListValue list = ReadList(settings, *line);
    before = list.entries;
    ours = TheModesEntry(before, label);
    if (ours) {
      const ListEntry& entry = before[*ours];
      const std::size_t command_at = ReadEntry(entry.text).command_at;
      edit.position = int(*ours) + 1;
      if (std::string_view(entry.text).substr(command_at) == command) {
        edit.text = std::string(settings);
        return edit;  // already there as it would be written
      }
      const std::size_t raw_command = entry.raw_begin + RawLength(settings, entry.raw_begin, command_at);
      edit.text = std::string(settings.substr(0, raw_command)) + *written + std::string(settings.substr(entry.raw_end));
    } else {
      // After the last entry, on a line of its own, as XScreenSaver writes its list.
      const std::string added = std::string(list.ends_in_newline || list.entries.empty() ? "" : " \\n") + "\\\n\t\t\t\t" +
                                new_entry + "\t\t\t    \\n";
      edit.text = std::string(settings.substr(0, line->end)) + added + std::string(settings.substr(line->end));
      edit.position = int(before.size()) + 1;
    }
  }
  edit.changed = true;
  if (!ReadsAsMeant(edit, before, ours, command)) {
    const int position = edit.position;
    edit = {};
    edit.error = "its programs list is of a form that cannot be edited safely (entry " + std::to_string(position) + ")";
  }
  return edit;
}

std::string ModeCommand(const std::filesystem::path& program, const std::string& picture) {
  const std::string path = program.string();
  // XScreenSaver looks for its modes in its own folder, where the package's link is.
  const std::optional<std::string> name =
      path == "/usr/libexec/vorlendaze/vorlendaze" ? std::optional<std::string>("vorlendaze") : shell_words::Quoted(path);
  // A word made by printf would read as the entry's label; a picture's is never first.
  if (!name || name->front() == '"') return "";
  std::string command = *name + " --root";
  if (!picture.empty()) {
    const std::optional<std::string> quoted = shell_words::Quoted(picture);
    if (!quoted) return "";
    command += " --picture " + *quoted;
  }
  return command;
}

bool AddToSettingsFile(const std::filesystem::path& settings_file, const std::filesystem::path& defaults_file,
                       std::string_view label, std::string_view command, std::string& message) {
  const std::optional<std::filesystem::path> target = files::FollowLinks(settings_file, message);
  if (!target) return false;
  std::error_code error;
  if (const std::filesystem::path folder = target->parent_path();
      !folder.empty() && !std::filesystem::is_directory(folder, error)) {
    message = settings_file.string() + " is a link to " + target->string() + ", in a folder that does not exist";
    return false;
  }
  const std::unique_ptr<files::EditLock> lock = files::EditLock::Take(*target, message);
  if (!lock) return false;
  files::FileContents settings, defaults;
  if (!files::ReadRegularFile(*target, settings, message)) return false;
  std::string ignored;
  files::ReadRegularFile(defaults_file, defaults, ignored);  // none: a list of the mode alone
  const ListEdit edit = AddToProgramsList(settings.text, defaults.text, label, command);
  const std::string shown = settings_file.string() + (*target != settings_file ? ", a link to " + target->string() : "");
  if (!edit.error.empty()) {
    message = shown + ": " + edit.error;
    return false;
  }
  const std::string where = "number " + std::to_string(edit.position) + " in XScreenSaver's list (" + shown +
                            "; xscreensaver-command -select " + std::to_string(edit.position) + ")";
  if (!edit.changed) {
    message = "\"" + std::string(label) + "\" is already " + where;
    return true;
  }
  // Both files written in full before either is renamed into place: a full disk leaves the
  // settings and their last backup as they were.
  const std::filesystem::path backup_file = settings_file.string() + ".vorlendaze.bak";
  const auto updated = files::PendingFile::Write(*target, edit.text, settings.exists ? settings.mode : files::NewFileMode(), message);
  if (!updated) return false;
  std::unique_ptr<files::PendingFile> backup;
  if (settings.exists) {
    backup = files::PendingFile::Write(backup_file, settings.text, settings.mode, message);
    if (!backup || !backup->Commit(message)) return false;
  }
  if (!updated->Commit(message)) return false;
  message = "\"" + std::string(label) + "\" is now " + where;
  if (settings.exists) message += "; the settings before are in " + backup_file.string();
  return true;
}

}  // namespace vorlendaze::xscreensaver
