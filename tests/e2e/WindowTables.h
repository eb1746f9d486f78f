// The main window as the end-to-end tests expect it: every named control
// with its kind, its place at 96 dots per inch and its built-in caption, the
// caption table (the text key a language file gives each control) and the
// check commands (the button and fields of each entry point).
//
//   for (const e2e::WindowControl& c : e2e::kWindowControls) s.RectIn(c.name, c.parent);
//
// The rows are written out here from the window's design, not read from the
// program's own layout or caption table, so that a wrong table in the
// program shows up as a failure. Only the lists of names are the program's:
// the controls of resources/ControlIds.h, the text keys of
// localization/TextKeys.h and the entry points of checklib/CheckEntryPoints.h.
// WindowTables.cpp checks the tables against them when it compiles, so a
// control, a text key or an entry point without a row here does not build.
#pragma once

#include <cstddef>
#include <string>

#include "checklib/VrifaxApi.h"
#include "localization/TextKeys.h"
#include "resources/ControlIds.h"

namespace e2e {

// The rows of a table, for range-for.
template <class Row>
struct Rows {
  const Row* first;
  std::size_t count;
  const Row* begin() const { return first; }
  const Row* end() const { return first + count; }
  const Row& operator[](std::size_t i) const { return first[i]; }
};

// One named control of the main window.
struct WindowControl {
  ControlKind kind;
  const wchar_t* name;
  const wchar_t* parent;  // L"" for the main window's client area
  int left, top, width, height;  // design pixels, in the parent's client area
  // The text it shows before any language applies, spaces included; for a
  // page the caption of its tab. nullptr where the control shows none of
  // its own (the tab strip, the panel, the icon, and the language box,
  // whose text is the stored language).
  const wchar_t* caption;
};

// The main window's controls: the frame, then the pages Russia, Ukraine,
// Bulgaria and Settings with what each holds.
extern const Rows<WindowControl> kWindowControls;

// The form's client area at the design size, and the window font's text
// height there (Tahoma 8 pt at 96 dpi), against which the layout scales.
inline constexpr int kClientWidth = 553, kClientHeight = 577;
inline constexpr int kDesignTextHeight = 13;

// Returns the row of the named control; fails the test when there is none.
const WindowControl& ControlNamed(const std::wstring& name);

// Returns the index of the page (its tab) that holds the control, or is the
// control; -1 for the frame, which every page shows.
int PageOf(const WindowControl& control);

// Returns the number of pages of the page control.
int PageCount();

// One row of the caption table: the control a text key is shown on.
struct CaptionRow {
  TextKey key;
  const wchar_t* control;  // L"" for the main window's title bar
};

// The window's 32 captions, in the order a language applies them.
extern const Rows<CaptionRow> kCaptionTable;

// Returns the text key as a language file names it, "Section.Ident".
std::wstring KeyName(TextKey key);

// One check command of the window: its button, the fields it reads and
// where it shows its verdict.
struct CheckButton {
  const wchar_t* button;
  const wchar_t* first;
  const wchar_t* second;  // null: a one-field command
  bool reportBox;         // the report box with an icon, else the plain dialog
};

// The check commands, one per entry point of the check library, in the order
// of the list of entry points (checklib/CheckEntryPoints.h): the button of
// row i calls kCheckEntryPoints[i].
extern const Rows<CheckButton> kCheckButtons;

}  // namespace e2e
