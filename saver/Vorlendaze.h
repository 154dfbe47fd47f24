// The program's entry, callable in-process (tests run the whole saver through it).
#pragma once

#include <string>
#include <vector>

namespace vorlendaze {

// Runs the saver with these arguments (after the program's name) on the backend the
// application was given; returns the exit status.
int RunVorlendaze(std::vector<std::string> arguments);

}  // namespace vorlendaze
