// XScreenSaver lists only the display modes in the `programs:` list of its settings file
// (~/.xscreensaver; its own defaults until the user first saves settings). This puts an entry
// in that list, keeping every other setting as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlendaze::xscreensaver {

struct ListEdit {
  std::string text;   // the settings file's new text
  bool changed = false;
  int position = 0;   // the entry's number in the list, from 1 (xscreensaver-command -select N)
};

// The settings text with the entry `"label"  command` in its programs list: an entry with the
// same label replaced, else one added at the end. A settings text without a list starts from
// the list of `defaults` (the `*programs:` of XScreenSaver's app-defaults file; may be empty).
// Lines outside the list are kept byte for byte.
ListEdit AddToProgramsList(std::string_view settings, std::string_view defaults, std::string_view label,
                           std::string_view command);

// The entry's command for the program at `program` with an optional picture: "vorlendaze
// --root" where XScreenSaver finds the mode itself (installed under /usr), the program's full
// path otherwise; the picture single-quoted for the shell XScreenSaver runs it with. Empty when
// a path holds what the settings file cannot keep (a newline, a backslash).
std::string ModeCommand(const std::filesystem::path& program, const std::string& picture);

// Edits `settings_file` (created when missing) as above, first copying it to
// `settings_file`.vorlendaze.bak; writes through a temporary file, so a failure leaves the old
// one. `message` says what was done, or why not (false).
bool AddToSettingsFile(const std::filesystem::path& settings_file, const std::filesystem::path& defaults_file,
                       std::string_view label, std::string_view command, std::string& message);

}  // namespace vorlendaze::xscreensaver
