// The Linux program: reads the command line once, answers --help, --version and
// --add-to-xscreensaver, makes the backend of the desktop it finds (Wayland when a compositor
// is reached, else X11; what names an X window, "/p ID" and the host-window arguments, always
// X11), and hands it to the saver with the saver's own arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_error_line.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_signals.h"
#include "platform/wayland/wayland_factory.h"
#include "platform/x11/x11_factory.h"
#include "programs/linux/error_screen.h"
#include "programs/linux/idle/autostart_command.h"
#include "programs/linux/idle/run_on_idle.h"
#include "programs/linux/show_mode_lock.h"
#include "saver/Vorlendaze.h"
#include "programs/linux/command_line.h"
#include "programs/linux/xscreensaver_list.h"
#include "toolkit/application.h"
#include "toolkit/runtime.h"

namespace {

using vorlendaze::command_line::ProgramRequest;

int Fail(const std::string& why) {
  vorlendaze::platform::posix::WriteErrorLine(vorlendaze::toolkit::OneLine(why));
  return 1;
}

// Puts "Vorlendaze" (this program's display mode) into the user's XScreenSaver list.
int AddToXScreenSaver(const std::optional<std::string>& picture) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return Fail("--add-to-xscreensaver: HOME is not set");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Fail("--add-to-xscreensaver: cannot find this program's own file");
  std::string picture_path;
  if (picture) {
    picture_path = std::filesystem::absolute(std::filesystem::path(*picture), error).string();
    struct stat status {};
    if (error || stat(picture_path.c_str(), &status) != 0)
      return Fail("--add-to-xscreensaver: no picture " + *picture + " (" + std::strerror(errno) + ")");
    if (S_ISDIR(status.st_mode)) return Fail("--add-to-xscreensaver: the picture " + *picture + " is a folder");
  }
  const std::string command = vorlendaze::xscreensaver::ModeCommand(program, picture_path);
  if (command.empty()) return Fail("--add-to-xscreensaver: a path XScreenSaver cannot pass to a display mode");
  // A file-size limit reached while writing is a failed write to report, not the end.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string message;
  const bool done = vorlendaze::xscreensaver::AddToSettingsFile(std::filesystem::path(home) / ".xscreensaver",
                                                               "/etc/X11/app-defaults/XScreenSaver", "Vorlendaze",
                                                               command, message);
  if (!done) return Fail("--add-to-xscreensaver: " + message);
  std::printf("%s\n", message.c_str());
  return 0;
}

// The saver's own arguments name an X window only in its preview mode.
bool NamesAnXWindow(const std::vector<std::string>& saver_arguments) {
  return !saver_arguments.empty() && saver_arguments.front() == "/p";
}

// The show mode on the desktop the session runs: a Wayland compositor when one is reached
// (Xwayland cannot put a window over its panels), else the X server; `made` says which.
std::unique_ptr<vorlendaze::platform::Backend> MakeDesktopBackend(std::string& error,
                                                                  vorlendaze::show_mode_lock::Desktop& made) {
  std::string wayland_error;
  made = vorlendaze::show_mode_lock::Desktop::Wayland;
  if (auto backend = vorlendaze::platform::wayland::MakeWaylandBackend(wayland_error)) return backend;
  std::string x11_error;
  made = vorlendaze::show_mode_lock::Desktop::X11;
  if (auto backend = vorlendaze::platform::x11::MakeX11Backend(x11_error)) return backend;
  error = wayland_error + "; " + x11_error;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorlendaze;
  // Before anything that takes time (the command line, connecting): a host may end us at once.
  platform::posix::PrepareProcess();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ProgramRequest request = command_line::ReadCommandLine(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  // The on-idle watcher ends its saver and puts the desktop's settings back after a signal.
  if (request.kind != ProgramRequest::Kind::OnIdle) {
    std::string error;
    if (!platform::posix::TerminationSignals::OfProcess().EndSoonAfterSignals(error)) return Fail(error);
  }
  switch (request.kind) {
    case ProgramRequest::Kind::Help:
      std::fputs(command_line::Usage("vorlendaze").c_str(), stdout);
      return 0;
    case ProgramRequest::Kind::Version:
      std::printf("vorlendaze %s\n", VORLENDAZE_VERSION);
      return 0;
    case ProgramRequest::Kind::Error:
      Fail(request.error);
      return request.error_status;
    case ProgramRequest::Kind::AddToXScreenSaver:
      return AddToXScreenSaver(request.picture);
    case ProgramRequest::Kind::OnIdle:
      return idle::RunOnIdle({request.idle_time, request.picture});
    case ProgramRequest::Kind::AddToAutostart:
      return idle::AddToAutostart(request.idle_time_text, request.picture);
    case ProgramRequest::Kind::RemoveFromAutostart:
      return idle::RemoveFromAutostart();
    case ProgramRequest::Kind::Saver:
    case ProgramRequest::Kind::HostWindow:
      break;
  }
  const bool host_window = request.kind == ProgramRequest::Kind::HostWindow;
  const bool show_mode = !host_window && !NamesAnXWindow(request.saver_arguments);
  std::string error;
  show_mode_lock::Desktop desktop = show_mode_lock::Desktop::X11;
  auto backend = host_window  ? platform::x11::MakeX11HostWindowBackend(request.host_window, error)
                 : !show_mode ? platform::x11::MakeX11Backend(error)
                              : MakeDesktopBackend(error, desktop);
  if (!backend) return Fail(error);
  // One show mode a display: the one showing already goes on, undisturbed; this one is done.
  if (show_mode && !show_mode_lock::MayShow(desktop, std::getenv("XDG_RUNTIME_DIR"), unsigned(getuid()),
                                            std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
    return 0;
  toolkit::Application->UseBackend(std::move(backend));
  // Nobody watches a host's window for errors: the picture it showed last stays until its
  // file can be read again.
  toolkit::Application->KeepLastPictureOnFailedReread = host_window;
  if (request.picture) {
    const std::string& picture = *request.picture;
    toolkit::Application->PictureShown = std::filesystem::path(std::u8string(picture.begin(), picture.end()));
  }
  if (!host_window) return RunVorlendaze(request.saver_arguments);
  // In a host's window the saver runs its show mode, unaware of the host. When it cannot (a
  // picture that cannot be shown), the reason stays in the window until the host ends us: a
  // host shows a mode that ends with an error as crashed, and its log goes unread.
  if (RunVorlendaze({}) == 0) return 0;
  return error_screen::ShowUntilEnded(toolkit::Application->LastError());
}
