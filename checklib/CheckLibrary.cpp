// Loading the check library, its entry points by ordinal, the guarded call.
#include "checklib/CheckLibrary.h"

#include "checklib/EndingCalls.h"
#include "checklib/GuardedCall.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/SystemMessage.h"
#include "platform/WideText.h"

namespace {

// Returns the system's text for an error code, the file named where the
// text has an insert for it ("Bad EXE format for %1.").
std::wstring SystemReason(DWORD error, const std::wstring& libraryName) {
  std::wstring reason = ToWide(platform::SystemMessage(error));
  const auto insert = reason.find(L"%1");
  if (insert != std::wstring::npos) reason.replace(insert, 2, libraryName);
  return reason;
}

struct CallArguments {
  FARPROC entry;
  bool twoArguments;
  const char16_t* first;
  const char16_t* second;
  HMODULE held;  // the call's own reference to the library
  unsigned char result;
  bool returned;  // the entry point returned: a fault after it is the release's
};

// Only these run inside the guard frame: the library's code and the system
// calls that run it, nothing of the program's own that could raise.
// The call's own reference is released in the same frame once the entry
// point has returned: one guarded call per check, not two (each costs a
// query of the stack's guard page, a system call, most of a check under
// Wine).
void CallEntryPointThenRelease(void* context) {
  auto* call = static_cast<CallArguments*>(context);
  void* entry = reinterpret_cast<void*>(call->entry);
  if (call->twoArguments) {
    call->result = reinterpret_cast<TCheckTwo>(entry)(call->first, call->second);
  } else {
    call->result = reinterpret_cast<TCheckOne>(entry)(call->first);
  }
  call->returned = true;
  // A failure leaves nothing to do: the reference is the library's problem now.
  (void)FreeLibrary(call->held);
}

struct LoadArguments {
  const wchar_t* path;
  HMODULE library;
  DWORD error;
};

void LoadInGuard(void* context) {
  auto* load = static_cast<LoadArguments*>(context);
  load->library = LoadLibraryExW(load->path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  load->error = GetLastError();
}

void ReleaseInGuard(void* context) {
  // A failure leaves nothing to do: the reference is the library's problem now.
  (void)FreeLibrary(static_cast<HMODULE>(context));
}

// Returns whether module is still a loaded module (not one that went away).
bool StillLoaded(HMODULE module) {
  HMODULE found = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(module), &found) &&
         found == module;
}

// Releases a reference under the guard; returns false with *fault filled
// when the library's DllMain faulted.
bool ReleaseGuarded(HMODULE library, LibraryFault* fault) {
  fault->library = library;
  return CallGuarded(&ReleaseInGuard, library, fault);
}

// The release of a ModuleHandle of the check library: as
// ReleaseCheckLibrary, with nowhere to report a fault.
void ReleaseUnreported(HMODULE library) noexcept {
  try {
    if (!StillLoaded(library)) return;
    LibraryFault fault;
    (void)ReleaseGuarded(library, &fault);
  } catch (...) {
    // The guard could not be set up: the reference stays with the library.
  }
}

}  // namespace

std::wstring InCurrentDirectory(const std::wstring& name) {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0) throw EError(u"Cannot read the current directory");
    if (length < folder.size()) {
      folder.resize(length);
      break;
    }
    folder.resize(length);  // the size needed, terminator included
  }
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + name;
}

ModuleHandle LoadCheckLibrary(const std::wstring& path) {
  DWORD previousMode = 0;
  const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
  LoadArguments load{path.c_str(), nullptr, 0};
  LibraryFault fault;
  const bool returned = CallGuarded(&LoadInGuard, &load, &fault);
  if (modeSet) SetThreadErrorMode(previousMode, nullptr);  // back as it was
  if (!returned) throw ECheckLibraryFault(fault);  // the loader keeps what it loaded
  const DWORD error = load.error;
  if (!load.library) {
    const std::wstring name = platform::FileNameOf(path);
    throw EError(ToU16(L"Cannot load the check library \"" + name + L"\". " +
                       SystemReason(error, name)));
  }
  // Before any entry point runs: from here on, what would end the program
  // ends the call.
  (void)RedirectEndingCalls(load.library);
  return ModuleHandle(load.library, &ReleaseUnreported);
}

FARPROC FindEntryPoint(HMODULE library, CheckOrdinal ordinal, const std::wstring& libraryName) {
  const auto number = static_cast<WORD>(ordinal);
  FARPROC entry = GetProcAddress(library, MAKEINTRESOURCEA(number));
  if (entry) return entry;
  const DWORD error = GetLastError();
  throw EError(ToU16(L"The check library \"" + libraryName + L"\" has no entry point with ordinal " +
                     std::to_wstring(number) + L". " + SystemReason(error, libraryName)));
}

void ReleaseCheckLibrary(ModuleHandle& handle) {
  const HMODULE library = handle.Abandon();
  if (!library || !StillLoaded(library)) return;
  LibraryFault fault;
  if (!ReleaseGuarded(library, &fault)) throw ECheckLibraryFault(fault);
}

unsigned char CallCheck(FARPROC entry, bool twoArguments, const char16_t* first,
                        const char16_t* second, const std::wstring& libraryName) {
  // The call's own reference: a library that releases itself during the
  // call stays loaded until the call has returned.
  HMODULE held = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(entry)), &held)) {
    throw EError(ToU16(L"The check library \"" + libraryName +
                       L"\" is no longer loaded: it released itself"));
  }
  CallArguments call{entry, twoArguments, first, second, held, 0, false};
  LibraryFault fault;
  DescribeLibraryIn(held, libraryName, &fault);
  if (CallGuarded(&CallEntryPointThenRelease, &call, &fault)) return call.result;
  // The library's DllMain faulted in the release of the call's reference.
  if (call.returned) throw ECheckLibraryFault(fault);
  // Described while the library is surely still loaded.
  const ECheckLibraryFault raised(fault);
  LibraryFault releaseFault;
  (void)ReleaseGuarded(held, &releaseFault);  // the call's fault is the one reported
  throw raised;
}

namespace {

struct IntactCheck {
  const CountedString* text;
  bool intact;
};

void ReadWhetherIntact(void* context) {
  auto* check = static_cast<IntactCheck*>(context);
  // Still the block we allocated (not freed, whatever its bytes say), and
  // as we wrote it.
  check->intact = check->text->StillAllocated() && check->text->Intact();
}

}  // namespace

bool KeepsStringContract(CountedString& text) {
  if (!text.Block()) return true;
  // Read where a block the library freed may no longer be readable: a read
  // that faults ends under the guard frame, and the block is not ours.
  // (Asking the system first whether the block is readable cost a system
  // call per string, as much as the check itself under Wine.)
  IntactCheck check{&text, false};
  if (ReadGuarded(&ReadWhetherIntact, &check) && check.intact) return true;
  text.Abandon();
  return false;
}

std::u16string StringContractBroken(const std::wstring& libraryName) {
  return ToU16(L"The check library \"" + libraryName +
               L"\" broke the string contract: it freed or changed a string it was given. "
               L"The string is left allocated.");
}
