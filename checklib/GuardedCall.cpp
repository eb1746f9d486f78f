// The guarded call: the call into the check library runs inside a guard
// frame of ours (GuardFrame.h) that the dispatcher reaches only for an
// exception the library leaves unhandled; the floating-point state is saved
// and restored around it, and after a stack overflow the thread's guard
// page is put back, so the next overflow is reported alike.
#include "checklib/GuardedCall.h"

#include <cxxabi.h>
#include <unwind.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "checklib/EndingCalls.h"
#include "checklib/FloatingPointState.h"
#include "checklib/GuardFrame.h"
#include "checklib/StackGuard.h"
#include "platform/FileName.h"

namespace {

// GCC's C++ exceptions on SEH targets: the throw. Its one parameter is the
// unwind header inside the library's exception object.
constexpr DWORD kGccThrow = 0x20474343;

struct FaultKind {
  DWORD code;
  const wchar_t* text;
};

constexpr FaultKind kFaultKinds[] = {
    {EXCEPTION_ACCESS_VIOLATION, L"Access violation"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, L"Division by zero"},
    {EXCEPTION_INT_OVERFLOW, L"Integer overflow"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, L"Floating point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, L"Invalid floating point operation"},
    {EXCEPTION_FLT_OVERFLOW, L"Floating point overflow"},
    {EXCEPTION_FLT_UNDERFLOW, L"Floating point underflow"},
    {EXCEPTION_FLT_STACK_CHECK, L"Floating point stack check"},
    {EXCEPTION_STACK_OVERFLOW, L"Stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, L"Illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, L"Privileged instruction"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, L"Array bounds exceeded"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, L"Data type misalignment"},
    {EXCEPTION_BREAKPOINT, L"Breakpoint"},
    {STATUS_GUARD_PAGE_VIOLATION, L"Guard page violation"},
    {kGccThrow, L"C++ exception"},
};

// The Itanium C++ ABI's header that GCC's run-time puts in front of the
// unwind header of every exception object; only the type is read.
struct GccExceptionHeader {
  const std::type_info* exceptionType;
  void (*exceptionDestructor)(void*);
  void (*unexpectedHandler)();
  void (*terminateHandler)();
  GccExceptionHeader* nextException;
  int handlerCount;
  int handlerSwitchValue;
  const unsigned char* actionRecord;
  const unsigned char* languageSpecificData;
  std::uintptr_t catchTemp;
  void* adjustedPtr;
  _Unwind_Exception unwindHeader;
};

// "GNUCC++\0": an exception object of GCC's C++ run-time (not a dependent one).
constexpr std::uint64_t kGccPrimaryClass = 0x474E5543432B2B00ull;

std::wstring HexAddress(const void* address) {
  wchar_t text[2 * sizeof(void*) + 1];
  std::swprintf(text, sizeof text / sizeof text[0], L"%0*llX",
                static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(address)));
  return text;
}

std::wstring FaultName(DWORD code) {
  for (const FaultKind& kind : kFaultKinds) {
    if (kind.code == code) return kind.text;
  }
  wchar_t text[40];
  std::swprintf(text, sizeof text / sizeof text[0], L"External exception %08lX",
                static_cast<unsigned long>(code));
  return text;
}

std::wstring AccessKind(ULONG_PTR kind) {
  switch (kind) {
    case 0: return L"Read";
    case 1: return L"Write";
    case 8: return L"Execution";
    default: return L"Access";
  }
}

std::wstring FileNameOfModule(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  return platform::FileNameOf(std::wstring(path, length));
}

// Returns whether address lies in the image of module (and the module is
// loaded).
bool InModule(const void* address, HMODULE module) {
  HMODULE found = nullptr;
  return module != nullptr &&
         GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &found) &&
         found == module;
}

// Reads a pointer at address when it can be read.
bool ReadPointer(const void* address, const void** value) {
  if (!MemoryReadable(address, sizeof(void*))) return false;
  std::memcpy(value, address, sizeof(void*));
  return true;
}

// Copies the mangled type name of a GCC C++ exception object into
// fault->cppType, reading only what is readable and only from the
// library's own image (the type information of its exception).
void RecordCppType(const EXCEPTION_RECORD& record, LibraryFault* fault) {
  if (record.NumberParameters < 1 || fault->library == nullptr) return;
  const auto* unwind = reinterpret_cast<const unsigned char*>(record.ExceptionInformation[0]);
  std::uint64_t exceptionClass = 0;
  if (!MemoryReadable(unwind, sizeof exceptionClass)) return;
  std::memcpy(&exceptionClass, unwind, sizeof exceptionClass);
  if (exceptionClass != kGccPrimaryClass) return;
  const void* type = nullptr;
  const unsigned char* header = unwind - offsetof(GccExceptionHeader, unwindHeader);
  if (!ReadPointer(header + offsetof(GccExceptionHeader, exceptionType), &type)) return;
  if (!InModule(type, fault->library)) return;
  // std::type_info: a virtual table pointer, then the name.
  const void* name = nullptr;
  if (!ReadPointer(static_cast<const unsigned char*>(type) + sizeof(void*), &name)) return;
  const char* text = static_cast<const char*>(name);
  std::size_t length = 0;
  while (length + 1 < sizeof fault->cppType && MemoryReadable(text + length, 1) &&
         InModule(text + length, fault->library) && text[length] != '\0') {
    fault->cppType[length] = text[length];
    ++length;
  }
  fault->cppType[length] = '\0';
  if (length + 1 == sizeof fault->cppType) fault->cppType[0] = '\0';  // too long to be a name
}

// Returns the readable name of a mangled C++ type name (GCC marks types
// local to a unit with a leading '*').
std::wstring ReadableType(const char* mangled) {
  if (*mangled == '*') ++mangled;
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const std::string name = status == 0 && readable != nullptr ? readable : mangled;
  std::free(readable);
  return std::wstring(name.begin(), name.end());
}

}  // namespace

namespace {

// Returns whether every page of [address, address + size) is committed,
// no guard page, and has one of the protections given.
bool MemoryAllows(const void* address, std::size_t size, DWORD protections) {
  const auto* at = static_cast<const unsigned char*>(address);
  const unsigned char* end = at + size;
  if (at == nullptr || end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQuery(at, &region, sizeof region)) return false;
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0 ||
        (region.Protect & protections) == 0) {
      return false;
    }
    at = static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

}  // namespace

bool MemoryReadable(const void* address, std::size_t size) {
  return MemoryAllows(address, size,
                      PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                          PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY);
}

bool MemoryWritable(const void* address, std::size_t size) {
  return MemoryAllows(address, size, PAGE_READWRITE | PAGE_EXECUTE_READWRITE);
}

std::wstring ModuleNameAt(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    return L"";
  }
  return FileNameOfModule(module);
}

void RecordFault(const EXCEPTION_RECORD& record, LibraryFault* fault) {
  fault->code = record.ExceptionCode;
  fault->flags = record.ExceptionFlags;
  fault->address = record.ExceptionAddress;
  fault->parameterCount = record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS
                              ? record.NumberParameters
                              : EXCEPTION_MAXIMUM_PARAMETERS;
  for (DWORD i = 0; i < fault->parameterCount; ++i) {
    fault->parameters[i] = record.ExceptionInformation[i];
  }
  fault->cppType[0] = '\0';
  if (record.ExceptionCode == kGccThrow) RecordCppType(record, fault);
  // Raised by our replacement of the call: where the library called it.
  if (record.ExceptionCode == kEndingCallCode && fault->parameterCount >= 1) {
    fault->address = reinterpret_cast<void*>(fault->parameters[0]);
  }
}

bool CallGuarded(void (*fn)(void* context), void* context, LibraryFault* fault) {
  // Without them the handler may find no stack to run on after an
  // overflow; the call goes ahead all the same, as it did before.
  KeepStackGuarantee();
  EnsureStackGuardPage();
  fault->ending = false;
  const FloatingPointState ours = ReadFloatingPointState();
  bool returned = false;
  {
    const EndingCallsScope endingCallsEndThisCall(fault);
    returned = CallInGuardFrame(fn, context, fault);
  }
  RestoreFloatingPointState(ours, !returned);
  if (returned) return true;
  if (fault->code == EXCEPTION_STACK_OVERFLOW) fault->guardRestored = EnsureStackGuardPage();
  return false;
}

bool ReadGuarded(void (*read)(void* context), void* context) {
  // The reader neither touches the floating-point state nor goes deep into
  // the stack: the frame alone.
  LibraryFault fault;
  return CallInGuardFrame(read, context, &fault);
}

namespace {

// What the library called instead of returning, e.g.
// "Call of ExitProcess(0), which ends the program,".
std::wstring EndingCallName(const LibraryFault& fault) {
  std::wstring text;
  if (fault.terminating && fault.terminateType[0] != L'\0') {
    text = L"C++ exception " + std::wstring(fault.terminateType) +
           L" left unhandled: call of std::terminate";
  } else if (fault.terminating) {
    text = L"Call of std::terminate";
  } else if (fault.assertion[0] != L'\0' || fault.assertionFile[0] != L'\0') {
    text = L"Failed assertion \"" + std::wstring(fault.assertion) + L"\" in file " +
           fault.assertionFile + L", line " + std::to_wstring(fault.assertionLine);
  } else {
    text = L"Call of " + std::wstring(fault.endingCall);
    if (fault.endingCallHasCode) text += L"(" + std::to_wstring(fault.endingCode) + L")";
  }
  return text + (fault.endsThread ? L", which ends the program's thread," : L", which ends the program,");
}

bool InImage(const LibraryFault& fault, const void* address) {
  const auto* base = static_cast<const unsigned char*>(fault.imageBase);
  const auto* at = static_cast<const unsigned char*>(address);
  return base != nullptr && at >= base && at < base + fault.imageSize;
}

// Returns whether the library has gone from memory and the fault lies
// where its image was: it released itself completely during the call.
bool ReleasedItself(const LibraryFault& fault) {
  if (fault.imageBase == nullptr || !ModuleNameAt(fault.imageBase).empty()) return false;
  if (InImage(fault, fault.address)) return true;
  return fault.code == EXCEPTION_ACCESS_VIOLATION && fault.parameterCount >= 2 &&
         InImage(fault, reinterpret_cast<const void*>(fault.parameters[1]));
}

}  // namespace

void DescribeLibraryIn(HMODULE library, const std::wstring& name, LibraryFault* fault) {
  fault->library = library;
  const std::size_t length = std::min(name.size(), std::size(fault->libraryName) - 1);
  std::copy_n(name.begin(), length, fault->libraryName);
  fault->libraryName[length] = L'\0';
  const auto* base = reinterpret_cast<const unsigned char*>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  fault->imageBase = base;
  fault->imageSize = nt->OptionalHeader.SizeOfImage;
}

std::wstring DescribeFault(const LibraryFault& fault) {
  std::wstring text;
  if (fault.code == kEndingCallCode && fault.endingCall != nullptr) {
    text = EndingCallName(fault);
  } else {
    text = FaultName(fault.code);
    if (fault.code == kGccThrow && fault.cppType[0] != '\0') text += L" " + ReadableType(fault.cppType);
  }
  text += L" at address " + HexAddress(fault.address);
  const std::wstring module = ModuleNameAt(fault.address);
  if (!module.empty()) text += L" in module '" + module + L"'";
  std::wstring library = fault.library != nullptr ? FileNameOfModule(fault.library) : L"";
  if (library.empty()) library = fault.libraryName;
  if (fault.library != nullptr && !InModule(fault.address, fault.library) && !library.empty() &&
      !ReleasedItself(fault)) {
    text += L" during a call into '" + library + L"'";
  }
  if (fault.code == EXCEPTION_ACCESS_VIOLATION && fault.parameterCount >= 2) {
    text += L". " + AccessKind(fault.parameters[0]) + L" of address " +
            HexAddress(reinterpret_cast<const void*>(fault.parameters[1]));
  }
  if (ReleasedItself(fault)) {
    text += L": the check library '" + library + L"' released itself during the call";
  }
  return text;
}

ECheckLibraryFault::ECheckLibraryFault(const LibraryFault& fault)
    : EError([&] {
        const std::wstring text = DescribeFault(fault);
        return std::u16string(text.begin(), text.end());
      }()),
      fault_(fault) {}
