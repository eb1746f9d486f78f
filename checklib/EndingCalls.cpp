// The ending calls redirected in the check library's import tables, and
// ours that replace them: one row per function, with the family of modules
// that exports it.
#include "checklib/EndingCalls.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <type_traits>

#include "checklib/GuardedCall.h"

namespace {

enum class Family { CRuntime, System };

// The row of each function in kEndingCalls.
enum Ending : int {
  kAbort, kExit, kUnderscoreExit, kCapitalExit, kQuickExit, kRuntimeErrorExit, kAssert,
  kWideAssert, kTerminate, kInvalidParameter, kPuts, kWrite,
  kGetProcAddress, kExitProcess, kTerminateProcess, kExitThread, kFreeLibraryAndExitThread, kTerminateThread,
  kRtlExitUserProcess, kRtlExitUserThread, kNtTerminateProcess, kZwTerminateProcess,
  kNtTerminateThread, kZwTerminateThread,
  kEndingCount
};

// Where the original of each redirected function is kept, for calls made
// outside a guarded call (another thread, or after the call).
std::atomic<void*> g_originals[kEndingCount];

// The guarded call in progress: its thread and its fault.
std::atomic<DWORD> g_thread{0};
std::atomic<LibraryFault*> g_fault{nullptr};

// The SIGABRT of each C run-time that a redirected library imports.
using SignalHandler = void(__cdecl*)(int);
using SignalFunction = SignalHandler(__cdecl*)(int, SignalHandler);
SignalFunction g_signals[kMaxRuntimes];
std::atomic<int> g_signalCount{0};

// std::terminate's default handler names the exception's type in the next
// text it writes after this one.
bool g_typeFollows = false;

// Returns the fault to fill when the calling thread is inside a guarded
// call, else null.
LibraryFault* ActiveFault() {
  return GetCurrentThreadId() == g_thread.load() ? g_fault.load() : nullptr;
}

template <typename Function>
Function Original(Ending row) {
  return reinterpret_cast<Function>(g_originals[row].load());
}

// Copies a text the library hands to the function it calls, at most `most`
// characters. Read as the original would read it: a text that cannot be
// read faults here, inside the guarded call, as it would there.
template <typename Char, std::size_t N>
void CopyText(const Char* from, std::size_t most, wchar_t (&to)[N]) {
  std::size_t length = 0;
  while (from != nullptr && length + 1 < N && length < most && from[length] != 0) {
    to[length] = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(from[length]));
    ++length;
  }
  to[length] = L'\0';
}

// Ends the guarded call: the exception that the guard frame takes as the
// library's, with the caller's address in it.
[[noreturn]] void EndCall(LibraryFault* fault, const wchar_t* name, void* caller) {
  fault->endingCall = name;
  const ULONG_PTR at = reinterpret_cast<ULONG_PTR>(caller);
  RaiseException(kEndingCallCode, EXCEPTION_NONCONTINUABLE, 1, &at);
  __builtin_unreachable();  // a non-continuable exception does not come back
}

[[noreturn]] void EndCallWithCode(LibraryFault* fault, const wchar_t* name, unsigned long code,
                                  bool endsThread, void* caller) {
  fault->endingCallHasCode = true;
  fault->endingCode = code;
  fault->endsThread = endsThread;
  EndCall(fault, name, caller);
}

bool IsThisProcess(HANDLE process) {
  return process == nullptr || process == GetCurrentProcess() ||
         GetProcessId(process) == GetCurrentProcessId();
}

bool IsThisThread(HANDLE thread) {
  return thread == GetCurrentThread() || GetThreadId(thread) == GetCurrentThreadId();
}

// The C run-time's.

void __cdecl OurAbort() {
  if (LibraryFault* fault = ActiveFault()) EndCall(fault, L"abort", __builtin_return_address(0));
  Original<void(__cdecl*)()>(kAbort)();
}

// An ending call whose one argument is the exit code (or status).
#define EXIT_REPLACEMENT(convention, Code, function, row, text, endsThread)           \
  void convention function(Code code) {                                               \
    if (LibraryFault* fault = ActiveFault()) {                                        \
      EndCallWithCode(fault, text, static_cast<unsigned long>(code), endsThread,      \
                      __builtin_return_address(0));                                   \
    }                                                                                 \
    Original<void(convention*)(Code)>(row)(code);                                     \
  }
EXIT_REPLACEMENT(__cdecl, int, OurExit, kExit, L"exit", false)
EXIT_REPLACEMENT(__cdecl, int, OurUnderscoreExit, kUnderscoreExit, L"_exit", false)
EXIT_REPLACEMENT(__cdecl, int, OurCapitalExit, kCapitalExit, L"_Exit", false)
EXIT_REPLACEMENT(__cdecl, int, OurQuickExit, kQuickExit, L"quick_exit", false)
EXIT_REPLACEMENT(__cdecl, int, OurRuntimeErrorExit, kRuntimeErrorExit, L"_amsg_exit", false)

template <typename Char>
[[noreturn]] void EndCallByAssertion(LibraryFault* fault, const Char* expression, const Char* file,
                                     unsigned line, void* caller) {
  CopyText(expression, static_cast<std::size_t>(-1), fault->assertion);
  CopyText(file, static_cast<std::size_t>(-1), fault->assertionFile);
  fault->assertionLine = line;
  EndCall(fault, L"assert", caller);
}

void __cdecl OurAssert(const char* expression, const char* file, unsigned line) {
  if (LibraryFault* fault = ActiveFault()) {
    EndCallByAssertion(fault, expression, file, line, __builtin_return_address(0));
  }
  Original<void(__cdecl*)(const char*, const char*, unsigned)>(kAssert)(expression, file, line);
}

void __cdecl OurWideAssert(const wchar_t* expression, const wchar_t* file, unsigned line) {
  if (LibraryFault* fault = ActiveFault()) {
    EndCallByAssertion(fault, expression, file, line, __builtin_return_address(0));
  }
  Original<void(__cdecl*)(const wchar_t*, const wchar_t*, unsigned)>(kWideAssert)(expression, file,
                                                                                  line);
}

void __cdecl OurTerminate() {
  if (LibraryFault* fault = ActiveFault()) {
    fault->terminating = true;
    EndCall(fault, L"std::terminate", __builtin_return_address(0));
  }
  Original<void(__cdecl*)()>(kTerminate)();
}

void __cdecl OurInvalidParameter() {
  if (LibraryFault* fault = ActiveFault()) {
    EndCall(fault, L"_invalid_parameter_noinfo_noreturn", __builtin_return_address(0));
  }
  Original<void(__cdecl*)()>(kInvalidParameter)();
}

// Not ending calls: GCC's std::terminate handler says on the standard
// error, through fwrite and fputs, that it is terminating and after which
// exception, just before it calls abort. Both are passed on unchanged.
void WatchStandardError(const char* text, std::size_t length) {
  static constexpr wchar_t kTerminating[] = L"terminate called";
  static constexpr wchar_t kAfter[] = L"terminate called after throwing an instance of '";
  if (text == nullptr || length == 0 || (!g_typeFollows && text[0] != 't')) return;
  LibraryFault* fault = ActiveFault();
  if (fault == nullptr) return;
  wchar_t said[std::size(kAfter)];
  CopyText(text, length, said);
  if (g_typeFollows) {
    CopyText(text, length, fault->terminateType);
    g_typeFollows = false;
  } else if (std::wcsncmp(said, kTerminating, std::size(kTerminating) - 1) == 0) {
    fault->terminating = true;
    g_typeFollows = std::wcscmp(said, kAfter) == 0;
  }
}

int __cdecl OurPuts(const char* text, FILE* stream) {
  WatchStandardError(text, static_cast<std::size_t>(-1));  // up to its end
  return Original<int(__cdecl*)(const char*, FILE*)>(kPuts)(text, stream);
}

std::size_t __cdecl OurWrite(const void* data, std::size_t size, std::size_t count, FILE* stream) {
  WatchStandardError(static_cast<const char*>(data), size * count);
  return Original<std::size_t(__cdecl*)(const void*, std::size_t, std::size_t, FILE*)>(kWrite)(
      data, size, count, stream);
}

// The SIGABRT handler of a guarded call: the run-time's own abort.
void __cdecl OnAbortSignal(int) {
  if (LibraryFault* fault = ActiveFault()) {
    EndCall(fault, L"abort (SIGABRT)", __builtin_return_address(0));
  }
  _exit(3);  // what the run-time would have done: no handler of ours is due here
}

// The system's.

EXIT_REPLACEMENT(WINAPI, UINT, OurExitProcess, kExitProcess, L"ExitProcess", false)

BOOL WINAPI OurTerminateProcess(HANDLE process, UINT code) {
  if (LibraryFault* fault = ActiveFault(); fault != nullptr && IsThisProcess(process)) {
    EndCallWithCode(fault, L"TerminateProcess", code, false, __builtin_return_address(0));
  }
  return Original<BOOL(WINAPI*)(HANDLE, UINT)>(kTerminateProcess)(process, code);
}

EXIT_REPLACEMENT(WINAPI, DWORD, OurExitThread, kExitThread, L"ExitThread", true)

void WINAPI OurFreeLibraryAndExitThread(HMODULE module, DWORD code) {
  // The module is left loaded: it may be the library, still on the stack.
  if (LibraryFault* fault = ActiveFault()) {
    EndCallWithCode(fault, L"FreeLibraryAndExitThread", code, true, __builtin_return_address(0));
  }
  Original<void(WINAPI*)(HMODULE, DWORD)>(kFreeLibraryAndExitThread)(module, code);
}

BOOL WINAPI OurTerminateThread(HANDLE thread, DWORD code) {
  if (LibraryFault* fault = ActiveFault(); fault != nullptr && IsThisThread(thread)) {
    EndCallWithCode(fault, L"TerminateThread", code, true, __builtin_return_address(0));
  }
  return Original<BOOL(WINAPI*)(HANDLE, DWORD)>(kTerminateThread)(thread, code);
}

EXIT_REPLACEMENT(WINAPI, LONG, OurRtlExitUserProcess, kRtlExitUserProcess, L"RtlExitUserProcess",
                 false)
EXIT_REPLACEMENT(WINAPI, LONG, OurRtlExitUserThread, kRtlExitUserThread, L"RtlExitUserThread", true)
#undef EXIT_REPLACEMENT

#define NT_TERMINATE_REPLACEMENT(function, row, text, isOurs, endsThread)                    \
  LONG WINAPI function(HANDLE handle, LONG status) {                                         \
    if (LibraryFault* fault = ActiveFault(); fault != nullptr && isOurs(handle)) {           \
      EndCallWithCode(fault, text, static_cast<unsigned long>(status), endsThread,           \
                      __builtin_return_address(0));                                          \
    }                                                                                        \
    return Original<LONG(WINAPI*)(HANDLE, LONG)>(row)(handle, status);                       \
  }
NT_TERMINATE_REPLACEMENT(OurNtTerminateProcess, kNtTerminateProcess, L"NtTerminateProcess",
                         IsThisProcess, false)
NT_TERMINATE_REPLACEMENT(OurZwTerminateProcess, kZwTerminateProcess, L"ZwTerminateProcess",
                         IsThisProcess, false)
NT_TERMINATE_REPLACEMENT(OurNtTerminateThread, kNtTerminateThread, L"NtTerminateThread",
                         IsThisThread, true)
NT_TERMINATE_REPLACEMENT(OurZwTerminateThread, kZwTerminateThread, L"ZwTerminateThread",
                         IsThisThread, true)
#undef NT_TERMINATE_REPLACEMENT

// Defined below, beside the lookup by name it shares.
FARPROC WINAPI OurGetProcAddress(HMODULE module, LPCSTR name);

struct EndingCallRow {
  Family family;
  const char* name;  // as the module exports it
  void* ours;
};

template <typename Function>
void* Ours(Function function) {
  return reinterpret_cast<void*>(function);
}

// In the order of Ending.
const EndingCallRow kEndingCalls[kEndingCount] = {
    {Family::CRuntime, "abort", Ours(&OurAbort)},
    {Family::CRuntime, "exit", Ours(&OurExit)},
    {Family::CRuntime, "_exit", Ours(&OurUnderscoreExit)},
    {Family::CRuntime, "_Exit", Ours(&OurCapitalExit)},
    {Family::CRuntime, "quick_exit", Ours(&OurQuickExit)},
    {Family::CRuntime, "_amsg_exit", Ours(&OurRuntimeErrorExit)},
    {Family::CRuntime, "_assert", Ours(&OurAssert)},
    {Family::CRuntime, "_wassert", Ours(&OurWideAssert)},
    {Family::CRuntime, "terminate", Ours(&OurTerminate)},
    {Family::CRuntime, "_invalid_parameter_noinfo_noreturn", Ours(&OurInvalidParameter)},
    {Family::CRuntime, "fputs", Ours(&OurPuts)},
    {Family::CRuntime, "fwrite", Ours(&OurWrite)},
    {Family::System, "GetProcAddress", Ours(&OurGetProcAddress)},
    {Family::System, "ExitProcess", Ours(&OurExitProcess)},
    {Family::System, "TerminateProcess", Ours(&OurTerminateProcess)},
    {Family::System, "ExitThread", Ours(&OurExitThread)},
    {Family::System, "FreeLibraryAndExitThread", Ours(&OurFreeLibraryAndExitThread)},
    {Family::System, "TerminateThread", Ours(&OurTerminateThread)},
    {Family::System, "RtlExitUserProcess", Ours(&OurRtlExitUserProcess)},
    {Family::System, "RtlExitUserThread", Ours(&OurRtlExitUserThread)},
    {Family::System, "NtTerminateProcess", Ours(&OurNtTerminateProcess)},
    {Family::System, "ZwTerminateProcess", Ours(&OurZwTerminateProcess)},
    {Family::System, "NtTerminateThread", Ours(&OurNtTerminateThread)},
    {Family::System, "ZwTerminateThread", Ours(&OurZwTerminateThread)},
};

bool StartsWithNoCase(const char* text, const char* start) {
  return _strnicmp(text, start, std::strlen(start)) == 0;
}

// Returns the family of the modules whose ending calls are redirected, or
// false for any other module.
bool FamilyOf(const char* module, Family* family) {
  for (const char* runtime : {"msvcr", "ucrtbase", "api-ms-win-crt-"}) {
    if (StartsWithNoCase(module, runtime)) {
      *family = Family::CRuntime;
      return true;
    }
  }
  for (const char* system : {"kernel32.", "kernelbase.", "ntdll.", "api-ms-win-core-processthreads-"}) {
    if (StartsWithNoCase(module, system)) {
      *family = Family::System;
      return true;
    }
  }
  return false;
}

// Returns the module by that name, pinned: the originals and SIGABRT of
// a run-time must outlive a library that was its only user.
HMODULE PinnedModule(const char* name, bool loadIt) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module) && loadIt) {
    if (LoadLibraryA(name)) (void)GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module);
  }
  return module;
}

void RememberSignal(HMODULE runtime) {
  auto signal = reinterpret_cast<SignalFunction>(
      reinterpret_cast<void*>(GetProcAddress(runtime, "signal")));
  if (!signal) return;
  const int count = g_signalCount.load();
  for (int i = 0; i < count; ++i) {
    if (g_signals[i] == signal) return;
  }
  if (count == kMaxRuntimes) return;
  g_signals[count] = signal;
  g_signalCount.store(count + 1);
}

// The loaded image of the library, read within its bounds.
class Image {
 public:
  explicit Image(HMODULE module) : base_(reinterpret_cast<unsigned char*>(module)) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) {
      return;
    }
    nt_ = nt;
    size_ = nt->OptionalHeader.SizeOfImage;
  }

  // Returns the data directory's place and size, or null.
  const unsigned char* Directory(int entry, DWORD* size) const {
    if (!nt_ || static_cast<DWORD>(entry) >= nt_->OptionalHeader.NumberOfRvaAndSizes) {
      return nullptr;
    }
    const IMAGE_DATA_DIRECTORY& directory = nt_->OptionalHeader.DataDirectory[entry];
    *size = directory.Size;
    return At(directory.VirtualAddress, directory.Size);
  }

  // Returns base + rva when [rva, rva + bytes) lies in the image, else null.
  unsigned char* At(DWORD rva, std::size_t bytes) const {
    if (rva == 0 || rva >= size_ || bytes > size_ - rva) return nullptr;
    return base_ + rva;
  }

  // Returns the zero-terminated text at rva when all of it lies in the image.
  const char* Text(DWORD rva) const {
    const auto* text = reinterpret_cast<const char*>(At(rva, 1));
    if (!text || !std::memchr(text, 0, size_ - rva)) return nullptr;
    return text;
  }

  // Returns an address field of a delay-load descriptor as an rva: old
  // descriptors hold addresses, relocated with the image.
  DWORD RvaOf(DWORD field, bool rvaBased) const {
    return rvaBased ? field : field - static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(base_));
  }

 private:
  unsigned char* base_;
  const IMAGE_NT_HEADERS* nt_ = nullptr;
  DWORD size_ = 0;
};

int RowNamed(Family family, const char* name) {
  for (int row = 0; row < kEndingCount; ++row) {
    if (kEndingCalls[row].family == family && std::strcmp(kEndingCalls[row].name, name) == 0) {
      return row;
    }
  }
  return -1;
}

// An import slot known only by the address it holds (an import by ordinal,
// or a table without names): the row whose function the module exports there.
int RowAt(Family family, HMODULE module, void* address) {
  if (!module) return -1;
  for (int row = 0; row < kEndingCount; ++row) {
    if (kEndingCalls[row].family != family) continue;
    if (reinterpret_cast<void*>(GetProcAddress(module, kEndingCalls[row].name)) == address) {
      return row;
    }
  }
  return -1;
}

// The family of a loaded module, by its file name.
bool FamilyOfModule(HMODULE module, Family* family) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const char* name = path + length;
  while (name > path && name[-1] != '\\' && name[-1] != '/') --name;
  return FamilyOf(name, family);
}

// Not an ending call: a library, or the run-time linked into it, may look
// an ending call up by name at run time (MinGW's i386 run-time finds the
// C run-time's _wassert so, at the first failed assertion). It gets ours,
// with the original kept for calls outside a guarded call.
FARPROC WINAPI OurGetProcAddress(HMODULE module, LPCSTR name) {
  const FARPROC found = Original<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(kGetProcAddress)(module, name);
  if (found == nullptr || IS_INTRESOURCE(name)) return found;
  Family family;
  if (!FamilyOfModule(module, &family)) return found;
  const int row = RowNamed(family, name);
  if (row < 0 || row == kGetProcAddress) return found;
  void* expected = nullptr;
  (void)g_originals[row].compare_exchange_strong(expected, reinterpret_cast<void*>(found));
  return reinterpret_cast<FARPROC>(kEndingCalls[row].ours);
}

// Points the slot at our replacement of row; original is what a call
// outside a guarded call goes to.
bool Redirect(void** slot, int row, void* original) {
  void* ours = kEndingCalls[row].ours;
  if (*slot == ours) return false;
  if (original && original != ours) g_originals[row].store(original);
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
  *slot = ours;
  (void)VirtualProtect(slot, sizeof *slot, protection, &protection);  // back as it was
  return true;
}

// The ordinary import tables: the slots hold the functions themselves.
int RedirectImports(const Image& image) {
  DWORD size = 0;
  const auto* descriptor =
      reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
  int changed = 0;
  for (; descriptor && descriptor->Name != 0; ++descriptor) {
    const char* moduleName = image.Text(descriptor->Name);
    Family family;
    if (!moduleName || !FamilyOf(moduleName, &family)) continue;
    const HMODULE module = PinnedModule(moduleName, false);
    if (module && family == Family::CRuntime) RememberSignal(module);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(image.At(descriptor->FirstThunk, sizeof(IMAGE_THUNK_DATA)));
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        image.At(descriptor->OriginalFirstThunk, sizeof(IMAGE_THUNK_DATA)));
    for (std::size_t i = 0; slots && slots[i].u1.Function != 0; ++i) {
      void** slot = reinterpret_cast<void**>(&slots[i].u1.Function);
      int row = -1;
      const bool byName =
          names && names[i].u1.AddressOfData != 0 && !IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal);
      if (byName) {
        const char* name = image.Text(static_cast<DWORD>(names[i].u1.AddressOfData) +
                                      offsetof(IMAGE_IMPORT_BY_NAME, Name));
        if (name) row = RowNamed(family, name);
      } else {
        // Asks the module for each row's address: only for slots without a name.
        row = RowAt(family, module, *slot);
      }
      if (row >= 0 && Redirect(slot, row, *slot)) ++changed;
    }
  }
  return changed;
}

// The delay-load tables: until the first call a slot holds the library's
// own loader stub, so it is known by its name, and the original is the
// export itself.
int RedirectDelayLoads(const Image& image) {
  DWORD size = 0;
  const auto* descriptor = reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*>(
      image.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, &size));
  int changed = 0;
  for (; descriptor && descriptor->DllNameRVA != 0; ++descriptor) {
    const bool rvaBased = descriptor->Attributes.RvaBased != 0;
    const char* moduleName = image.Text(image.RvaOf(descriptor->DllNameRVA, rvaBased));
    Family family;
    if (!moduleName || !FamilyOf(moduleName, &family)) continue;
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(
        image.At(image.RvaOf(descriptor->ImportAddressTableRVA, rvaBased), sizeof(IMAGE_THUNK_DATA)));
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        image.At(image.RvaOf(descriptor->ImportNameTableRVA, rvaBased), sizeof(IMAGE_THUNK_DATA)));
    HMODULE module = nullptr;
    for (std::size_t i = 0; slots && names && names[i].u1.AddressOfData != 0; ++i) {
      if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
      const char* name = image.Text(image.RvaOf(static_cast<DWORD>(names[i].u1.AddressOfData), rvaBased) +
                                    offsetof(IMAGE_IMPORT_BY_NAME, Name));
      const int row = name ? RowNamed(family, name) : -1;
      if (row < 0) continue;
      if (!module) {
        module = PinnedModule(moduleName, true);
        if (module && family == Family::CRuntime) RememberSignal(module);
      }
      void* original = module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
      if (Redirect(reinterpret_cast<void**>(&slots[i].u1.Function), row, original)) ++changed;
    }
  }
  return changed;
}

}  // namespace

int RedirectEndingCalls(HMODULE library) {
  const Image image(library);
  return RedirectImports(image) + RedirectDelayLoads(image);
}

EndingCallsScope::EndingCallsScope(LibraryFault* fault)
    : outerThread_(g_thread.load()), outerFault_(g_fault.load()) {
  g_fault.store(fault);
  g_thread.store(GetCurrentThreadId());
  g_typeFollows = false;
  runtimes_ = g_signalCount.load();
  for (int i = 0; i < runtimes_; ++i) outerHandlers_[i] = g_signals[i](SIGABRT, &OnAbortSignal);
}

EndingCallsScope::~EndingCallsScope() {
  for (int i = runtimes_; i-- > 0;) {
    // SIG_ERR means the handler could not be set: nothing of ours to take back.
    if (outerHandlers_[i] != SIG_ERR) (void)g_signals[i](SIGABRT, outerHandlers_[i]);
  }
  g_thread.store(outerThread_);
  g_fault.store(outerFault_);
}
