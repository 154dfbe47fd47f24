// The application object: owns the backend and the forms and runs the event loop. The backend
// puts back what it hid on the desktop when it is destroyed; the application makes sure that
// happens by whatever path the program ends.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/forms.h"
#include "toolkit/form_class.h"
#include "toolkit/program.h"

namespace vorlendaze::toolkit {

class TTimer;

class TApplication : public TProgram {
 public:
  // Takes the backend the program runs on, made by its main (a test hands over a headless
  // one per run); the application owns it from then on. Handing over another first frees the
  // forms and destroys the one before. The last one is kept to the program's end: it is
  // destroyed after main returns or at exit(), and when an exception nobody catches ends the
  // program, before it aborts.
  void UseBackend(std::unique_ptr<platform::Backend> backend);
  // The backend handed over by UseBackend; there must be one.
  platform::Backend& Backend() const override;

  // The picture the program shows, when its main names one (the user's own, of any kind the
  // build reads, told by its content): every picture file the program loads is read from it,
  // and its failures name it. Unset: each file is read as named, by the reader its name asks
  // for. Kept until another backend is handed over.
  std::optional<std::filesystem::path> PictureShown;
  // A host's display mode has no one to see an error and end it: a picture read again that
  // cannot be read (a file being saved in place, briefly missing) keeps the one shown last,
  // says why once and leaves the exit status alone (TPicture::LoadFromFile). Kept until
  // another backend is handed over.
  bool KeepLastPictureOnFailedReread = false;

  // Prepares a fresh run with the command-line arguments after the program's name, as main
  // chose them for the program: drops whatever a previous run left.
  void Initialize(std::vector<std::string> arguments);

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
  // Handles every pending event (keys, pointer, timers, painting); what needs painting is
  // painted once the last frame painted is on screen (at most one frame per display refresh,
  // 60 a second), and the call returns without waiting for the new frame to be shown.
  void ProcessMessages();
  // Ends the application once the running handler returns.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return main_form_; }
  // The program's exit status: 0, or 1 once an error was reported.
  int ExitCode = 0;
  // The last error reported since Initialize, as its one line; empty when there was none.
  const std::string& LastError() const { return last_error_; }

  // ---- for the toolkit ----
  void Post(std::function<void()> event) override { posted_.push_back(std::move(event)); }
  void AddTimer(TTimer* timer) override { timers_.push_back(timer); }
  void RemoveTimer(TTimer* timer) override;
  void FormClosed(TForm& form) override;
  void ReportError(std::string_view message) override;
  void ReportWarning(std::string_view message) override;
  const std::optional<std::filesystem::path>& ShownPicture() const override { return PictureShown; }
  bool KeepsLastPicture() const override { return KeepLastPictureOnFailedReread; }
  // The program's end: the backend destroyed, which puts back what it hid.
  void ReleaseBackend();
  // Runs a handler; an exception out of it is reported the desktop's way. Memory or another
  // system resource running out (there or anywhere in the event loop) ends the application.
  bool Guarded(const std::function<void()>& handler) override;

 private:
  void AdoptForm(std::unique_ptr<TForm> form, const TFormClass& form_class, std::function<void()> forget);
  // Pumps the desktop's events, runs what they posted and the due timers, paints the forms
  // that need it, and waits until the display has shown what was painted.
  void HandleEvents(std::optional<std::uint64_t> wait_until_ms);
  void DispatchEvents(std::optional<std::uint64_t> wait_until_ms);
  bool AwaitFramesShown();
  bool HasWork() const;
  bool AnyFormNeedsPaint() const;
  std::optional<std::uint64_t> NextDeadline() const;
  void FreeForms();
  void RanOut(const std::string& why) noexcept;

  struct OwnedForm {
    std::unique_ptr<TForm> form;
    std::function<void()> forget;  // clears the variable CreateForm filled in
  };
  std::unique_ptr<platform::Backend> backend_;
  std::vector<OwnedForm> forms_;
  TForm* main_form_ = nullptr;
  std::deque<std::function<void()>> posted_;
  std::vector<TTimer*> timers_;
  bool terminated_ = false;
  bool ran_out_ = false;
  std::string last_error_;
};

// The primary display.
class TScreen {
 public:
  std::int32_t Width() const;
  std::int32_t Height() const;
};

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace vorlendaze::toolkit
