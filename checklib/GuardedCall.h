// A call into the check library that survives whatever the library does
// inside it: an access violation, a division by zero, an exception of the
// library's own run-time (a C++ exception of a MinGW-built library
// included), an informational exception it leaves unhandled, a touch of a
// guard page or a record that claims to be an unwind all end the call, and
// the caller learns what happened instead of the process dying.
//
//   LibraryFault fault;
//   fault.library = library;   // names the library in the report
//   if (!CallGuarded(&CallCheck, &args, &fault)) throw ECheckLibraryFault(fault);
//
// The call runs inside a frame of ours that the system's exception
// dispatcher reaches only after every frame of the library has declined the
// exception (GuardFrame.h): a library that raises and handles its own
// exceptions, or calls something that does, keeps its answer. Whatever
// reaches our frame ends the call, after the library's own unwind handlers
// have run; nothing of the library's (record or exception object) is handed
// to the program's C++ run-time. Only the library (and the program's plain
// reads of what it may have taken away, ReadGuarded) runs inside the frame.
//
// The program's floating-point state is its own: the x87 control word and
// MXCSR are saved before the call and restored on every way out; after a
// fault the x87 stack is emptied and the direction flag cleared too. After
// a stack overflow the thread's guard page is put back (StackGuard.h).
// Windows only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/Errors.h"

// What ended a guarded call.
struct LibraryFault {
  // In: the library that is called, or null. Its file name goes into the
  // report, and the type of a C++ exception is read only from its image.
  HMODULE library = nullptr;

  DWORD code = 0;            // the exception code, e.g. EXCEPTION_ACCESS_VIOLATION
  DWORD flags = 0;           // the record's flags, as raised
  void* address = nullptr;   // where it was raised
  DWORD parameterCount = 0;  // of the exception record
  ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
  bool guardRestored = false;  // a stack overflow only: the guard page is back
  // A C++ exception of GCC's run-time: the mangled name of its type, copied
  // out of the library's image; empty when it could not be read safely.
  char cppType[128] = {};
  bool ending = false;  // internal: the guard frame is ending the call

  // A call through which the library would have ended the program or its
  // thread, ended as a fault instead (checklib/EndingCalls.h): which one,
  // its exit code and, for a failed assertion, what the assertion said.
  const wchar_t* endingCall = nullptr;  // e.g. L"ExitProcess"; null for a fault
  bool endingCallHasCode = false;
  unsigned long endingCode = 0;
  bool endsThread = false;  // it would have ended the thread, not the process
  wchar_t assertion[128] = {};
  wchar_t assertionFile[96] = {};
  unsigned assertionLine = 0;
  // std::terminate was seen on its way to abort; the exception's type when
  // it named one.
  bool terminating = false;
  wchar_t terminateType[96] = {};

  // In, when known: the library's file name and where its image lay, so a
  // fault after the library released itself completely still names it.
  wchar_t libraryName[64] = {};
  const void* imageBase = nullptr;
  std::size_t imageSize = 0;
};

// Returns true when fn(context) returned; false when an exception inside it
// ended the call, *fault then describing it. Raises EError when the guard
// cannot be installed (nothing is called then).
bool CallGuarded(void (*fn)(void* context), void* context, LibraryFault* fault);

// Returns true when read(context) returned; false when reading memory
// inside it faulted (the fault is not kept). For the program's own reads of
// memory that the library may have taken away, such as a string it freed:
// no system call, and only a read that really faults costs one. `read` must
// raise nothing of its own.
bool ReadGuarded(void (*read)(void* context), void* context);

// Returns the text that names the fault, its address, the module that holds
// that address, the library called when that is another module and, for an
// access violation, the address accessed, e.g.
// "Access violation at address 6F2C1234 in module 'Vrifax.dll'. Read of address 00000010",
// "C++ exception std::runtime_error at address 7B01A2C4 in module 'KERNELBASE.dll'
//  during a call into 'Vrifax.dll'".
std::wstring DescribeFault(const LibraryFault& fault);

// Returns whether every byte of [address, address + size) can be read now.
bool MemoryReadable(const void* address, std::size_t size);

// Fills fault's library, libraryName, imageBase and imageSize from the
// loaded module.
void DescribeLibraryIn(HMODULE library, const std::wstring& name, LibraryFault* fault);

// Returns the file name of the module that holds address, or L"".
std::wstring ModuleNameAt(const void* address);

// Raised by a check command whose call into the library ended in a fault.
class ECheckLibraryFault : public EError {
 public:
  explicit ECheckLibraryFault(const LibraryFault& fault);
  const LibraryFault& Fault() const { return fault_; }
  const char* what() const noexcept override { return "ECheckLibraryFault"; }

 private:
  LibraryFault fault_;
};
