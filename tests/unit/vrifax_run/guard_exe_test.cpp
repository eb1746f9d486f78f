// The real vrifax-run.exe as a process over the test check libraries that
// do what real libraries do (tests/fixtures/checklibs): whatever the
// library leaves unhandled, whatever it does to the strings it is given or
// to its own module, ends that one check with a line that says what
// happened, the run goes on to the end of the corpus, and the tool exits
// with 1 (a fault), not with the library's doing.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path ToolFolder(const std::wstring& fixture) {
  const fs::path dir = fs::path(VRIFAX_RUN_TMP) / (L"guard-" + fixture);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path product = VRIFAX_RUN_PRODUCT;
  fs::copy_file(product / L"vrifax-run.exe", dir / L"vrifax-run.exe");
  fs::copy_file(product / L"borlndmm.dll", dir / L"borlndmm.dll");
  fs::copy_file(fs::path(VRIFAX_RUN_FIXTURES) / fixture / L"Vrifax.dll", dir / L"Vrifax.dll");
  return dir;
}

std::vector<std::string> ListedLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("line ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The corpus faults.tsv: line 2 and 4 INN (ordinal 1), line 3 a
// correspondent account with its BIK (ordinal 5), line 5 a pension number
// (ordinal 4), line 6 an EGN (ordinal 10).
const std::string kLine2 = "line 2: inn \"7707083893\": ";
const std::string kLine3 = "line 3: ks \"30101810400000000225\" / \"044525225\": ";
const std::string kLine4 = "line 4: inn \"1234567894\": ";
const std::string kLine5 = "line 5: snils \"112-233-445 95\": ";
const std::string kLine6 = "line 6: egn \"7523169263\": ";
const std::string kContract =
    "The check library \"Vrifax.dll\" broke the string contract: it freed or changed a string it "
    "was given. The string is left allocated.";
const std::string kGone = "The check library \"Vrifax.dll\" is no longer loaded: it released itself";

TEST(VrifaxRunGuard, WhatTheLibraryDoesEndsOneCheckAndTheRunGoesOn) {
  struct Case {
    const wchar_t* fixture;
    std::vector<std::string> lines;  // each listed line starts with one, in order
    std::string names;               // and every fault line holds this
  };
  const Case cases[] = {
#if defined(__x86_64__)
      {L"cppthrow",
       {kLine2 + "C++ exception std::runtime_error at address ",
        kLine4 + "C++ exception std::runtime_error at address ",
        kLine5 + "C++ exception std::runtime_error at address "},
       " during a call into 'Vrifax.dll'"},
#endif
      {L"informational",
       {kLine2 + "External exception 4A000001 at address ", kLine4 + "External exception 4A000001 at address "},
       "'Vrifax.dll'"},
      {L"guardpage", {kLine2 + "Guard page violation at address ", kLine4 + "Guard page violation at address "},
       " in module 'Vrifax.dll'"},
      {L"unwinding",
       {kLine2 + "External exception E0554E57 at address ", kLine4 + "External exception E0554E57 at address "},
       " in module 'Vrifax.dll'"},
      {L"fpstate", {kLine5 + "Access violation at address "}, " in module 'Vrifax.dll'"},
      {L"freestring",
       {kLine2 + kContract, kLine3 + "Access violation at address ", kLine4 + kContract, kLine5 + kContract},
       "Vrifax.dll"},
      // Its first check releases the tool's reference; the call's own kept
      // it loaded until it returned. Nothing is called in it after that.
      {L"selfunload", {kLine3 + kGone, kLine4 + kGone, kLine5 + kGone, kLine6 + kGone}, "Vrifax.dll"},
  };
  const std::wstring corpus = (fs::path(VRIFAX_RUN_CORPORA) / L"faults.tsv").wstring();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture, c.fixture + wcslen(c.fixture)));
    const Result r = RunTool(ToolFolder(c.fixture), L"\"" + corpus + L"\"");
    EXPECT_EQ(r.code, 1u) << r.out;
    const std::vector<std::string> listed = ListedLines(r.out);
    ASSERT_EQ(listed.size(), c.lines.size()) << r.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].rfind(c.lines[i], 0), 0u) << listed[i];
      EXPECT_NE(listed[i].find(c.names), std::string::npos) << listed[i];
    }
    EXPECT_NE(r.out.find("\ntotal              5 "), std::string::npos) << "every line checked:\n" << r.out;
  }
}

// In the tool's own process (--in-process) nothing isolates the library:
// what would end the program ends the one check, and the run goes on.
TEST(VrifaxRunGuard, InProcessACallThatWouldEndTheRunEndsOneCheck) {
  struct Case {
    const wchar_t* fixture;
    std::vector<std::string> inputs;  // INN values, each ending its check
    std::vector<std::string> starts;  // of each one's fault
  };
  const Case cases[] = {
      {L"ending",
       {"abort", "assert", "exit", "_exit", "ExitProcess", "TerminateProcess", "ExitThread",
        "terminate", "lookup"},
       {"Call of abort, which ends the program, at address ",
        "Failed assertion \"g_checked < 0 && \"the INN is checked\"\" in file ",
        "Call of exit(3), which ends the program, at address ",
        "Call of _exit(4), which ends the program, at address ",
        "Call of ExitProcess(5), which ends the program, at address ",
        "Call of TerminateProcess(6), which ends the program, at address ",
        "Call of ExitThread(7), which ends the program's thread, at address ",
        "Call of std::terminate, which ends the program, at address ",
        "Call of ExitProcess(8), which ends the program, at address "}},
#if defined(__i386__)
      {L"cppthrow", {"7707083893"},
       {"C++ exception std::runtime_error left unhandled: call of std::terminate, which ends the "
        "program, at address "}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture, c.fixture + wcslen(c.fixture)));
    const fs::path dir = ToolFolder(c.fixture);
    const fs::path corpus = dir / L"ending.tsv";
    {
      std::ofstream out(corpus, std::ios::binary);
      out << "kind\tvalue\tsecond\texpected\n";
      for (const std::string& input : c.inputs) {
        out << "inn\t" << input << "\t\tvalid\n" << "okpo\t00040778\t\tvalid\n";
      }
    }
    const Result r = RunTool(dir, L"--in-process \"" + corpus.wstring() + L"\"");
    EXPECT_EQ(r.code, 1u) << r.out << r.err;
    const std::vector<std::string> listed = ListedLines(r.out);
    ASSERT_EQ(listed.size(), c.inputs.size()) << r.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const std::string start = "line " + std::to_string(2 + 2 * i) + ": inn \"" + c.inputs[i] + "\": ";
      EXPECT_EQ(listed[i].rfind(start + c.starts[i], 0), 0u) << listed[i];
      EXPECT_NE(listed[i].find("'Vrifax.dll'"), std::string::npos) << listed[i];
    }
    // Every OKPO record after each of them was checked, and valid.
    char total[128];
    std::snprintf(total, sizeof total, "\ntotal %14zu %9zu ", 2 * c.inputs.size(), c.inputs.size());
    EXPECT_NE(r.out.find(total), std::string::npos) << r.out;
  }
}

}  // namespace
