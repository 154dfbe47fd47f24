// What the toolkit's forms, controls, timers and pictures need of the running program. The
// application is the one program there is and provides it; they never reach the application
// itself, so the toolkit's pieces stand below it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

class TForm;
class TTimer;

class TProgram {
 public:
  // The desktop the program runs on.
  virtual platform::Backend& Backend() const = 0;
  // Runs an event once the backend's pump has returned, so handlers (and the loops they run)
  // never run inside the backend.
  virtual void Post(std::function<void()> event) = 0;
  virtual void AddTimer(TTimer* timer) = 0;
  virtual void RemoveTimer(TTimer* timer) = 0;
  // Runs a handler; an exception out of it is reported the desktop's way.
  virtual bool Guarded(const std::function<void()>& handler) = 0;
  // Shows a fault the desktop's way (one line); an error also makes the exit status 1.
  virtual void ReportError(std::string_view message) = 0;
  virtual void ReportWarning(std::string_view message) = 0;
  // A form's OnClose let it close: the main form's ends the program, another's window goes.
  virtual void FormClosed(TForm& form) = 0;
  // The picture file every picture load reads instead, when the program names one.
  virtual const std::optional<std::filesystem::path>& ShownPicture() const = 0;
  // A picture read again that cannot be read keeps the one shown last.
  virtual bool KeepsLastPicture() const = 0;

 protected:
  ~TProgram() = default;
};

// The running program.
TProgram& Program();
// Its backend, as the toolkit's own files reach it.
platform::Backend& Backend();

}  // namespace vorlendaze::toolkit
