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
  std::string error;  // why the list cannot be edited (then nothing else is set)
};

// The settings text with `command` in the programs list XScreenSaver uses (the last
// `programs:` line). The mode's entry already there (the one whose command runs a
// "vorlendaze" with --root, else the one labelled `label`) gets the new command, keeping its
// label or none, its "-" (disabled) and its visual; else `"label"  command` is added at the end.
// A settings text without a list starts from the list of `defaults` (the `*programs:` of
// XScreenSaver's app-defaults file; may be empty). Every other byte is kept.
ListEdit AddToProgramsList(std::string_view settings, std::string_view defaults, std::string_view label,
                           std::string_view command);

// The entry's command for the program at `program` with an optional picture, as /bin/sh is to
// read it: "vorlendaze --root" where XScreenSaver finds the mode itself (installed under /usr),
// the program's full path otherwise; the picture quoted so the shell passes its bytes as they
// are. Empty when the shell cannot be given a path (the program's with a newline, a picture's
// ending in one).
std::string ModeCommand(const std::filesystem::path& program, const std::string& picture);

// Edits the file `settings_file` names (through its links; created when missing) as above,
// first copying it to `settings_file`.vorlendaze.bak: under a lock, so edits at once come one
// after the other, and by renaming a complete new file over it, with its mode, so a failure
// changes nothing and leaves nothing behind. `message` says what was done, or why not (false).
bool AddToSettingsFile(const std::filesystem::path& settings_file, const std::filesystem::path& defaults_file,
                       std::string_view label, std::string_view command, std::string& message);

}  // namespace vorlendaze::xscreensaver
