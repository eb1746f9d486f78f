// The help viewer's stand-in (see ViewerStandIn.h).
#include "ViewerStandIn.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Driver.h"

namespace e2e {

namespace {

// Reads the UTF-16 lines that the recording program appended to the log.
std::vector<std::wstring> ReadLines(const std::wstring& path) {
  // A missing file yields no lines. An odd trailing byte is dropped, since only whole 2-byte units
  // are copied. Only L'\n' splits lines, so any L'\r' stays at the end of a line.
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
  std::vector<std::wstring> lines;
  std::wstringstream stream(text);
  for (std::wstring line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// The system viewer is moved aside before the recorder is copied in, and the destructor moves it
// back only if moved_ is set.
ViewerStandIn::ViewerStandIn(const std::wstring& programDir) : log_(programDir + L"\\viewer.log") {
  wchar_t windows[MAX_PATH] = {};
  if (GetWindowsDirectoryW(windows, MAX_PATH) == 0) Fail(L"GetWindowsDirectoryW failed");
  systemViewer_ = std::wstring(windows) + L"\\hh.exe";
  aside_ = systemViewer_ + L".e2e-aside";
  moved_ = MoveFileExW(systemViewer_.c_str(), aside_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!moved_) Fail(L"cannot move the prefix's hh.exe aside");
  const std::wstring recorder = FixtureDir() + L"\\hh.exe";
  if (!CopyFileW(recorder.c_str(), (programDir + L"\\hh.exe").c_str(), FALSE))
    Fail(L"cannot copy " + recorder + L" to " + programDir);
  // The log is deleted first, so record numbering starts at zero to match taken_.
  DeleteFileW(log_.c_str());  // absent is fine
  if (!SetEnvironmentVariableW(L"TESSARIN_E2E_LOG", log_.c_str()))
    Fail(L"SetEnvironmentVariableW failed");
}

ViewerStandIn::~ViewerStandIn() {
  SetEnvironmentVariableW(L"TESSARIN_E2E_LOG", nullptr);  // removal cannot fail usefully
  if (moved_) MoveFileExW(aside_.c_str(), systemViewer_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Each poll rereads the whole log. The call waits until record taken_ has both of its lines, then
// returns the arguments from its command-line line and advances; with taken_ = 1 it needs 4 lines
// and uses lines[2].
std::wstring ViewerStandIn::NextArguments(unsigned timeoutMs) {
  std::vector<std::wstring> lines;
  // A record is two lines: the command line and the current directory.
  const bool came = Eventually([&] {
    lines = ReadLines(log_);
    return lines.size() >= 2 * (taken_ + 1);
  }, timeoutMs);
  if (!came) Fail(L"the viewer was not started (" + std::to_wstring(taken_) + L" starts so far)");
  return ArgumentsOf(lines[2 * taken_++]);
}

// A quoted name ends after its closing quote and an unquoted one at the first space; the spaces
// after it are skipped. So "\"C:\\w\\hh.exe\"  HelpTessarin.chm" gives "HelpTessarin.chm", while
// "hh.exe" alone or an unclosed quote gives "".
std::wstring ArgumentsOf(const std::wstring& commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    i = commandLine.find(L'"', 1);
    i = i == std::wstring::npos ? commandLine.size() : i + 1;
  } else {
    i = commandLine.find(L' ');
    if (i == std::wstring::npos) i = commandLine.size();
  }
  while (i < commandLine.size() && commandLine[i] == L' ') ++i;
  return commandLine.substr(i);
}

}  // namespace e2e
