// The check library as a verdict source, called exactly as the window calls
// it (checklib/CheckLibrary.h): loaded once by its full path, each entry
// point by ordinal, the fields as counted strings from borlndmm.dll, each
// call under the guard. A fault ends one call, not the run; so does a
// library that frees or changes a string it was given (the string is left
// to it) or that has released itself.
//
//   LibraryChecker library(LoadCheckLibrary(path), path);
//   Verdict v = library.Check(Kind::INN, u"7707083893", u"");
//
// Windows only.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "platform/ModuleHandle.h"
#include "tools/vrifax-run/Tool.h"

namespace vrifax_run {

class LibraryChecker : public Checker {
 public:
  // Takes over the library, loaded from `path`, and looks up every entry
  // point; a missing one makes each check of its kind a fault with the
  // lookup's message. The library is released with the checker, under the
  // guard; a library that released itself is not released again, and a
  // fault of its DllMain then has no line of the report left to go to.
  LibraryChecker(ModuleHandle library, const std::wstring& path);

  Verdict Check(Kind kind, std::u16string_view first, std::u16string_view second) override;

 private:
  struct Entry {
    FARPROC address = nullptr;
    std::string missing;  // the lookup's message when there is no entry point
  };

  ModuleHandle library_;
  std::wstring name_;  // the library's file name, for the reports
  std::array<Entry, kKindCount> entries_;
};

}  // namespace vrifax_run
