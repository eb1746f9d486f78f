// The check commands and their verdict dialogs: the command table's refusal
// of buttons that start no check, and an error in a callback of ours that
// the plain message dialog calls (the dialog closes, the error is raised
// once the owner is usable again). The commands themselves run end to end
// in e2e_checks.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/CheckCommand.h"
#include "app/VerdictDialogs.h"
#include "platform/Errors.h"
#include "resources/ControlIds.h"

namespace {

TEST(CheckCommands, ButtonsThatAreNoCheckCommandAreRefused) {
  EXPECT_THROW(CheckCommandFor(ID_Button6), EError);
  EXPECT_THROW(CheckCommandFor(ID_Button9), EError);
  EXPECT_EQ(CheckCommandFor(ID_Button10).ordinal, CheckOrdinal::EGN);
}

bool HasTaskDialog() {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  return controls && GetProcAddress(controls, "TaskDialogIndirect");
}

BOOL CALLBACK CountVisibleDialog(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) ++*reinterpret_cast<int*>(found);
  return TRUE;
}

// Returns the number of visible dialog windows of this thread.
int VisibleDialogs() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountVisibleDialog, reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST(VerdictDialogs, AnErrorInTheDialogsCallbackClosesItAndIsRaisedAfterwards) {
  if (!HasTaskDialog()) GTEST_SKIP() << "no task dialog here";
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // The normal way first: the dialog is up, disables its owner, and OK closes it.
  static bool ownerDisabled;
  ownerDisabled = false;
  ShowPlainMessage(owner, L"Tessarin", L"closed by OK", [](HWND dialog) {
    ownerDisabled = !IsWindowEnabled(GetWindow(dialog, GW_OWNER));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ownerDisabled) << "modal over its owner";
  try {
    ShowPlainMessage(owner, L"Tessarin", L"never answered",
                     [](HWND) { throw EError(u"raised in the dialog's callback"); });
    ADD_FAILURE() << "the error was lost";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), u"raised in the dialog's callback");
  }
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is usable again";
  EXPECT_EQ(VisibleDialogs(), 0) << "no dialog left behind";
  DestroyWindow(owner);
}

}  // namespace
