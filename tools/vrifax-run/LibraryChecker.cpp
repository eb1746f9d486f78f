// Calling the check library through the window's own binding.
#include "tools/vrifax-run/LibraryChecker.h"

#include <utility>

#include "checklib/CheckLibrary.h"
#include "checklib/CountedString.h"
#include "checklib/GuardedCall.h"
#include "checklib/SharedMemoryAllocator.h"
#include "platform/FileName.h"

namespace vrifax_run {

LibraryChecker::LibraryChecker(ModuleHandle library, const std::wstring& path)
    : library_(std::move(library)), name_(platform::FileNameOf(path)) {
  const std::wstring& name = name_;
  for (const KindRow& row : kKinds) {
    Entry& entry = entries_[static_cast<std::size_t>(row.kind)];
    try {
      entry.address = FindEntryPoint(library_.Get(), row.ordinal, name);
    } catch (const EError& e) {
      entry.missing = ToUtf8(e.Message());
    }
  }
}

Verdict LibraryChecker::Check(Kind kind, std::u16string_view first, std::u16string_view second) {
  const KindRow& row = RowOf(kind);
  const Entry& entry = entries_[static_cast<std::size_t>(kind)];
  if (!entry.address) return Verdict::Fault(entry.missing);
  CountedString firstText(first, SharedMemoryAllocator());
  CountedString secondText(row.twoFields ? second : std::u16string_view(), SharedMemoryAllocator());
  Verdict verdict = Verdict::Fault("");
  try {
    verdict = Verdict::Of(CallCheck(entry.address, row.twoFields, firstText.Text(), secondText.Text(), name_) != 0);
  } catch (const EError& e) {
    // ECheckLibraryFault with the fault's description, a library that
    // released itself, or the guard that could not be installed.
    verdict = Verdict::Fault(ToUtf8(e.Message()));
  }
  // A string the library freed or changed is left to it, and an answer
  // gives way to saying so (a fault is reported as it is, as the window does).
  const bool firstKept = KeepsStringContract(firstText);
  const bool secondKept = KeepsStringContract(secondText);
  if ((!firstKept || !secondKept) && verdict.kind != Verdict::Kind::Fault) {
    return Verdict::Fault(ToUtf8(StringContractBroken(name_)));
  }
  return verdict;
}

}  // namespace vrifax_run
