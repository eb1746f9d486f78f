// The check commands: the command table and the steps every command runs,
// existence test, load, lookup by ordinal, read the fields, call, verdict,
// release.
#include "app/CheckCommand.h"

#include <iterator>

#include "app/VerdictDialogs.h"
#include "checklib/CheckLibrary.h"
#include "checklib/CountedString.h"
#include "checklib/LibraryFile.h"
#include "checklib/SharedMemoryAllocator.h"
#include "platform/Errors.h"
#include "platform/WideText.h"
#include "resources/ControlIds.h"

// Made from the check groups of the window (resources/ControlIds.h).
constexpr CheckCommandRow kCheckCommands[] = {
#define CHECK_COMMAND_ROW(check, group, button, firstEdit, secondEdit, caption, box) \
  {CheckOrdinal::check, button, firstEdit, secondEdit, VerdictBox::box},
    TESSARIN_CHECK_GROUPS(CHECK_COMMAND_ROW)
#undef CHECK_COMMAND_ROW
};
static_assert(std::size(kCheckCommands) == kCheckCount, "one check group per entry point");

// Returns whether row i of the command table is the command of entry point
// i, with a second field exactly when the check takes two.
constexpr bool JoinsEntryPoints() {
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    const CheckEntryPoint& entry = kCheckEntryPoints[i];
    if (kCheckCommands[i].ordinal != entry.ordinal) return false;
    if ((kCheckCommands[i].secondEditId != 0) != (entry.fields == 2)) return false;
  }
  return true;
}
static_assert(JoinsEntryPoints(), "one command per entry point, in its order, with its fields");

namespace {

constexpr wchar_t kLibraryName[] = L"Vrifax.dll";

// The messages of the check commands; fixed texts, spaces included.
constexpr wchar_t kLibraryAbsent[] = L" Не найдена библиотека. ";
constexpr wchar_t kPlainValid[] = L"   Проверка пройдена.   ";
constexpr wchar_t kPlainInvalid[] = L"   Проверка не пройдена.    ";
constexpr wchar_t kReportValid[] = L"Проверка пройдена  ";
constexpr wchar_t kReportInvalid[] = L"Проверка не пройдена  ";

struct DescendantSearch {
  int id;
  HWND found;
};

// Called by EnumChildWindows: nothing in it raises.
BOOL CALLBACK MatchDescendant(HWND child, LPARAM param) noexcept {
  auto* search = reinterpret_cast<DescendantSearch*>(param);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// Returns the text of the input field with this id, as typed.
std::u16string ReadField(HWND mainWindow, int id) {
  DescendantSearch search{id, nullptr};
  // The result of EnumChildWindows says nothing; the search result does.
  EnumChildWindows(mainWindow, &MatchDescendant, reinterpret_cast<LPARAM>(&search));
  if (!search.found) throw EError(u"The input field of the check is missing");
  const int length = GetWindowTextLengthW(search.found);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(search.found, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return ToU16(text);
}

void ShowVerdict(HWND mainWindow, const CheckCommandRow& row, const std::wstring& title,
                 bool valid) {
  if (row.box == VerdictBox::ReportBox) {
    ShowReportBox(mainWindow, valid ? kReportValid : kReportInvalid, valid);
  } else {
    ShowPlainMessage(mainWindow, title, valid ? kPlainValid : kPlainInvalid);
  }
}

}  // namespace

const CheckCommandRow& CheckCommandFor(int buttonId) {
  for (const CheckCommandRow& row : kCheckCommands) {
    if (row.buttonId == buttonId) return row;
  }
  throw EError(u"No check command belongs to this button");
}

void RunCheckCommand(HWND mainWindow, const CheckCommandRow& row,
                     const std::wstring& applicationTitle) {
  if (!LibraryFileExists(kLibraryName)) {
    ShowPlainMessage(mainWindow, applicationTitle, kLibraryAbsent);
    return;
  }
  // The file the test found, not whatever the search order would find
  // first under that name (the program's own folder comes before the
  // current directory there).
  ModuleHandle library = LoadCheckLibrary(InCurrentDirectory(kLibraryName));
  // A missing entry point: nothing has called the library, and the handle
  // releases it (a fault of that release is not shown; the lookup's error is).
  const FARPROC entry = FindEntryPoint(library.Get(), row.ordinal, kLibraryName);
  // From here an exception leaves the library loaded.
  try {
    const bool twoFields = CheckEntryPointOf(row.ordinal).fields == 2;
    CountedString first(ReadField(mainWindow, row.firstEditId), SharedMemoryAllocator());
    CountedString second(twoFields ? ReadField(mainWindow, row.secondEditId) : std::u16string(),
                         SharedMemoryAllocator());
    bool valid = false;
    try {
      valid = CallCheck(entry, twoFields, first.Text(), second.Text(), kLibraryName) != 0;
    } catch (...) {
      // A string the library changed before its fault is not released either.
      KeepsStringContract(first);
      KeepsStringContract(second);
      throw;
    }
    const bool firstKept = KeepsStringContract(first);
    const bool secondKept = KeepsStringContract(second);
    if (!firstKept || !secondKept) throw EError(StringContractBroken(kLibraryName));
    ShowVerdict(mainWindow, row, applicationTitle, valid);
    ReleaseCheckLibrary(library);  // the strings follow as they go out of scope
  } catch (...) {
    library.Abandon();
    throw;
  }
}
