#include "platform/x11/x11_taskbar.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace vorlendaze::platform::x11 {

bool DockWindows::IsDock(Window window) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, atoms_.net_wm_window_type, 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) != Success)
    return false;
  bool dock = false;
  if (data && type == XA_ATOM && format == 32) {
    const auto* types = reinterpret_cast<const unsigned long*>(data);  // format 32 is long
    dock = std::find(types, types + count, atoms_.net_wm_window_type_dock) != types + count;
  }
  if (data) XFree(data);
  return dock;
}

void DockWindows::Collect(Window window, std::vector<Window>& docks) const {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (IsDock(children[i]))
      docks.push_back(children[i]);
    else
      Collect(children[i], docks);
  }
  if (children) XFree(children);
}

std::vector<Window> DockWindows::Find() const {
  std::vector<Window> docks;
  // Any of these windows may vanish while we walk; their errors mean "not a dock".
  ErrorTrap trap(display_);
  Collect(DefaultRootWindow(display_), docks);
  return docks;
}

Window DockWindows::Any() const {
  if (!hidden_.empty()) return hidden_.front();
  ErrorTrap trap(display_);
  for (Window dock : Find()) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, dock, &attributes) && attributes.map_state != IsUnmapped)
      return dock;
  }
  return None;
}

void DockWindows::Hide() {
  hiding_ = true;
  ErrorTrap trap(display_);
  for (Window dock : Find()) {
    if (std::find(hidden_.begin(), hidden_.end(), dock) != hidden_.end()) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, dock, &attributes) || attributes.map_state == IsUnmapped)
      continue;
    // Watched for its destruction, and mapped again by the server should we die.
    XSelectInput(display_, dock, StructureNotifyMask);
    XAddToSaveSet(display_, dock);
    XUnmapWindow(display_, dock);
    hidden_.push_back(dock);
  }
  trap.Succeeded();
}

void DockWindows::WindowAppeared() {
  if (hiding_) Hide();
}

void DockWindows::Show() {
  hiding_ = false;
  if (hidden_.empty()) return;
  // A dock destroyed meanwhile (its panel quit) gives BadWindow: nothing to bring back. One
  // whose destruction we have not heard of yet may already be some other window under the
  // same id: only what still is a dock is mapped.
  ErrorTrap trap(display_);
  for (Window dock : hidden_) {
    if (!IsDock(dock)) continue;
    XMapWindow(display_, dock);
    XRemoveFromSaveSet(display_, dock);
    XSelectInput(display_, dock, NoEventMask);
  }
  hidden_.clear();
  trap.Succeeded();
}

void DockWindows::Forget(Window destroyed) { std::erase(hidden_, destroyed); }

bool DockWindows::MappedAgain(Window mapped) {
  if (std::find(hidden_.begin(), hidden_.end(), mapped) == hidden_.end()) return false;
  ErrorTrap trap(display_);  // it may be gone by now
  XUnmapWindow(display_, mapped);
  trap.Succeeded();
  return true;
}

void MapAgainOnNewConnection(const char* display_name, const std::vector<Window>& windows) {
  if (windows.empty()) return;
  Display* display = XOpenDisplay(display_name);
  if (!display) return;
  {
    ErrorTrap trap(display);
    for (Window window : windows) XMapWindow(display, window);
    trap.Succeeded();
  }
  XCloseDisplay(display);
}

}  // namespace vorlendaze::platform::x11
