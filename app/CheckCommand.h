// The eight check commands of the main window: the command table and the
// one routine that runs a command against the check library Vrifax.dll.
//
//   RunCheckCommand(Handle(), CheckCommandFor(ID_Button1), title);
//
// Windows only.
#pragma once

#include <windows.h>

#include <string>

#include "checklib/VrifaxApi.h"

// Where a command shows its verdict.
enum class VerdictBox { PlainDialog, ReportBox };

// One row of the command table: an entry point of the check library
// (checklib/CheckEntryPoints.h) joined to its button and its fields.
struct CheckCommandRow {
  CheckOrdinal ordinal;    // entry point of the check library
  int buttonId;            // ID_Button1 (resources/ControlIds.h)
  int firstEditId;         // ID_Edit1
  int secondEditId;        // 0: none; set exactly for the two-field checks
  VerdictBox box;
};

// The command table: one row per entry point, in the list's order, made
// from the window's check groups (resources/ControlIds.h).
extern const CheckCommandRow kCheckCommands[kCheckCount];

// Returns the row of the command bound to the button; raises EError for a
// button that is no check command.
const CheckCommandRow& CheckCommandFor(int buttonId);

// Runs one check command for the main window: existence test of "Vrifax.dll",
// load, lookup by ordinal, read the edit(s) (found by id among mainWindow's
// descendants), call (load, call and release guarded against whatever the
// library does), the strings checked, verdict dialog, release. Raises
// EError (platform/Errors.h) for what the default exception display must
// show, in place of the verdict also when the library freed or changed a
// string it was given (that string is then left allocated).
void RunCheckCommand(HWND mainWindow, const CheckCommandRow& row,
                     const std::wstring& applicationTitle);
