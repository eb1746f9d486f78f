// The real Tessarin.exe under Wine against test check libraries that do
// what real libraries do (tests/fixtures/checklibs): a C++ exception of a
// g++-built library, an informational code, a touch of its own guard page
// and a record flagged as an unwind, all left unhandled; the floating-point
// state of a Pascal-built library; a library that frees or changes the
// strings it is given; a library that releases itself during the call; a
// library that calls what would end the program (abort, exit, a failed
// assertion, ExitProcess, ExitThread, std::terminate and their kin).
// After each: the message names Vrifax.dll (or the verdict is shown), the
// main window is enabled with no dialog left, the next check answers, and
// closing ends the program with exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "Driver.h"
#include "ErrorDisplay.h"

namespace {

using e2e::Dialog;
using e2e::Session;

const std::wstring kTitle = L"Tessarin";
const std::wstring kPlainValid = L"   Проверка пройдена.   ";

std::wstring FixtureLibrary(const std::wstring& name) {
  return e2e::BuildDir() + L"\\checklib-fixtures\\" + name + L"\\Vrifax.dll";
}

// A fresh copy of the product with the named test library as Vrifax.dll.
std::wstring ProductWith(const std::wstring& tag, const std::wstring& fixture) {
  const std::wstring dir = e2e::FreshProductCopy(L"guard-" + tag);
  const std::wstring target = dir + L"\\Vrifax.dll";
  if (!CopyFileW(FixtureLibrary(fixture).c_str(), target.c_str(), FALSE)) {
    e2e::Fail(L"cannot copy the test library " + fixture + L" (error " +
              std::to_wstring(GetLastError()) + L")");
  }
  return dir;
}

// The Russian page's fields, filled so that every check passes a string.
void FillFields(Session& s) {
  for (const wchar_t* field : {L"Edit1", L"Edit2", L"Edit3", L"Edit4", L"Edit5", L"Edit6",
                               L"Edit7", L"Edit8"}) {
    s.SetText(field, L"7707083893");
  }
}

// Keeps what the window showed in the test's report (--gtest_output=xml).
void Record(const std::string& key, const Dialog& d) {
  testing::Test::RecordProperty(key, e2e::Utf8(d.title + L" | " + d.text));
}

void ExpectPlainValid(const Dialog& d) {
  EXPECT_EQ(d.title, kTitle);
  EXPECT_EQ(d.text, kPlainValid);
  EXPECT_EQ(d.buttons, std::vector<std::wstring>{L"OK"});
}

// The window after a command: enabled, no dialog of the program left open.
void ExpectUsable(Session& s) {
  s.WaitAnswer();
  EXPECT_TRUE(IsWindowEnabled(s.MainWindow())) << "the main window is enabled again";
  EXPECT_FALSE(s.HasDialog()) << "no dialog left behind";
}

// Clicks the button and expects the default exception display with these
// parts of its text, recorded under key; the window is usable after it.
void ExpectFaultOnClick(Session& s, const wchar_t* button, const std::string& key,
                        const std::vector<std::wstring>& parts) {
  s.Click(button);
  const Dialog d = s.WaitDialog();
  Record(key, d);
  e2e::ExpectErrorDisplay(d, parts);
  d.Close();
  ExpectUsable(s);
}

// Clicks the button and expects the plain "valid" verdict.
void ExpectValidOnClick(Session& s, const wchar_t* button) {
  s.Click(button);
  const Dialog verdict = s.WaitDialog();
  ExpectPlainValid(verdict);
  verdict.Close();
  ExpectUsable(s);
}

TEST(Guard, WhateverTheLibraryLeavesUnhandledIsReportedAndTheWindowKeepsChecking) {
  struct Case {
    const wchar_t* fixture;
    const wchar_t* failing;          // the button whose check fails
    std::vector<std::wstring> parts;  // of the default exception display's text
    int clicks;
    const char* reason;
  };
  const Case cases[] = {
#if defined(__x86_64__)
      {L"cppthrow", L"Button1",
       {L"C++ exception std::runtime_error at address ", L" during a call into 'Vrifax.dll'"}, 2,
       "a std::runtime_error out of a g++ library"},
      {L"cppthrow", L"Button2",
       {L"C++ exception std::runtime_error at address ", L" during a call into 'Vrifax.dll'"}, 1,
       "thrown from frames with destructors, which run"},
#else
      // The library's own unwinder finds no handler in its frames and
      // calls std::terminate, which calls abort: that ends the call.
      // Only its first std::terminate names the exception: the library's
      // handler then knows it ran once and says "recursively".
      {L"cppthrow", L"Button1",
       {L"C++ exception std::runtime_error left unhandled: call of std::terminate, which ends "
        L"the program, at address ",
        L" in module 'Vrifax.dll'"},
       1, "a std::runtime_error out of a g++ library"},
      {L"cppthrow", L"Button2",
       {L"all of std::terminate, which ends the program, at address ", L" in module 'Vrifax.dll'"},
       2, "thrown again, from frames with destructors"},
#endif
      {L"informational", L"Button1",
       {L"External exception 4A000001 at address ", L"'Vrifax.dll'"}, 2,
       "an informational code left unhandled"},
      {L"guardpage", L"Button1",
       {L"Guard page violation at address ", L" in module 'Vrifax.dll'"}, 2,
       "a touch of its own guard page"},
      {L"unwinding", L"Button1",
       {L"External exception E0554E57 at address ", L" in module 'Vrifax.dll'"}, 2,
       "a record flagged as an unwind"},
      {L"fpstate", L"Button2", {L"Access violation at address ", L" in module 'Vrifax.dll'"}, 3,
       "faults inside x87 code after setting the Pascal control words"},
      {L"freestring", L"Button1",
       {L"The check library \"Vrifax.dll\" broke the string contract: it freed or changed a "
        L"string it was given. The string is left allocated."},
       2, "the library freed its string"},
      {L"freestring", L"Button2", {L"The check library \"Vrifax.dll\" broke the string contract"},
       1, "the library changed its string's length"},
      {L"freestring", L"Button7", {L"The check library \"Vrifax.dll\" broke the string contract"},
       2, "the library freed its string's block, the header left as written"},
      {L"freestring", L"Button4", {L"Access violation at address ", L" in module 'Vrifax.dll'"},
       1, "the library freed its second string, then faulted"},
  };
  // The rows of one fixture share one program: each row's faults, then
  // the OKPO check, which every fixture answers valid, then the close.
  for (std::size_t first = 0, end = 0; first < std::size(cases); first = end) {
    const std::wstring fixture = cases[first].fixture;
    SCOPED_TRACE(e2e::Utf8(fixture));
    const std::wstring dir = ProductWith(fixture, fixture);
    Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
    FillFields(s);
    for (end = first; end < std::size(cases) && cases[end].fixture == fixture; ++end) {
      const Case& c = cases[end];
      SCOPED_TRACE(c.reason);
      for (int click = 1; click <= c.clicks; ++click) {
        SCOPED_TRACE("click " + std::to_string(click));
        ExpectFaultOnClick(
            s, c.failing,
            e2e::Utf8(c.fixture) + "-" + e2e::Utf8(c.failing) + "-" + std::to_string(click), c.parts);
      }
    }
    ASSERT_TRUE(s.Running());
    ExpectValidOnClick(s, L"Button5");
    EXPECT_EQ(s.Close(), 0u);
  }
}

TEST(Guard, TheFloatingPointStateOfTheLibraryStaysInIt) {
  // The library sets its control words when it loads, in the check and when
  // it unloads; the window goes on through checks, page changes and a
  // language change, all with its own state.
  const std::wstring dir = ProductWith(L"fpstate-valid", L"fpstate");
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    s.Click(L"Button1");
    const Dialog d = s.WaitDialog();
    ExpectPlainValid(d);
    d.Close();
    ExpectUsable(s);
    s.SelectPage(round % 2 == 0 ? 3 : 0);
    s.WaitAnswer();
  }
  ASSERT_TRUE(s.Running());
  EXPECT_EQ(s.Close(), 0u);
}

TEST(Guard, ALibraryThatReleasesItselfGivesItsVerdict) {
  const std::wstring dir = ProductWith(L"selfunload", L"selfunload");
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  for (const wchar_t* button : {L"Button1", L"Button1", L"Button5"}) {
    SCOPED_TRACE(e2e::Utf8(button));
    s.Click(button);
    const Dialog d = s.WaitDialog();
    Record("selfunload-" + e2e::Utf8(button), d);
    ExpectPlainValid(d);
    d.Close();
    ExpectUsable(s);
  }
  EXPECT_EQ(s.Close(), 0u);
}

TEST(Guard, ALibraryThatWouldEndTheProgramIsReportedAndTheWindowKeepsChecking) {
  // The INN check of the test library ends the way its text names
  // (tests/fixtures/checklibs/ending.cpp), each through an import of its own.
  struct Case {
    const wchar_t* way;
    std::vector<std::wstring> parts;
  };
  const std::wstring inLibrary = L" in module 'Vrifax.dll'";
  const Case cases[] = {
      {L"abort", {L"Call of abort, which ends the program, at address ", inLibrary}},
      {L"assert", {L"Failed assertion \"g_checked < 0 && \"the INN is checked\"\" in file ",
                   L"ending.cpp, line ", inLibrary}},
      {L"exit", {L"Call of exit(3), which ends the program, at address ", inLibrary}},
      {L"_exit", {L"Call of _exit(4), which ends the program, at address ", inLibrary}},
      {L"ExitProcess", {L"Call of ExitProcess(5), which ends the program, at address ", inLibrary}},
      {L"TerminateProcess",
       {L"Call of TerminateProcess(6), which ends the program, at address ", inLibrary}},
      {L"ExitThread",
       {L"Call of ExitThread(7), which ends the program's thread, at address ", inLibrary}},
      {L"terminate", {L"Call of std::terminate, which ends the program, at address ", inLibrary}},
      {L"lookup", {L"Call of ExitProcess(8), which ends the program, at address ", inLibrary}},
  };
  const std::wstring dir = ProductWith(L"ending", L"ending");
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(e2e::Utf8(c.way));
    s.SetText(L"Edit1", c.way);
    ExpectFaultOnClick(s, L"Button1", "ending-" + e2e::Utf8(c.way), c.parts);
    ASSERT_TRUE(s.Running());
  }
  s.SetText(L"Edit1", L"7707083893");
  ExpectValidOnClick(s, L"Button1");
  EXPECT_EQ(s.Close(), 0u);
}

TEST(Guard, ALibraryThatReleasesItselfCompletelyIsNamed) {
  // Every reference goes, the program's too, and the library returns into
  // memory where its image was; loaded again at the next check, it answers.
  const std::wstring dir = ProductWith(L"selfrelease", L"selfrelease");
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    ExpectFaultOnClick(s, L"Button1", "selfrelease-" + std::to_string(click),
                       {L"Access violation at address ",
                        L": the check library 'Vrifax.dll' released itself during the call"});
  }
  ExpectValidOnClick(s, L"Button5");
  EXPECT_EQ(s.Close(), 0u);
}

}  // namespace
