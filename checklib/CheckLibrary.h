// The check library as the program uses it: loaded from the very file that
// was found, looked up by ordinal, called and released under the guard
// (checklib/GuardedCall.h), since the library's own code runs in each of
// the three: its DllMain in the load and the release, its check in the call.
//
//   ModuleHandle library = LoadCheckLibrary(InCurrentDirectory(L"Vrifax.dll"));
//   FARPROC entry = FindEntryPoint(library.Get(), CheckOrdinal::INN, L"Vrifax.dll");
//   bool valid = CallCheck(entry, false, text, nullptr, L"Vrifax.dll") != 0;  // guarded
//   ReleaseCheckLibrary(library);   // else the handle releases it, faults unreported
//
// Windows only.
#pragma once

#include <windows.h>

#include <string>

#include "checklib/CountedString.h"
#include "checklib/VrifaxApi.h"
#include "platform/ModuleHandle.h"

// Returns the full path of the entry `name` in the current directory, the
// place where the existence test looked.
std::wstring InCurrentDirectory(const std::wstring& name);

// Returns the library loaded from exactly this path, its own dependencies
// resolved from its folder first; raises EError naming the file (by its
// file name) and the system's reason when it does not load,
// ECheckLibraryFault when its DllMain faults. No error box of the system's
// own. The handle releases it as ReleaseCheckLibrary does, a fault of its
// DllMain then unreported; Abandon() leaves it loaded.
ModuleHandle LoadCheckLibrary(const std::wstring& path);

// Releases the handle's reference to the library now, under the guard,
// unless the library is no longer loaded (it released references it did
// not own); raises ECheckLibraryFault when its DllMain faults. The handle
// is empty afterwards.
void ReleaseCheckLibrary(ModuleHandle& library);

// Returns the entry point with this ordinal; for a missing one EError names
// the library and the ordinal. The library stays loaded either way.
FARPROC FindEntryPoint(HMODULE library, CheckOrdinal ordinal, const std::wstring& libraryName);

// Calls the entry point with one or two counted strings (null for empty)
// under the guard and returns its one-byte verdict; raises
// ECheckLibraryFault (checklib/GuardedCall.h) when a fault ends the call.
// The call holds a reference to the library of its own, so a library that
// releases itself inside it still returns into loaded code; EError naming
// libraryName when the library holding the entry point is no longer loaded
// (nothing is called).
unsigned char CallCheck(FARPROC entry, bool twoArguments, const char16_t* first,
                        const char16_t* second, const std::wstring& libraryName);

// Returns whether the library left a counted string that it was given as
// it was (header and terminator); a string it changed (freed, or changed
// its reference count or length) is abandoned: left allocated, never
// released by us, since the block may be the heap's again.
bool KeepsStringContract(CountedString& text);

// Returns the message that replaces the verdict when the library broke the
// string contract.
std::u16string StringContractBroken(const std::wstring& libraryName);
