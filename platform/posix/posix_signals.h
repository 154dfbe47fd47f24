// Termination signals as something the event loop can wait on: every signal whose default is
// to end the process and that can be caught (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
// SIGXCPU, the real-time ones, ...). The handler only writes the signal's number into a pipe,
// the loop reads it and asks the main window to close, so the saver ends the usual way and
// brings the panel back. A program can ask to end within 100 ms of the signal whatever it is
// doing (EndSoonAfterSignals): a watchdog thread then ends it with status 0 when the usual way
// has not by then (the desktop takes back what we hid, as below). Faults (SIGSEGV, SIGABRT, SIGBUS, ...) and SIGKILL are left to
// end the process: the desktop recovers by itself (X11: the server maps the panel again, see
// DockWindows; Wayland: the compositor drops our surface).
//
// There is one set for the process, installed as early as the program can (PrepareProcess,
// first thing in main): a signal that comes before any window exists, while the program is
// still connecting, waits in the pipe for the first main window instead of killing it (or
// until the watchdog ends the program).
#pragma once

#include <string>

namespace vorlendaze::platform::posix {

class TerminationSignals {
 public:
  // The process's set, installed at the first call.
  static TerminationSignals& OfProcess();

  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Readable when a signal has arrived.
  int Fd() const { return read_fd_; }
  // Empties the pipe; true when at least one signal had arrived.
  bool Take();
  // From now on the process ends with status 0 at most 100 ms after a signal, whether or not
  // the loop got to it by then (a long pass, a desktop that does not answer). For programs
  // whose answer to a signal is always to end; a test that goes on after one must not call it.
  // False, with why, when the watchdog thread cannot be started.
  bool EndSoonAfterSignals(std::string& error);

 private:
  int read_fd_ = -1;
};

}  // namespace vorlendaze::platform::posix
