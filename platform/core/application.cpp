#include "platform/core/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/core/design.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/winapi.h"

namespace vorlendaze::toolkit {
namespace {

// How long the event loop sleeps when nothing is due: it wakes anyway, harmlessly.
constexpr std::uint64_t kIdleWaitMs = 1000;

std::terminate_handler previous_terminate = nullptr;

void ReleaseDesktopAtExit() { Application->ReleaseDesktop(); }

void RestoreTaskbarsOnTerminate() {
  try {
    Application->RestoreTaskbars();
  } catch (...) {
    // Nothing more can be done on the way down.
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

// Never destroyed: the forms it may still hold at exit would talk to a backend that is gone.
// Its desktop is destroyed at exit instead (ReleaseDesktopAtExit).
TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

platform::Backend& Desktop() { return Application->Desktop(); }

void TApplication::UseDesktop(std::unique_ptr<platform::Backend> desktop) {
  if (desktop_) {
    FreeForms();
    RestoreTaskbars();
  }
  desktop_ = std::move(desktop);
  // Once per program; registered after the first desktop was made, so run before anything
  // that desktop set up for itself is torn down.
  static const bool hooked = [] {
    std::atexit(ReleaseDesktopAtExit);
    previous_terminate = std::set_terminate(RestoreTaskbarsOnTerminate);
    return true;
  }();
  (void)hooked;
}

platform::Backend& TApplication::Desktop() const {
  if (!desktop_) {
    std::fputs("The application was given no desktop (TApplication::UseDesktop)\n", stderr);
    std::abort();
  }
  return *desktop_;
}

void TApplication::ReleaseDesktop() {
  if (!desktop_) return;
  RestoreTaskbars();
  desktop_.reset();
}

void TApplication::Initialize(int argc, char** argv) {
  FreeForms();
  RestoreTaskbars();
  terminated_ = false;
  ExitCode = 0;
  MainFormOnTaskBar = false;
  SetCommandLine(Desktop().Arguments(argc, argv));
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
  // However the loop is left, free the forms and give back what was hidden.
  struct Finally {
    TApplication& app;
    ~Finally() {
      app.FreeForms();
      app.RestoreTaskbars();
    }
  } finally{*this};
  if (main_form_ == nullptr) return;
  if (!terminated_) Guarded([this] { main_form_->Show(); });
  while (!terminated_) HandleEvents(HasWork() ? std::nullopt : NextDeadline());
}

void TApplication::ProcessMessages() { HandleEvents(std::nullopt); }

void TApplication::HandleEvents(std::optional<std::uint64_t> wait_until_ms) {
  DispatchEvents(wait_until_ms);
  bool presented = false;
  for (const OwnedForm& owned : forms_) {
    if (owned.form->NeedsPaint()) Guarded([&owned, &presented] { presented |= owned.form->Paint(); });
  }
  if (presented) AwaitFramesShown();
}

void TApplication::DispatchEvents(std::optional<std::uint64_t> wait_until_ms) {
  Desktop().PumpEvents(wait_until_ms);
  while (!posted_.empty()) {
    std::function<void()> event = std::move(posted_.front());
    posted_.pop_front();
    Guarded(event);
  }
  if (!terminated_) {
    const std::uint64_t now = Desktop().NowMs();
    for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i]->RunIfDue(now);
  }
}

// The display shows what was just painted before anything new is drawn: the hue loop then
// runs one pass per shown frame. Events keep being handled, so a close trigger ends the wait
// (and, through BeendenX, the loop after this pass); painting waits for the next round.
void TApplication::AwaitFramesShown() {
  for (std::size_t i = 0; i < forms_.size() && !terminated_; ++i) {
    while (!terminated_ && i < forms_.size() && forms_[i].form->FramePending()) DispatchEvents(NextDeadline());
  }
}

bool TApplication::HasWork() const {
  if (!posted_.empty()) return true;
  return std::any_of(forms_.begin(), forms_.end(), [](const OwnedForm& f) { return f.form->NeedsPaint(); });
}

std::optional<std::uint64_t> TApplication::NextDeadline() const {
  std::optional<std::uint64_t> next;
  for (const TTimer* timer : timers_) {
    if (const auto due = timer->Deadline(); due && (!next || *due < *next)) next = due;
  }
  return next ? next : Desktop().NowMs() + kIdleWaitMs;
}

bool TApplication::Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ReportError(std::string("Unexpected error: ") + e.what());
  } catch (...) {
    ReportError("Unexpected error");
  }
  return false;
}

void TApplication::RemoveTimer(TTimer* timer) { std::erase(timers_, timer); }

void TApplication::TaskbarHidden(platform::TaskbarId taskbar) {
  if (std::find(hidden_taskbars_.begin(), hidden_taskbars_.end(), taskbar) == hidden_taskbars_.end()) {
    hidden_taskbars_.push_back(taskbar);
  }
}

void TApplication::TaskbarShown(platform::TaskbarId taskbar) { std::erase(hidden_taskbars_, taskbar); }

void TApplication::RestoreTaskbars() {
  for (const platform::TaskbarId taskbar : hidden_taskbars_) Desktop().ShowTaskbar(taskbar, true);
  hidden_taskbars_.clear();
}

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

std::int32_t TScreen::Width() const { return Desktop().PrimaryDisplaySize().width; }
std::int32_t TScreen::Height() const { return Desktop().PrimaryDisplaySize().height; }

}  // namespace vorlendaze::toolkit
