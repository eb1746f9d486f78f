// vrifax-run on Windows: a console program beside Tessarin.exe that runs
// the check library over a corpus through the window's own binding.
#include <windows.h>
#include <winver.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "checklib/CheckLibrary.h"
#include "checklib/LibraryFile.h"
#include "platform/Errors.h"
#include "platform/WideText.h"
#include "tools/vrifax-run/Generator.h"
#include "tools/vrifax-run/Identity.h"
#include "tools/vrifax-run/LibraryChecker.h"
#include "tools/vrifax-run/Tool.h"
#include "tools/vrifax-run/Worker.h"
#include "tools/vrifax-run/WorkerPool.h"

namespace {

constexpr wchar_t kLibraryName[] = L"Vrifax.dll";

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Returns the full path of a path the user gave, resolved against the
// current directory.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  return full.empty() ? path : full;
}

// Returns the file version of a file's version record ("a.b.c.d"), or
// kNoVersion when it has none.
std::string FileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return vrifax_run::kNoVersion;
  std::vector<unsigned char> record(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, record.data())) return vrifax_run::kNoVersion;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(record.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return vrifax_run::kNoVersion;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  if (info->dwSignature != 0xFEEF04BD) return vrifax_run::kNoVersion;
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

// Returns the path of this executable.
std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

// Names the library file at a full path: size, SHA-256, file version;
// false with *error when it cannot be read.
bool Identify(const std::wstring& full, vrifax_run::LibraryIdentity* identity, std::string* error) {
  std::ifstream file(std::filesystem::path(full), std::ios::binary);
  identity->path = WideToUtf8(full);
  if (!file.is_open() || !vrifax_run::HashStream(file, &identity->size, &identity->sha256)) {
    *error = "the check library \"" + identity->path + "\" cannot be read";
    return false;
  }
  identity->version = FileVersion(full);
  return true;
}

class WindowsSystem : public vrifax_run::System {
 public:
  WindowsSystem()
      : outConsole_(IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))),
        errConsole_(IsConsole(GetStdHandle(STD_ERROR_HANDLE))) {
    // UTF-8 bytes as written, no CR added: a pipe or a file gets exactly the report.
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
  }

  std::unique_ptr<std::istream> OpenCorpus(const std::string& path, std::string* error) override {
    if (path == "-") {
      (void)_setmode(_fileno(stdin), _O_BINARY);
      return std::make_unique<std::istream>(std::cin.rdbuf());
    }
    errno = 0;
    auto file = std::make_unique<std::ifstream>(std::filesystem::path(Utf8ToWide(path)), std::ios::binary);
    if (file->is_open()) return file;
    *error = errno ? std::strerror(errno) : "cannot be opened";
    return nullptr;
  }

  void Out(std::string_view text) override { Write(stdout, STD_OUTPUT_HANDLE, outConsole_, text); }
  void Err(std::string_view text) override { Write(stderr, STD_ERROR_HANDLE, errConsole_, text); }
  bool ErrIsTerminal() override { return errConsole_; }

  std::unique_ptr<vrifax_run::BatchChecker> OpenLibrary(const std::string& path, const vrifax_run::LibraryRun& how,
                                                        vrifax_run::LibraryIdentity* identity,
                                                        std::string* error) override {
    // As the window: the existence test, then the file it found by its full
    // path, loaded here or (again after the same test) in each worker.
    const std::wstring wanted = path.empty() ? std::wstring(kLibraryName) : Utf8ToWide(path);
    if (!LibraryFileExists(wanted.c_str())) {
      *error = path.empty() ? "no Vrifax.dll in the current directory" : "no check library at \"" + path + "\"";
      return nullptr;
    }
    const std::wstring full = path.empty() ? InCurrentDirectory(kLibraryName) : FullPath(wanted);
    if (!Identify(full, identity, error)) return nullptr;
    try {
      if (!how.inProcess) return std::make_unique<vrifax_run::WorkerPool>(full, how);
      return std::make_unique<vrifax_run::OneByOne>(
          std::make_unique<vrifax_run::LibraryChecker>(LoadCheckLibrary(full), full));
    } catch (const EError& e) {
      *error = vrifax_run::ToUtf8(e.Message());
    } catch (const vrifax_run::RunError& e) {
      *error = e.what();
    }
    return nullptr;
  }

  std::unique_ptr<std::ostream> CreateReport(const std::string& path, std::string* error) override {
    errno = 0;
    auto file = std::make_unique<std::ofstream>(std::filesystem::path(Utf8ToWide(path)), std::ios::binary | std::ios::trunc);
    if (file->is_open()) return file;
    *error = errno ? std::strerror(errno) : "cannot be created";
    return nullptr;
  }

  std::string ToolVersion() override { return FileVersion(OwnPath()); }

  double Seconds() override {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);  // neither fails on Windows XP and later
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
  }

  unsigned Processors() override {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);  // cannot fail
    return info.dwNumberOfProcessors;
  }

  std::uint64_t FreshSeed() override {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);  // never fails on Windows XP and later
    vrifax_run::Random mix(static_cast<std::uint64_t>(now.QuadPart) ^
                           (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40));
    return mix.Next();
  }

 private:
  // A console gets UTF-16 (its code page plays no part); anything else the
  // UTF-8 bytes.
  static void Write(std::FILE* stream, DWORD handleId, bool console, std::string_view text) {
    if (!console) {
      (void)std::fwrite(text.data(), 1, text.size(), stream);  // a closed pipe leaves nobody to tell
      return;
    }
    const std::wstring wide = Utf8ToWide(text);
    DWORD written = 0;
    (void)WriteConsoleW(GetStdHandle(handleId), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  bool outConsole_;
  bool errConsole_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], vrifax_run::kWorkerSwitch) == 0) return vrifax_run::RunWorker();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  WindowsSystem system;
  try {
    const int code = vrifax_run::RunTool(args, system);
    return std::fflush(stdout) == 0 ? code : vrifax_run::kExitUsage;
  } catch (const EError& e) {
    system.Err("vrifax-run: " + vrifax_run::ToUtf8(e.Message()) + "\n");
  } catch (const std::exception& e) {
    system.Err(std::string("vrifax-run: ") + e.what() + "\n");
  }
  return vrifax_run::kExitUsage;
}
