// What the process needs before it opens anything.
#pragma once

namespace vorlendaze::platform::posix {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no connection or
// file takes its number and receives error text meant for a terminal; and ignores SIGPIPE, so
// that a write to a closed pipe (stderr piped into a program that went away) is an error code
// of that write, not the end of the saver; and installs the termination signals' handlers
// (TerminationSignals::OfProcess). Idempotent: main calls it first, each backend again.
void PrepareProcess();

}  // namespace vorlendaze::platform::posix
