// The application object: owns the desktop and the forms, runs the event loop, and leaves the
// desktop as it found it (the taskbar shown again) by whatever path the program ends.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/forms.h"
#include "platform/core/form_class.h"

namespace vorlendaze::toolkit {

class TTimer;

class TApplication {
 public:
  // Takes the desktop the program runs on, made by its main (a test hands over a headless
  // one per run); the application owns it from then on. Handing over another first frees the
  // forms and shows the taskbars hidden on the one before. The last one is kept to the
  // program's end: after main returns or at exit() the hidden taskbars are shown and the
  // desktop is destroyed; an exception nobody catches shows them before the program aborts.
  void UseDesktop(std::unique_ptr<platform::Backend> desktop);
  // The desktop handed over by UseDesktop; there must be one.
  platform::Backend& Desktop() const;

  // Prepares a fresh run: takes the command line, drops whatever a previous run left.
  void Initialize(int argc, char** argv);

  // Asks for a taskbar button for the main form (the desktops we drive give every top-level
  // window one, so nothing further is needed).
  bool MainFormOnTaskBar = false;

  // Constructs a form of class T, stores it in Reference, builds its components from T's
  // design description (T::Class()), makes the first form the main form, then runs OnCreate.
  // A design fault or an exception out of OnCreate is reported and ends the application.
  // Reference (a global such as Form6) must outlive the form: freeing it clears Reference.
  template <class T>
  void CreateForm(T*& Reference) {
    auto form = std::make_unique<T>();
    Reference = form.get();
    AdoptForm(std::move(form), T::Class(), [&Reference] { Reference = nullptr; });
  }

  // Shows the main form and handles events until the application ends; then frees the forms.
  void Run();
  // Handles every pending event (keys, pointer, timers, painting) and returns once what it
  // painted is on screen (at most one frame per display refresh, 60 a second).
  void ProcessMessages();
  // Ends the application once the running handler returns.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return main_form_; }
  // The program's exit status: 0, or 1 once an error was reported.
  int ExitCode = 0;

  // ---- for the toolkit ----
  void Post(std::function<void()> event) { posted_.push_back(std::move(event)); }
  void AddTimer(TTimer* timer) { timers_.push_back(timer); }
  void RemoveTimer(TTimer* timer);
  void TaskbarHidden(platform::TaskbarId taskbar);
  void TaskbarShown(platform::TaskbarId taskbar);
  // Shows every taskbar hidden through the toolkit again.
  void RestoreTaskbars();
  // The program's end: taskbars shown, the desktop destroyed.
  void ReleaseDesktop();
  // Runs a handler; an exception out of it is reported the desktop's way.
  bool Guarded(const std::function<void()>& handler);

 private:
  void AdoptForm(std::unique_ptr<TForm> form, const TFormClass& form_class, std::function<void()> forget);
  // Pumps the desktop's events, runs what they posted and the due timers, paints the forms
  // that need it, and waits until the display has shown what was painted.
  void HandleEvents(std::optional<std::uint64_t> wait_until_ms);
  void DispatchEvents(std::optional<std::uint64_t> wait_until_ms);
  void AwaitFramesShown();
  bool HasWork() const;
  std::optional<std::uint64_t> NextDeadline() const;
  void FreeForms();

  struct OwnedForm {
    std::unique_ptr<TForm> form;
    std::function<void()> forget;  // clears the variable CreateForm filled in
  };
  std::unique_ptr<platform::Backend> desktop_;
  std::vector<OwnedForm> forms_;
  TForm* main_form_ = nullptr;
  std::deque<std::function<void()>> posted_;
  std::vector<TTimer*> timers_;
  std::vector<platform::TaskbarId> hidden_taskbars_;
  bool terminated_ = false;
};

// The primary display.
class TScreen {
 public:
  std::int32_t Width() const;
  std::int32_t Height() const;
};

extern TApplication* Application;
extern TScreen* Screen;

// The application's desktop, as the toolkit's own files reach it.
platform::Backend& Desktop();

}  // namespace vorlendaze::toolkit
