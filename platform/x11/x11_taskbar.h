// The taskbar on an X desktop: every dock window (_NET_WM_WINDOW_TYPE_DOCK), panels such as
// tint2 or xfce4-panel. Hiding unmaps the mapped ones and remembers exactly which, so that
// showing maps back those and nothing else.
//
// Each hidden dock is also put in our connection's save-set: when the connection closes for
// any reason (SIGKILL, a crash, the out-of-memory killer), the X server maps it again itself.
// A hidden dock that is destroyed (its panel quit) is forgotten, so that a window which later
// gets the same id is never mapped by us.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/x11_connection.h"

namespace vorlendaze::platform::x11 {

class DockWindows {
 public:
  DockWindows(Display* display, const Atoms& atoms) : display_(display), atoms_(atoms) {}

  // Every dock window anywhere in the tree, mapped or not. Unmapped docks are not in the
  // window manager's client list, and managed ones sit inside its frames, so the whole tree
  // is searched.
  std::vector<Window> Find() const;
  // The mapped docks among Find(); nonzero id of one of them, or of one we hid, or 0.
  Window Any() const;

  void Hide();
  void Show();
  // A window was destroyed (DestroyNotify, selected on every hidden dock).
  void Forget(Window destroyed);
  // A window was mapped (MapNotify): a hidden dock that its panel mapped again is unmapped
  // again. True when it was one of ours.
  bool MappedAgain(Window mapped);
  // A window appeared somewhere (MapNotify on the root): while the docks are hidden, a dock
  // mapped since (a panel that made its window anew: tint2 does on every change of the screen)
  // is hidden with them, and shown with them at the end.
  void WindowAppeared();
  const std::vector<Window>& Hidden() const { return hidden_; }

 private:
  bool IsDock(Window window) const;
  void Collect(Window window, std::vector<Window>& docks) const;

  Display* display_;
  Atoms atoms_;
  std::vector<Window> hidden_;
  bool hiding_ = false;  // between Hide and Show
};

// Maps the given windows again on a fresh connection to the display named `display_name`;
// for when our own connection is gone but the server may still be there.
void MapAgainOnNewConnection(const char* display_name, const std::vector<Window>& windows);

}  // namespace vorlendaze::platform::x11
