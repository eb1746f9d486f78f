// vrifax-run.exe as a process for the tests: started in a folder of its
// own with the arguments given, its standard output read through a pipe,
// its standard error kept in a file of that folder, its exit code looked at;
// and the corpus of agreeing records with bad inputs where a test wants them.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  DWORD code = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Owns a handle; closes it on every path.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Starts vrifax-run.exe of `dir` there with the arguments; returns its exit
// code and what it wrote. Standard error goes to a file, so neither stream
// can block the other.
inline Result RunTool(const fs::path& dir, const std::wstring& arguments) {
  Result result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle readEnd, writeEnd, errFile;
  if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) return ADD_FAILURE() << "CreatePipe", result;
  SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);  // ours only; failure shows as a hang below
  const fs::path errPath = dir / "stderr.txt";
  errFile.h = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (errFile.h == INVALID_HANDLE_VALUE) return ADD_FAILURE() << "stderr file", result;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd.h;
  startup.hStdError = errFile.h;
  std::wstring command = L"\"" + (dir / L"vrifax-run.exe").wstring() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &startup,
                      &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return result;
  }
  Handle processHandle{process.hProcess}, threadHandle{process.hThread};
  CloseHandle(writeEnd.h);  // the child holds its own copy; the pipe ends when it exits
  writeEnd.h = nullptr;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd.h, buffer, sizeof buffer, &got, nullptr) && got > 0) result.out.append(buffer, got);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  GetExitCodeProcess(process.hProcess, &result.code);
  CloseHandle(errFile.h);
  errFile.h = nullptr;
  result.err = ReadWhole(errPath);
  return result;
}

// Writes a corpus of `records` agreeing records of the kinds every fixture
// answers valid, with the INN "0000000000" (which the exitprocess and hang
// fixtures are made to end on, and every INN fixture faults on) at the
// given lines; returns its path.
inline fs::path BadInputCorpus(const fs::path& dir, std::size_t records, const std::vector<std::size_t>& badLines) {
  const fs::path path = dir / L"bad-inputs.tsv";
  std::ofstream corpus(path, std::ios::binary);
  corpus << "kind\tvalue\tsecond\texpected\n";
  const char* const good[] = {"okpo\t00040778\t\tvalid\n", "ogrn\t1027700132195\t\tvalid\n",
                              "ks\t30101810400000000225\t044525225\tvalid\n", "egn\t7523169263\t\tvalid\n"};
  for (std::size_t line = 2; line < records + 2; ++line) {
    const bool bad = std::find(badLines.begin(), badLines.end(), line) != badLines.end();
    corpus << (bad ? "inn\t0000000000\t\tvalid\n" : good[line % 4]);
  }
  return path;
}

}  // namespace
