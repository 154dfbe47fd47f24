// The XDG autostart entry that starts the on-idle watcher at login (GNOME, KDE, XFCE, MATE,
// Cinnamon read $XDG_CONFIG_HOME/autostart, else ~/.config/autostart): vorlendaze.desktop,
// written whole into place so a login never reads half of one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorlendaze::idle {

// $XDG_CONFIG_HOME/autostart when that is an absolute path, else $HOME/.config/autostart;
// empty when neither is set.
std::filesystem::path AutostartFolder(const char* xdg_config_home, const char* home);

// One argument of an entry's Exec line, quoted and escaped as the Desktop Entry format wants;
// nothing for what an Exec line cannot carry (line breaks, text that is not UTF-8).
std::optional<std::string> ExecArgument(const std::string& argument);

// The entry that runs `program --on-idle IDLE_TIME [--picture PICTURE]`; nothing when a path
// cannot be written in an Exec line.
std::optional<std::string> AutostartEntry(const std::filesystem::path& program, const std::string& idle_time,
                                          const std::optional<std::filesystem::path>& picture);

// Puts `entry` in `folder` as vorlendaze.desktop, replacing an earlier one (the folder made
// when missing). `message` says what was done, or why not, in one line.
bool WriteAutostartEntry(const std::filesystem::path& folder, const std::string& entry, std::string& message);
// Removes it; there being none is done too.
bool RemoveAutostartEntry(const std::filesystem::path& folder, std::string& message);

}  // namespace vorlendaze::idle
