// The window manager's frame of a window, read and worked through programs
// of the host (xprop, xdotool) that Wine's ntdll starts for us.
#include "Frame.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Driver.h"

namespace e2e {

namespace {

// Wine's own entry point for starting a program of the host and waiting for
// it; it fails unless the program exits with 0.
using SpawnFn = LONG(WINAPI*)(char* const argv[], int wait);

// Looks the entry point up once and keeps it for later calls; a Wine without it fails the calling
// test rather than crashing.
SpawnFn HostSpawn() {
  static const SpawnFn spawn = reinterpret_cast<SpawnFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
  if (!spawn) Fail(L"this Wine cannot start programs of the host");
  return spawn;
}

// Wine keeps the X window that shows a top-level window as its property.
unsigned long XWindowOf(HWND window) {
  // A zero id means Wine shows no X window of its own for this window, and nothing on the host can
  // address it.
  const auto id = reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
  if (!id) Fail(L"the window has no X window of its own");
  return static_cast<unsigned long>(id);
}

// Reads the comma-separated numbers after the first '=', e.g. "_NET_FRAME_EXTENTS = 4, 4, 28, 4"
// gives {4, 4, 28, 4}; strtol skips the leading spaces, and a line without '=' gives an empty
// list.
std::vector<long> NumbersAfterEquals(const std::string& line) {
  std::vector<long> numbers;
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return numbers;
  std::istringstream in(line.substr(eq + 1));
  std::string item;
  while (std::getline(in, item, ',')) numbers.push_back(std::strtol(item.c_str(), nullptr, 10));
  return numbers;
}

std::string Xprop(HWND window, const char* property) {
  return HostShell("xprop -notype -id " + std::to_string(XWindowOf(window)) + " " + property);
}

std::string Coordinates(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

}  // namespace

// Each call redirects the command's output to its own file, named by this process id and a call
// counter, then reads it back through the Z: drive path and deletes it. A non-zero exit status
// fails the test, quoting the output.
std::string HostShell(const std::string& command) {
  static int calls = 0;
  const std::string out = "/tmp/tessarin-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++calls) + ".txt";
  std::string line = "(" + command + ") >" + out + " 2>&1";
  char sh[] = "/bin/sh", c[] = "-c";
  // The argument list must stay null-terminated; line lives until the waited spawn returns.
  char* const argv[] = {sh, c, &line[0], nullptr};
  const LONG status = HostSpawn()(argv, 1);
  std::string windowsPath = "Z:" + out;
  for (char& ch : windowsPath)
    if (ch == '/') ch = '\\';
  std::ifstream file(windowsPath, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  file.close();
  DeleteFileA(windowsPath.c_str());  // a leftover file in /tmp harms nothing
  if (status != 0)
    Fail(L"the host command failed: " + std::wstring(command.begin(), command.end()) + L": " +
         std::wstring(text.str().begin(), text.str().end()));
  return text.str();
}

POINT Frame::FirstButton() const {
  // The buttons are taken as squares of the bar's height. With top 28 and bottom 4, bar is 24 and
  // the first button's centre lies 12 in from the frame's inner left edge and 14 below the outer
  // top.
  const int bar = top - bottom;  // the title bar, less the frame's edge below it
  return POINT{outer.left + left + bar / 2, outer.top + top - bar / 2 - bottom / 2};
}

POINT Frame::LastButton() const {
  const int bar = top - bottom;
  return POINT{outer.right - right - bar / 2, outer.top + top - bar / 2 - bottom / 2};
}

Frame ReadFrame(HWND window) {
  // The four extents come in the order left, right, top, bottom; a top of zero or less means no
  // title bar to click.
  const std::vector<long> e = NumbersAfterEquals(Xprop(window, "_NET_FRAME_EXTENTS"));
  if (e.size() != 4 || e[2] <= 0)
    Fail(L"the window manager gave the window no frame with a title bar");
  Frame f;
  f.left = static_cast<int>(e[0]);
  f.right = static_cast<int>(e[1]);
  f.top = static_cast<int>(e[2]);
  f.bottom = static_cast<int>(e[3]);
  const RECT client = ClientOnScreen(window);
  // The outer rectangle is the client area on the screen grown by each extent.
  f.outer = RECT{client.left - f.left, client.top - f.top, client.right + f.right,
                 client.bottom + f.bottom};
  return f;
}

// Returns action names without their prefix ("_NET_WM_ACTION_CLOSE" gives "CLOSE"), skipping items
// that lack it and trimming trailing spaces and newlines.
std::vector<std::string> AllowedActions(HWND window) {
  const std::string text = Xprop(window, "_NET_WM_ALLOWED_ACTIONS");
  std::vector<std::string> actions;
  const size_t eq = text.find('=');
  if (eq == std::string::npos) Fail(L"the window manager published no allowed actions");
  std::istringstream in(text.substr(eq + 1));
  std::string item;
  const std::string prefix = "_NET_WM_ACTION_";
  while (std::getline(in, item, ',')) {
    const size_t at = item.find(prefix);
    if (at == std::string::npos) continue;
    std::string name = item.substr(at + prefix.size());
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    actions.push_back(name);
  }
  return actions;
}

// With --sync, xdotool waits until the pointer has arrived before it clicks.
void HostClick(POINT at) { HostShell("xdotool mousemove --sync " + Coordinates(at) + " click 1"); }

// Presses at from, moves with the button held, and releases at to.
void HostDrag(POINT from, POINT to) {
  HostShell("xdotool mousemove --sync " + Coordinates(from) + " mousedown 1 mousemove --sync " +
            Coordinates(to) + " mouseup 1");
}

}  // namespace e2e
