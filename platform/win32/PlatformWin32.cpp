// Win32 implementation of the platform layer: the one the program ships with.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/OwnedHandle.h"
#include "platform/Platform.h"
#include "platform/ReadAll.h"
#include "platform/SystemMessage.h"

namespace platform {
namespace {

std::u16string g_exeDirOverride;

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A file opened for reading: a failed close loses nothing.
struct FileTraits {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { CloseHandle(h); }
};
using FileHandle = OwnedHandle<FileTraits>;

// A directory search: nothing to do when closing it fails.
struct FindTraits {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { FindClose(h); }
};
using FindHandle = OwnedHandle<FindTraits>;

// Returns true for the errors that mean "there is no such file".
bool MeansNoFile(DWORD err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME ||
         err == ERROR_BAD_NETPATH || err == ERROR_BAD_PATHNAME;
}

// Returns the full path of path (or path itself when it cannot be made full).
std::u16string FullPath(const std::u16string& path) {
  const DWORD need = GetFullPathNameW(W(path), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::u16string full(need, u'\0');
  const DWORD got = GetFullPathNameW(W(path), need, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
  if (got == 0 || got >= need) return path;
  full.resize(got);
  return full;
}

[[noreturn]] void ThrowCannotOpen(const std::u16string& path, DWORD err) {
  throw EError(FormatText(u"Cannot open file \"%s\". %s", {FullPath(path), SystemMessage(err)}));
}

}  // namespace

std::u16string SystemMessage(DWORD err) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
      0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  if (n == 0 || !buf) {
    const std::string number = std::to_string(err);
    return u"System error " + std::u16string(number.begin(), number.end()) + u".";
  }
  std::u16string text(reinterpret_cast<const char16_t*>(buf), n);
  LocalFree(buf);  // returns null on success; nothing to do otherwise
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return text;
}

bool ReadWholeFile(const std::u16string& path, FileContent& content, bool roomToWiden) {
  content.units.clear();
  content.size = 0;
  content.offset = 0;
  const DWORD attrs = GetFileAttributesW(W(path));
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    if (MeansNoFile(GetLastError())) return false;
  } else if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    return false;
  }
  // Others may read the file while we do, but not write it.
  FileHandle file(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (MeansNoFile(err)) return false;  // gone since the attribute test
    ThrowCannotOpen(path, err);
  }
  LARGE_INTEGER size;
  const std::size_t expected =
      GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
  ReadAll(content, expected, roomToWiden, [&](char* at, std::size_t room) {
    const DWORD ask = room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!ReadFile(file.get(), at, ask, &got, nullptr)) ThrowCannotOpen(path, GetLastError());
    return static_cast<std::size_t>(got);
  });
  return true;
}

void SearchDirectory(const std::u16string& pattern, const std::function<void(const FoundEntry&)>& onEntry) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(W(pattern), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return;  // no folder or no match: nothing found
  do {
    FoundEntry found;
    found.name = reinterpret_cast<const char16_t*>(data.cFileName);
    found.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    found.system = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    onEntry(found);
  } while (FindNextFileW(find.get(), &data));  // false: no more names (or a failure, which ends the search too)
}


namespace {

// The lead-byte ranges of the ANSI code page; none on single-byte pages.
struct LeadBytes {
  bool any = false;
  bool lead[256] = {};
};

const LeadBytes& AnsiLeadBytes() {
  static const LeadBytes table = [] {
    LeadBytes t;
    CPINFO info{};
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return t;
    for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2) {
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) t.lead[b] = t.any = true;
    }
    return t;
  }();
  return table;
}

// Returns where a piece of data[from, size) of about `want` bytes may end
// without splitting a character: anywhere on single-byte pages; else after
// the last line feed in the piece (never part of a double-byte character),
// or, in a piece without one, after the last whole pair or single byte.
std::size_t PieceEnd(const unsigned char* data, std::size_t from, std::size_t size, std::size_t want) {
  if (size - from <= want) return size;
  const std::size_t limit = from + want;
  const LeadBytes& leads = AnsiLeadBytes();
  if (!leads.any) return limit;
  for (std::size_t i = limit; i > from; --i)
    if (data[i - 1] == '\n') return i;
  std::size_t i = from;
  while (i < limit) i += leads.lead[data[i]] ? 2 : 1;
  return i < size ? i : size;
}

}  // namespace

std::size_t DecodeAnsiInto(const char* data, std::size_t size, char16_t* out) {
  // In pieces through a buffer of its own: the system's conversion takes
  // no overlapping buffers, and a piece decodes to no more units than it
  // has bytes, so each copy lands on bytes already decoded.
  constexpr std::size_t kPiece = 65536;
  std::vector<wchar_t> piece(kPiece + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t written = 0;
  for (std::size_t from = 0; from < size;) {
    const std::size_t to = PieceEnd(bytes, from, size, kPiece);
    const int got = MultiByteToWideChar(CP_ACP, 0, data + from, static_cast<int>(to - from), piece.data(),
                                        static_cast<int>(kPiece + 1));
    if (got > 0) {
      std::memmove(out + written, piece.data(), static_cast<std::size_t>(got) * sizeof(char16_t));
      written += static_cast<std::size_t>(got);
    }
    from = to;
  }
  return written;
}

std::u16string DecodeAnsi(const char* data, std::size_t size) {
  std::u16string out(size, u'\0');  // at most one unit per byte
  if (size) out.resize(DecodeAnsiInto(data, size, &out[0]));
  return out;
}

void UpperCaseInPlace(char16_t* text, std::size_t length) {
  while (length > 0) {
    const DWORD chunk = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
    CharUpperBuffW(reinterpret_cast<wchar_t*>(text), chunk);  // returns the count processed, always chunk
    text += chunk;
    length -= chunk;
  }
}

std::u16string ExecutableDirectory() {
  if (!g_exeDirOverride.empty()) return g_exeDirOverride;
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(&path[0]), static_cast<DWORD>(path.size()));
    if (got == 0) return u".\\";  // cannot happen for the running module; the current folder stands in
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
  path.erase(path.rfind(u'\\') + 1);
  return path;
}

void SetExecutableDirectoryForTesting(const std::u16string& dir) { g_exeDirOverride = dir; }

}  // namespace platform
