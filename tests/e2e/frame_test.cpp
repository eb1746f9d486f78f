// The main window in the frame of a real window manager (openbox on the test
// display): minimised and restored by the system command and by the title
// bar's button, with its place, size and focus kept; fixed in size, whether
// the frame's edge is dragged or the title bar double-clicked; closed by the
// title bar's button with exit code 0; and a picture of it in its frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "Driver.h"
#include "Frame.h"
#include "Screen.h"

namespace {

using e2e::Frame;
using e2e::Session;

Session StartProgram() {
  const std::wstring dir = e2e::ProductDir();
  return Session::Start(dir + L"\\Tessarin.exe", dir);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  EXPECT_TRUE(GetWindowRect(hwnd, &r));
  return r;
}

// The main window minimises the application: the taskbar entry's window is
// minimised and the main window hidden with it, as its owner.
bool Minimised(const Session& s) {
  return IsIconic(s.ApplicationWindow()) && !IsWindowVisible(s.MainWindow());
}

std::wstring State(const Session& s) {
  return std::wstring(L"application window ") +
         (IsIconic(s.ApplicationWindow()) ? L"minimised" : L"not minimised") + L", main window " +
         (IsWindowVisible(s.MainWindow()) ? L"visible" : L"hidden") +
         (IsIconic(s.MainWindow()) ? L" and minimised" : L"");
}

bool Restored(const Session& s) {
  return !IsIconic(s.ApplicationWindow()) && IsWindowVisible(s.MainWindow()) &&
         !IsIconic(s.MainWindow());
}

enum class Minimise { SysCommand, TitleBarButton };

TEST(Frame, MinimiseAndRestoreKeepPlaceSizeAndFocus) {
  const struct {
    Minimise how;
    const char* what;
  } cases[] = {
      {Minimise::SysCommand, "WM_SYSCOMMAND SC_MINIMIZE"},
      {Minimise::TitleBarButton, "the title bar's minimise button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s = StartProgram();
    // The first Tab from the tab strip goes to the settlement account.
    s.WaitFocus(L"pc");
    s.PressKey(VK_TAB);
    s.WaitFocus(L"Edit3");
    const RECT before = WindowRect(s.MainWindow());
    if (c.how == Minimise::SysCommand) {
      ASSERT_TRUE(PostMessageW(s.MainWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    } else {
      e2e::HostClick(e2e::ReadFrame(s.MainWindow()).FirstButton());
    }
    ASSERT_TRUE(e2e::Eventually([&] { return Minimised(s); })) << e2e::Utf8(State(s));
    // Restored as the taskbar entry does it.
    ASSERT_TRUE(PostMessageW(s.ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0));
    ASSERT_TRUE(e2e::Eventually([&] { return Restored(s); })) << e2e::Utf8(State(s));
    s.WaitAnswer();
    const RECT after = WindowRect(s.MainWindow());
    EXPECT_TRUE(SameRect(before, after)) << Describe(before) << " became " << Describe(after);
    // The control that had the focus has it again, and keys go on from it.
    s.WaitFocus(L"Edit3");
    s.PressKey(VK_TAB);
    s.WaitFocus(L"Button3");
    EXPECT_EQ(s.Close(), 0u);
  }
}

TEST(Frame, TheWindowCannotBeMaximisedOrResized) {
  Session s = StartProgram();
  const std::vector<std::string> actions = e2e::AllowedActions(s.MainWindow());
  auto allowed = [&](const char* a) {
    return std::find(actions.begin(), actions.end(), a) != actions.end();
  };
  EXPECT_TRUE(allowed("MINIMIZE"));
  EXPECT_TRUE(allowed("CLOSE"));
  EXPECT_FALSE(allowed("MAXIMIZE_HORZ"));
  EXPECT_FALSE(allowed("MAXIMIZE_VERT"));
  EXPECT_FALSE(allowed("RESIZE"));

  const RECT client = s.ClientRect();
  const RECT place = WindowRect(s.MainWindow());
  const Frame f = e2e::ReadFrame(s.MainWindow());
  // The bottom-right corner of the frame, dragged outwards.
  const POINT corner{f.outer.right - 1, f.outer.bottom - 1};
  e2e::HostDrag(corner, POINT{corner.x + 80, corner.y + 60});
  s.WaitAnswer();
  // A double click on the title bar, which maximises a window that may be.
  const POINT title{(f.outer.left + f.outer.right) / 2, f.outer.top + f.top / 2};
  e2e::HostShell("xdotool mousemove --sync " + std::to_string(title.x) + " " +
                 std::to_string(title.y) + " click --repeat 2 --delay 80 1");
  s.WaitAnswer();
  EXPECT_FALSE(IsZoomed(s.MainWindow()));
  EXPECT_TRUE(SameRect(s.ClientRect(), client)) << Describe(s.ClientRect());
  EXPECT_TRUE(SameRect(WindowRect(s.MainWindow()), place)) << Describe(WindowRect(s.MainWindow()));
  EXPECT_EQ(s.Close(), 0u);
}

TEST(Frame, TheTitleBarsCloseButtonEndsTheProgram) {
  Session s = StartProgram();
  const Frame f = e2e::ReadFrame(s.MainWindow());
  e2e::HostClick(f.LastButton());
  EXPECT_EQ(s.WaitExit(), 0u);
}

// What a person sees: the window in its frame, with a title bar drawn above
// the client area. With no window manager that strip is bare display.
TEST(Frame, APictureShowsTheWindowInItsFrame) {
  Session s = StartProgram();
  const Frame f = e2e::ReadFrame(s.MainWindow());
  const RECT titleBar{f.outer.left, f.outer.top, f.outer.right, f.outer.top + f.top - f.bottom};
  e2e::WaitUntil([&] { return e2e::DistinctColours(titleBar) > 2; },
              L"the title bar to be drawn");
  const std::wstring path = e2e::BuildDir() + L"\\e2e-tmp\\main-window-in-frame.bmp";
  CreateDirectoryW((e2e::BuildDir() + L"\\e2e-tmp").c_str(), nullptr);  // may exist already
  EXPECT_TRUE(e2e::SaveScreenImage(f.outer, path));
  std::wcout << L"picture of the window in its frame: " << path << std::endl;
  EXPECT_EQ(s.Close(), 0u);
}

}  // namespace
