// --add-to-autostart TIME [--picture FILE] and --remove-from-autostart: the login's entry for
// `vorlendaze --on-idle TIME`, naming this program by its full path and the picture by its
// absolute one (a login starts in another folder). What was done, or why not, is one line;
// the result is the program's status.
#pragma once

#include <optional>
#include <string>

namespace vorlendaze::idle {

int AddToAutostart(const std::string& idle_time, const std::optional<std::string>& picture);
int RemoveFromAutostart();

}  // namespace vorlendaze::idle
