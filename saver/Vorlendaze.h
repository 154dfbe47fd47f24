// The program's entry, callable in-process (tests run the whole saver through it).
#pragma once

namespace vorlendaze {

// Runs the saver with this command line; returns the exit status.
int RunVorlendaze(int argc, char** argv);

}  // namespace vorlendaze
