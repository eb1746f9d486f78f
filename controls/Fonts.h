// Fonts: the main window's font policy. The window draws in Tahoma 8 pt and
// the web link in MS Sans Serif 11 px (scaled), underlined; where the system
// does not give one of those faces, a narrow face of nearly the same widths
// takes its place. The scale factor follows the height the system gives
// the window font.
//
//   FormFonts fonts = MakeFormFonts();
//   Rect r = fonts.scaler.ScaleRect(designRect);
#pragma once

#include <windows.h>

#include "controls/Handles.h"
#include "controls/Scaling.h"

struct FormFonts {
  Scaler scaler;                // the design layout to the screen's resolution
  GdiObject<HFONT> window;      // every control's font
  GdiObject<HFONT> link;        // the link label's font
};

// Returns the fonts and the scale for the screen's resolution; throws
// EError when a font cannot be made.
FormFonts MakeFormFonts();
