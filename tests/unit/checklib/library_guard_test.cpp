// What real check libraries do and the program survives, through the same
// calls as the check commands (load, lookup, call, release), against the
// test check libraries of tests/fixtures/checklibs: exceptions that no
// frame of the library handles, whatever their code or flags; the
// floating-point state the library sets; counted strings it frees or
// changes; a library that releases itself during the call.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "checklib/CheckLibrary.h"
#include "checklib/CountedString.h"
#include "checklib/EndingCalls.h"
#include "checklib/FloatingPointState.h"
#include "checklib/GuardedCall.h"
#include "checklib/SharedMemoryAllocator.h"
#include "platform/Errors.h"
#include "platform/ModuleHandle.h"
#include "sharemem/ShareMem.h"

namespace {

std::wstring FixturePath(const wchar_t* name) {
  return std::wstring(TESSARIN_CHECKLIB_FIXTURES) + L"\\" + name + L"\\Vrifax.dll";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

FARPROC Entry(HMODULE library, int ordinal) {
  return FindEntryPoint(library, static_cast<CheckOrdinal>(ordinal), L"Vrifax.dll");
}

// Calls a one-argument check with a counted string of the shared heap.
unsigned char CallOne(HMODULE library, int ordinal) {
  CountedString text(u"7707083893", SharedMemoryAllocator());
  return CallCheck(Entry(library, ordinal), false, text.Text(), nullptr, L"Vrifax.dll");
}

bool Contains(const std::u16string& text, const std::wstring& part) {
  return text.find(std::u16string(part.begin(), part.end())) != std::u16string::npos;
}

TEST(LibraryGuard, EveryExceptionTheLibraryLeavesUnhandledEndsTheCall) {
  struct Case {
    const wchar_t* fixture;
    int ordinal;
    DWORD code;
    std::wstring start;  // of the message
    std::wstring names;  // where the message names the library
    const char* reason;
  };
  const Case cases[] = {
#if defined(__x86_64__)
      {L"cppthrow", 1, 0x20474343, L"C++ exception std::runtime_error at address ",
       L" during a call into 'Vrifax.dll'", "a g++ library's exception, its type read from its image"},
      {L"cppthrow", 4, 0x20474343, L"C++ exception std::runtime_error at address ",
       L" during a call into 'Vrifax.dll'", "thrown from frames with destructors to run"},
#endif
      {L"informational", 1, 0x4A000001, L"External exception 4A000001 at address ",
       L" during a call into 'Vrifax.dll'", "an informational code left unhandled"},
      {L"guardpage", 1, STATUS_GUARD_PAGE_VIOLATION, L"Guard page violation at address ",
       L" in module 'Vrifax.dll'", "a touch of the library's own guard page"},
      {L"unwinding", 1, 0xE0554E57, L"External exception E0554E57 at address ",
       L" in module 'Vrifax.dll'", "a record flagged as an unwind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ModuleHandle library = LoadCheckLibrary(FixturePath(c.fixture));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      try {
        CallOne(library.Get(), c.ordinal);
        ADD_FAILURE() << "the call returned";
      } catch (const ECheckLibraryFault& e) {
        EXPECT_EQ(e.Fault().code, c.code) << std::hex << e.Fault().code;
        EXPECT_EQ(e.Message().rfind(std::u16string(c.start.begin(), c.start.end()), 0), 0u)
            << Narrow(e.Message());
        EXPECT_TRUE(Contains(e.Message(), c.names)) << Narrow(e.Message());
      }
      EXPECT_EQ(CallOne(library.Get(), 7), 1) << "the next check answers";
    }
    ReleaseCheckLibrary(library);
  }
}

// ---- Calls that would end the program ------------------------------------------

// Calls the INN check of a library with this text.
unsigned char CallInn(HMODULE library, const std::u16string& text) {
  CountedString counted(text, SharedMemoryAllocator());
  return CallCheck(Entry(library, 1), false, counted.Text(), nullptr, L"Vrifax.dll");
}

TEST(LibraryGuard, ACallThatWouldEndTheProgramEndsTheCallAndSaysWhat) {
  struct Case {
    const char16_t* text;  // the way the fixture ends (tests/fixtures/checklibs/ending.cpp)
    std::wstring start;    // of the message
  };
  const Case cases[] = {
      {u"abort", L"Call of abort, which ends the program, at address "},
      {u"assert",
       L"Failed assertion \"g_checked < 0 && \"the INN is checked\"\" in file "},
      {u"exit", L"Call of exit(3), which ends the program, at address "},
      {u"_exit", L"Call of _exit(4), which ends the program, at address "},
      {u"ExitProcess", L"Call of ExitProcess(5), which ends the program, at address "},
      {u"TerminateProcess", L"Call of TerminateProcess(6), which ends the program, at address "},
      {u"ExitThread", L"Call of ExitThread(7), which ends the program's thread, at address "},
#if defined(__x86_64__)
      // The throw reaches the guard as the exception it is.
      {u"noexcept", L"C++ exception std::runtime_error at address "},
#else
      // The library's own unwinder finds no handler and calls std::terminate.
      {u"noexcept",
       L"C++ exception std::runtime_error left unhandled: call of std::terminate, which ends the "
       L"program, at address "},
#endif
      // (Its handler knows now that it ran once, and says "recursively".)
      {u"terminate", L"Call of std::terminate, which ends the program, at address "},
      {u"raise", L"Call of abort (SIGABRT), which ends the program, at address "},
      {u"lookup", L"Call of ExitProcess(8), which ends the program, at address "},
  };
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"ending"));
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::u16string(c.text)));
    try {
      CallInn(library.Get(), c.text);
      ADD_FAILURE() << "the call returned";
    } catch (const ECheckLibraryFault& e) {
      EXPECT_EQ(e.Message().rfind(std::u16string(c.start.begin(), c.start.end()), 0), 0u)
          << Narrow(e.Message());
      EXPECT_TRUE(Contains(e.Message(), L"'Vrifax.dll'")) << Narrow(e.Message());
    }
    EXPECT_EQ(CallInn(library.Get(), u"7707083893"), 1) << "the next check answers";
  }
  ReleaseCheckLibrary(library);
}

TEST(LibraryGuard, AFailedAssertionNamesItsFileAndLine) {
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"ending"));
  try {
    CallInn(library.Get(), u"assert");
    ADD_FAILURE() << "the call returned";
  } catch (const ECheckLibraryFault& e) {
    EXPECT_TRUE(Contains(e.Message(), L"ending.cpp, line ")) << Narrow(e.Message());
    EXPECT_GT(e.Fault().assertionLine, 0u);
  }
  ReleaseCheckLibrary(library);
}

TEST(LibraryGuard, EndingCallsOutsideAGuardedCallAreTheOriginals) {
  // Another thread of the library's own ends itself as it asked: only the
  // caller's thread, inside a call, is guarded.
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"ending"));
  EXPECT_EQ(RedirectEndingCalls(library.Get()), 0) << "already redirected at the load";
  const FARPROC entry = Entry(library.Get(), 1);
  struct Thread {
    FARPROC entry;
    static DWORD WINAPI Run(void* context) {
      CountedString text(u"ExitThread", SharedMemoryAllocator());
      auto check = reinterpret_cast<TCheckOne>(
          reinterpret_cast<void*>(static_cast<Thread*>(context)->entry));
      return check(text.Text());  // ends this thread with code 7
    }
  } thread{entry};
  const HANDLE handle = CreateThread(nullptr, 0, &Thread::Run, &thread, 0, nullptr);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(handle, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(handle);
  ReleaseCheckLibrary(library);
}

#if defined(__x86_64__)
TEST(LibraryGuard, ALibrarysOwnCatchKeepsItsAnswer) {
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"cppthrow"));
  EXPECT_EQ(CallOne(library.Get(), 5), 1) << "thrown and caught inside the library";
  ReleaseCheckLibrary(library);
}

TEST(LibraryGuard, EndingACppExceptionRunsTheLibrarysDestructors) {
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"cppthrow"));
  CountedString account(u"40702810900000000001", SharedMemoryAllocator());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_THROW(CallOne(library.Get(), 4), ECheckLibraryFault);
    EXPECT_EQ(CallCheck(Entry(library.Get(), 6), true, account.Text(), nullptr, L"Vrifax.dll"), 1)
        << "each of the four frames destroyed what it held";
  }
  ReleaseCheckLibrary(library);
}
#endif

TEST(LibraryGuard, TheTypeOfACppExceptionIsReadOnlyFromTheLibrarysImage) {
  // The guard is not told which library it calls: nothing is read.
  LibraryFault fault;
  EXPECT_FALSE(CallGuarded([](void*) { RaiseException(0x20474343, 0, 0, nullptr); }, nullptr,
                           &fault));
  EXPECT_STREQ(fault.cppType, "");
  // A forged record whose parameter points nowhere: described, nothing read.
  fault.library = GetModuleHandleW(nullptr);
  EXPECT_FALSE(CallGuarded(
      [](void*) {
        const ULONG_PTR nowhere = 0x10;
        RaiseException(0x20474343, 0, 1, &nowhere);
      },
      nullptr, &fault));
  EXPECT_STREQ(fault.cppType, "");
  EXPECT_EQ(DescribeFault(fault).rfind(L"C++ exception at address ", 0), 0u)
      << Narrow(DescribeFault(fault));
}

// ---- Floating-point state -------------------------------------------------------

// The program's own division by zero: masked, it gives infinity; unmasked,
// it would end the test process.
double DivideByZero() {
  volatile double zero = 0.0;
  return 1.0 / zero;
}

TEST(LibraryGuard, TheFixtureReallyChangesTheFloatingPointState) {
  // Without the guard its load leaves the Pascal state behind.
  const FloatingPointState ours = ReadFloatingPointState();
  ModuleHandle library(LoadLibraryW(FixturePath(L"fpstate").c_str()));
  ASSERT_TRUE(library);
  const FloatingPointState after = ReadFloatingPointState();
  RestoreFloatingPointState(ours, false);
  EXPECT_EQ(after.x87Control & 0x1F3F, 0x1332 & 0x1F3F) << std::hex << after.x87Control;
  EXPECT_EQ(after.mxcsr & 0xFFC0, 0x1900u) << std::hex << after.mxcsr;
  library.Reset();
  RestoreFloatingPointState(ours, false);
}

TEST(LibraryGuard, TheProgramsFloatingPointStateIsItsOwn) {
  const FloatingPointState ours = ReadFloatingPointState();
  auto expectOurs = [&](const char* after) {
    const FloatingPointState now = ReadFloatingPointState();
    EXPECT_EQ(now.x87Control, ours.x87Control) << after << std::hex << " " << now.x87Control;
    EXPECT_EQ(now.mxcsr & 0xFFC0, ours.mxcsr & 0xFFC0) << after << std::hex << " " << now.mxcsr;
    EXPECT_TRUE(X87StackEmpty()) << after;
    EXPECT_TRUE(std::isinf(DivideByZero())) << after;
  };
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"fpstate"));
  expectOurs("the load");
  EXPECT_EQ(CallOne(library.Get(), 1), 1);
  expectOurs("a call that returned");
  for (int fault = 0; fault < 3; ++fault) {
    SCOPED_TRACE(fault);
    EXPECT_THROW(CallOne(library.Get(), 4), ECheckLibraryFault);
    expectOurs("a fault with the x87 stack in use");
  }
  ReleaseCheckLibrary(library);
  expectOurs("the release");
}

// ---- Counted strings ------------------------------------------------------------

TEST(LibraryGuard, StringsTheLibraryChangedAreLeftToIt) {
  struct Case {
    int ordinal;
    bool kept;
    const char* reason;
  };
  const Case cases[] = {
      {1, false, "freed as its own: reference count 0, FreeMem"},
      {4, false, "its length changed"},
      {8, false, "FreeMem on its block, the header left as written"},
      {7, true, "left alone"},
  };
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"freestring"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    void* next = nullptr;
    {
      CountedString text(u"7707083893", SharedMemoryAllocator());
      const std::size_t size = text.BlockSize();
      EXPECT_EQ(CallCheck(Entry(library.Get(), c.ordinal), false, text.Text(), nullptr, L"Vrifax.dll"), 1);
      EXPECT_EQ(KeepsStringContract(text), c.kept);
      EXPECT_EQ(text.Block() != nullptr, c.kept) << "a changed string is given up";
      // The heap may hand the freed block straight out again: the string
      // going out of scope must not release it under its new owner.
      next = GetMem(size);
      ASSERT_NE(next, nullptr);
    }
    EXPECT_EQ(FreeMem(next), 0) << "the block allocated after the call is still allocated";
  }
  ReleaseCheckLibrary(library);
}

TEST(LibraryGuard, AStringFreedBeforeAFaultIsLeftToo) {
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"freestring"));
  CountedString first(u"40702810900000000001", SharedMemoryAllocator());
  CountedString second(u"044525225", SharedMemoryAllocator());
  EXPECT_THROW(CallCheck(Entry(library.Get(), 5), true, first.Text(), second.Text(), L"Vrifax.dll"), ECheckLibraryFault);
  EXPECT_TRUE(KeepsStringContract(first));
  EXPECT_FALSE(KeepsStringContract(second));
  EXPECT_NE(first.Block(), nullptr);
  EXPECT_EQ(second.Block(), nullptr);
  EXPECT_EQ(StringContractBroken(L"Vrifax.dll"),
            u"The check library \"Vrifax.dll\" broke the string contract: it freed or changed a "
            u"string it was given. The string is left allocated.");
}

// Blocks of a page of their own, so that a test can take the page away as
// a library's free could; releases are counted.
int g_pageReleases = 0;
void* AllocatePage(std::size_t) {
  return VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}
void ReleasePage(void* block) {
  ++g_pageReleases;
  VirtualFree(block, 0, MEM_RELEASE);
}
const CountedStringAllocator kPages{&AllocatePage, &ReleasePage};

TEST(LibraryGuard, AStringWhoseBlockCanNoLongerBeReadIsLeftToo) {
  struct Case {
    const char* reason;
    void (*takeAway)(void* page);  // what became of the block's page after the call
  };
  const Case cases[] = {
      {"decommitted", [](void* page) { EXPECT_TRUE(VirtualFree(page, 4096, MEM_DECOMMIT)); }},
      {"no access", [](void* page) {
         DWORD was = 0;
         EXPECT_TRUE(VirtualProtect(page, 4096, PAGE_NOACCESS, &was));
       }},
      {"a guard page", [](void* page) {
         DWORD was = 0;
         EXPECT_TRUE(VirtualProtect(page, 4096, PAGE_READWRITE | PAGE_GUARD, &was));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    g_pageReleases = 0;
    void* page = nullptr;
    {
      CountedString text(u"7707083893", kPages);
      page = const_cast<void*>(text.Block());
      c.takeAway(page);
      EXPECT_FALSE(KeepsStringContract(text)) << "read without a fault reaching the test";
      EXPECT_EQ(text.Block(), nullptr);
    }
    EXPECT_EQ(g_pageReleases, 0) << "a block that is no longer ours is not released";
    VirtualFree(page, 0, MEM_RELEASE);
  }
  // The same block left readable and whole is kept, and released as usual.
  g_pageReleases = 0;
  {
    CountedString text(u"7707083893", kPages);
    EXPECT_TRUE(KeepsStringContract(text));
  }
  EXPECT_EQ(g_pageReleases, 1);
}

// ---- A library that releases itself ---------------------------------------------

bool Loaded(FARPROC entry) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(entry)), &module) != 0;
}

TEST(LibraryGuard, ALibraryThatReleasesItselfReturnsAndIsNeverCalledAgain) {
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"selfunload"));
  const FARPROC entry = Entry(library.Get(), 1);
  CountedString text(u"7707083893", SharedMemoryAllocator());
  // Its own release took the command's reference: the call's kept it loaded
  // until the call had returned, and the verdict stands.
  EXPECT_EQ(CallCheck(entry, false, text.Text(), nullptr, L"Vrifax.dll"), 1);
  EXPECT_FALSE(Loaded(entry)) << "gone once the call's reference went";
  try {
    CallCheck(entry, false, text.Text(), nullptr, L"Vrifax.dll");
    ADD_FAILURE() << "a library no longer loaded was called";
  } catch (const ECheckLibraryFault&) {
    ADD_FAILURE() << "a call into freed memory";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), u"The check library \"Vrifax.dll\" is no longer loaded: it released itself");
  }
  ReleaseCheckLibrary(library);  // not released a second time
}

TEST(LibraryGuard, ALibraryThatReleasesItselfCompletelyIsNamed) {
  // Every reference went, the command's and the call's too: the library
  // returns into memory where its image was.
  ModuleHandle library = LoadCheckLibrary(FixturePath(L"selfrelease"));
  const FARPROC entry = Entry(library.Get(), 1);
  CountedString text(u"7707083893", SharedMemoryAllocator());
  try {
    CallCheck(entry, false, text.Text(), nullptr, L"Vrifax.dll");
    ADD_FAILURE() << "the call returned";
  } catch (const ECheckLibraryFault& e) {
    EXPECT_EQ(e.Fault().code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    const std::wstring end = L": the check library 'Vrifax.dll' released itself during the call";
    const std::u16string message = e.Message();
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), std::u16string(end.begin(), end.end()))
        << Narrow(message);
  }
  EXPECT_FALSE(Loaded(entry));
  library.Abandon();  // its references are gone
  // Loaded again, it answers until it releases itself again.
  ModuleHandle again = LoadCheckLibrary(FixturePath(L"selfrelease"));
  EXPECT_EQ(CallOne(again.Get(), 7), 1);
  ReleaseCheckLibrary(again);
}

}  // namespace
