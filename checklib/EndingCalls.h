// The calls through which a check library ends the program or its thread:
// the C run-time's abort, exit and failed assertions, the system's
// ExitProcess, TerminateProcess, ExitThread and their kin. A library
// reaches each of them through its own import tables, so once it is loaded
// those slots (its ordinary and its delay-load imports, nobody else's) are
// pointed at functions of ours. Inside a guarded call on the calling thread
// they end the call the way a fault does (CallGuarded, GuardedCall.h): the
// exception kEndingCallCode, the library's unwind handlers run, and the
// report says what the library called. Anywhere else they do what the
// original does.
//
//   ModuleHandle library = ...;          // loaded, no entry point run yet
//   RedirectEndingCalls(library.Get());  // LoadCheckLibrary does this
//
// The C run-time's own abort, reached from inside the run-time (its raise
// of SIGABRT), ends the call through a SIGABRT handler of ours, set in each
// run-time the library imports for the length of a guarded call only.
//
// Not reached: a library's DllMain at its first load (it runs before the
// redirection), a function looked up at run time, a system call of the
// library's own, a run-time linked into the library that fails fast, and
// any of these on a thread other than the caller's.
// Windows only.
#pragma once

#include <windows.h>

struct LibraryFault;

// The exception code by which a redirected call ends a guarded call.
constexpr DWORD kEndingCallCode = 0xE0454E44;

// Points the slots of the library's import tables that hold one of the
// ending calls at ours; slots already redirected are left. Returns how many
// slots were changed now.
int RedirectEndingCalls(HMODULE library);

// How many C run-times' SIGABRT a scope sets at most.
constexpr int kMaxRuntimes = 4;

// For the scope of a guarded call on this thread: the ending calls end the
// call and fill *fault, SIGABRT included. Nested scopes restore the outer one.
class EndingCallsScope {
 public:
  explicit EndingCallsScope(LibraryFault* fault);
  ~EndingCallsScope();
  EndingCallsScope(const EndingCallsScope&) = delete;
  EndingCallsScope& operator=(const EndingCallsScope&) = delete;

 private:
  DWORD outerThread_;
  LibraryFault* outerFault_;
  int runtimes_ = 0;  // whose SIGABRT handler this scope set
  void (*outerHandlers_[kMaxRuntimes])(int) = {};
};
