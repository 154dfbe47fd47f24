#include "toolkit/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "toolkit/design.h"
#include "toolkit/runtime.h"
#include "toolkit/timer.h"

namespace vorlendaze::toolkit {
namespace {

// How long the event loop sleeps when nothing is due: it wakes anyway, harmlessly.
constexpr std::uint64_t kIdleWaitMs = 1000;

std::terminate_handler previous_terminate = nullptr;

// What ran out when the exception says the system's memory, threads or descriptors did; else "".
std::string RanOutOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "Out of memory";
  const auto* system = dynamic_cast<const std::system_error*>(&e);
  if (system == nullptr) return "";
  const std::error_code code = system->code();
  if (code == std::errc::not_enough_memory) return "Out of memory";
  if (code == std::errc::resource_unavailable_try_again || code == std::errc::too_many_files_open ||
      code == std::errc::too_many_files_open_in_system)
    return std::string("Out of resources: ") + system->what();
  return "";
}

void ReleaseBackendAtExit() { Application->ReleaseBackend(); }

void ReleaseBackendOnTerminate() {
  try {
    Application->ReleaseBackend();
  } catch (...) {
    // Nothing more can be done on the way down.
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

// Never destroyed: the forms it may still hold at exit would talk to a backend that is gone.
// Its backend is destroyed at exit instead (ReleaseBackendAtExit).
TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

TProgram& Program() { return *Application; }
platform::Backend& Backend() { return Application->Backend(); }

void TApplication::UseBackend(std::unique_ptr<platform::Backend> backend) {
  if (backend_) {
    FreeForms();
    backend_.reset();
  }
  PictureShown.reset();
  KeepLastPictureOnFailedReread = false;
  backend_ = std::move(backend);
  // Once per program; registered after the first backend was made, so run before anything
  // that backend set up for itself is torn down.
  static const bool hooked = [] {
    std::atexit(ReleaseBackendAtExit);
    previous_terminate = std::set_terminate(ReleaseBackendOnTerminate);
    return true;
  }();
  (void)hooked;
}

platform::Backend& TApplication::Backend() const {
  if (!backend_) {
    std::fputs("The application was given no backend (TApplication::UseBackend)\n", stderr);
    std::abort();
  }
  return *backend_;
}

void TApplication::ReleaseBackend() { backend_.reset(); }

void TApplication::ReportError(std::string_view message) {
  last_error_ = OneLine(message);
  ReportWarning(message);
  ExitCode = 1;
}

void TApplication::ReportWarning(std::string_view message) { Backend().ReportError(OneLine(message)); }

void TApplication::FormClosed(TForm& form) {
  if (&form == main_form_) {
    Terminate();
  } else {
    form.DestroyWindow();
  }
}

void TApplication::Initialize(std::vector<std::string> arguments) {
  FreeForms();
  terminated_ = false;
  ran_out_ = false;
  ExitCode = 0;
  last_error_.clear();
  MainFormOnTaskBar = false;
  const std::u8string path = Backend().ProgramPath().u8string();
  SetCommandLine(std::string(path.begin(), path.end()), std::move(arguments));
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form, const TFormClass& form_class, std::function<void()> forget) {
  TForm* raw = form.get();
  forms_.push_back({std::move(form), std::move(forget)});
  if (main_form_ == nullptr) main_form_ = raw;
  bool built = false;
  Guarded([&] {
    std::string error;
    built = LoadDesign(*raw, form_class, error);
    if (!built) ReportError(error);
  });
  if (!built) {
    Terminate();
    return;
  }
  if (!Guarded([raw] {
        if (raw->OnCreate) raw->OnCreate(raw);
      })) {
    // A half-made form is of no use; closing it runs its close handler, which tidies up.
    Guarded([raw] { raw->Close(); });
    Terminate();
  }
}

void TApplication::Run() {
  // However the loop is left, free the forms.
  struct Finally {
    TApplication& app;
    ~Finally() { app.FreeForms(); }
  } finally{*this};
  if (main_form_ == nullptr) return;
  if (!terminated_) Guarded([this] { main_form_->Show(); });
  try {
    while (!terminated_) HandleEvents(HasWork() ? std::nullopt : NextDeadline());
  } catch (const std::exception& e) {
    const std::string why = RanOutOf(e);
    if (why.empty()) throw;
    RanOut(why);
  }
}

// Nothing can be relied on to go on working: said once, then the main form closes (its close
// handler gives back what the program took from the desktop) and the application ends.
void TApplication::RanOut(const std::string& why) noexcept {
  ExitCode = 1;
  Terminate();
  try {
    if (!ran_out_) ReportError(why);
    ran_out_ = true;
    if (main_form_ != nullptr) main_form_->Close();
  } catch (...) {
    // Still out: the backend's release at the program's end gives the desktop back.
  }
}

void TApplication::ProcessMessages() { HandleEvents(std::nullopt); }

void TApplication::HandleEvents(std::optional<std::uint64_t> wait_until_ms) {
  DispatchEvents(wait_until_ms);
  if (!AnyFormNeedsPaint()) return;
  // Drawn while the last frame waits for its refresh, where the desktop has a buffer free
  // meanwhile: once it is shown, the new frame only has to be handed over, in time for the
  // next refresh however long the drawing takes.
  for (const OwnedForm& owned : forms_) {
    if (owned.form->NeedsPaint() && owned.form->FramePending()) Guarded([&owned] { owned.form->DrawAhead(); });
  }
  if (!AwaitFramesShown()) return;
  for (const OwnedForm& owned : forms_) {
    if (owned.form->NeedsPaint()) Guarded([&owned] { owned.form->Paint(); });
  }
}

void TApplication::DispatchEvents(std::optional<std::uint64_t> wait_until_ms) {
  Backend().PumpEvents(wait_until_ms);
  while (!posted_.empty()) {
    std::function<void()> event = std::move(posted_.front());
    posted_.pop_front();
    Guarded(event);
  }
  if (!terminated_) {
    const std::uint64_t now = Backend().NowMs();
    for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i]->RunIfDue(now);
  }
}

// The display shows what was painted last before anything new is presented: the hue loop then
// runs one pass per shown frame. The wait comes before the next present, not after the last,
// so the next pass is worked out (and, where a buffer is free, drawn) while the display still
// has the last frame to show: a pass may take up to a whole frame's time and still be shown at
// the next refresh. Events keep being handled, so a close trigger ends the wait, and (through
// BeendenX) the loop, with nothing more painted: the display shows the pass it was waiting for.
// False when the application ended while a frame was still to be shown.
bool TApplication::AwaitFramesShown() {
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    while (i < forms_.size() && forms_[i].form->FramePending()) {
      if (terminated_) return false;
      DispatchEvents(NextDeadline());
    }
  }
  return true;
}

bool TApplication::HasWork() const {
  return !posted_.empty() || AnyFormNeedsPaint();
}

bool TApplication::AnyFormNeedsPaint() const {
  return std::any_of(forms_.begin(), forms_.end(), [](const OwnedForm& f) { return f.form->NeedsPaint(); });
}

std::optional<std::uint64_t> TApplication::NextDeadline() const {
  std::optional<std::uint64_t> next;
  for (const TTimer* timer : timers_) {
    if (const auto due = timer->Deadline(); due && (!next || *due < *next)) next = due;
  }
  return next ? next : Backend().NowMs() + kIdleWaitMs;
}

bool TApplication::Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    if (const std::string why = RanOutOf(e); !why.empty()) {
      RanOut(why);
    } else {
      ReportError(std::string("Unexpected error: ") + e.what());
    }
  } catch (...) {
    ReportError("Unexpected error");
  }
  return false;
}

void TApplication::RemoveTimer(TTimer* timer) { std::erase(timers_, timer); }

void TApplication::FreeForms() {
  posted_.clear();  // events aimed at the forms going away
  main_form_ = nullptr;
  while (!forms_.empty()) {
    OwnedForm owned = std::move(forms_.back());
    forms_.pop_back();
    owned.form->DestroyWindow();
    owned.form.reset();
    if (owned.forget) owned.forget();
  }
}

std::int32_t TScreen::Width() const { return Backend().PrimaryDisplaySize().width; }
std::int32_t TScreen::Height() const { return Backend().PrimaryDisplaySize().height; }

}  // namespace vorlendaze::toolkit
