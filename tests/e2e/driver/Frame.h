// The window manager's side of a top-level window. Its frame (title bar,
// buttons, edges) is drawn and handled by the window manager of the test
// display, not by Wine, so SendInput, which Wine delivers to Windows
// programs only, never reaches it: the frame is read from the X server
// (xprop) and clicked with real X input (xdotool), both run as programs of
// the host through Wine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// A managed window's frame on the screen: its outer rectangle and the
// widths the window manager adds on each side of the client area.
struct Frame {
  RECT outer{};
  int left = 0, right = 0, top = 0, bottom = 0;
  // The middle of the title bar's first button square (the title layout of
  // the test displays puts minimise first).
  POINT FirstButton() const;
  // The middle of its last button square (close).
  POINT LastButton() const;
};

// The frame of a top-level window of the program; fails when it has none.
Frame ReadFrame(HWND window);
// The window manager's _NET_WM_ALLOWED_ACTIONS for the window, without
// their common prefix (MINIMIZE, MAXIMIZE_HORZ, RESIZE, CLOSE, ...).
std::vector<std::string> AllowedActions(HWND window);
// Real X pointer input: a left click, and a drag with the left button held.
void HostClick(POINT at);
void HostDrag(POINT from, POINT to);
// Runs a command of the host's shell and returns what it printed; fails the
// test when it exits non-zero.
std::string HostShell(const std::string& command);

}  // namespace e2e
